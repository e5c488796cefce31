/*
 * The editor's copy of a scene. It reacts only while the editor window shows this scene: a
 * replaced layer clears the window's selection, and a renamed item rebuilds the item list.
 * SaveState stores the scene's state in a per-user INI file, under the "Scenes" section with the
 * scene's name as the key.
 */
#include "src/game/editor/QstSceneEditor.h"

#include "framework/base/AnsiText.h"
#include "framework/base/StrUtil.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/IniDocument.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "src/Profiles.h"
#include "src/game/editor/EditorItemList.h"
#include "src/game/editor/SceneEditorWindow.h"
#include "src/game/editor/UpdateSelectionFrames.h"
#include "src/game/quest/QstItem.h"

#include <set>

namespace Pavo {

namespace {

const char* const kEditorScenesSection = "Scenes";
const wchar_t* const kEditorFolder = L"editor";
const wchar_t* const kEditorScenesFile = L"scenes.ini";

} // namespace

QstSceneEditor::QstSceneEditor(const std::string& name) : QstScene(name) {}

QstSceneEditor::~QstSceneEditor() = default;

std::wstring QstSceneEditor::GetEditorFilePath()
{
    // The path is <per-user folder>\editor\scenes.ini.
    return Profiles::GetPerUserFolder() + L"\\" + kEditorFolder + L"\\" + kEditorScenesFile;
}

void QstSceneEditor::ReplaceLayer(QstFieldLayer* oldLayer, QstFieldLayer* newLayer)
{
    QstScene::ReplaceLayer(oldLayer, newLayer);
    // The selection frames and the selection are reset only when the window shows this scene.
    if (mWindow && mWindow->mScene == this) {
        UpdateSelectionFrames(mWindow, nullptr);
        mWindow->mSelection = SceneEditorSelection();
    }
}

bool QstSceneEditor::OnItemNameChanged(QstItem* item, const std::string& oldName, const std::string& newName)
{
    const bool result = QstScene::OnItemNameChanged(item, oldName, newName);
    // The base class's result is returned whether or not the list is rebuilt.
    if (!mWindow || mWindow->mScene != this)
        return result;
    EditorItemList* list = mWindow->mItemList;
    list->RemoveAll();
    // The set sorts the names and removes duplicates. An entry with a null item contributes its
    // map key instead of a name.
    std::set<std::string> names;
    for (auto& [key, each] : mItems)
        names.insert(each ? each->mName : key);
    for (const std::string& name : names)
        list->AddLine(AnsiToWideText(name), false);
    const int32_t index = list->FindLine(AnsiToWideText(newName));
    // When the new name is not in the list (-1), nothing is selected.
    if (index != -1)
        list->SetSelected(index);
    list->ScrollSelectionIntoView();
    return result;
}

void QstSceneEditor::SaveState()
{
    const std::string text = SaveStateXml();
    const std::wstring path = GetEditorFilePath();
    IniDocument<char> document;
    // The existing file is loaded first so that the other scenes' entries are kept when it is
    // written back.
    IniDocument<char>::LoadFile(path.c_str(), document);
    // Nothing is written when the state is empty and the scene has no entry yet. An empty state
    // with an existing entry overwrites that entry.
    if (text.empty() && !document.HasKey(kEditorScenesSection, mName))
        return;
    *document.AddKey(document.AddSection(kEditorScenesSection), mName).value = text;
    // The folder is created before the save so that the write has a place to go.
    MakeDirectories(Profiles::GetPerUserFolder() + L"\\" + kEditorFolder);
    if (!IniDocument<char>::SaveFile(path.c_str(), document))
        PLOG_ERROR("Scene editor: \"%s\" could not be written", WideToAnsiText(path).c_str());
}

void QstSceneEditor::LoadState() {}

} // namespace Pavo
