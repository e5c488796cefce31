/*
 * Loads a scene from its XML file and keeps what it defines: items, fields, action data and
 * layers, all owned and freed by ReleaseAll. Init calls Load, which reads and depth-checks the
 * file and builds the layer set from the scene's layout folder. Load then reads the ambient
 * sounds, the distortion flag, the items and the fields, and finally gathers each layer record's
 * users into mLayers. A missing "main" field is reported; otherwise it is opened at once. Lookups
 * go by name, and "scene:item" names resolve through the global scene lookup. Errors go to the
 * debug output and to a message box.
 */
#include "src/game/quest/QstScene.h"

#include "src/AmbientSound.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/quest/MinigameFieldTable.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/SceneDistortion.h"
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionData.h"
#include "src/game/quest/actions/QstActor.h"

#include "framework/base/Random.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/IniFile.h"
#include "framework/resources/PakInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/widgets/WidgetWalkFlags.h"
#include "platform/win32/Win32.h"

#include <tinyxml.h>

#include <algorithm>
#include <memory>

namespace Pavo {

// The trailing separator is needed because both the file path and the layout folder are built by
// appending to this string.
const char* const QstScene::kScenesFolder = "data\\scenes\\";

namespace {

// Set by SetSceneLookup. While it is null, a name in another scene resolves to no item.
QstScene::SceneLookup gSceneLookup = nullptr;

// Deeper than any scene needs.
constexpr int kMaxXmlDepth = 200;

// The deepest element nesting of the text, counted over tags (quoted attribute values, comments,
// declarations and end tags read as such); stops counting once past the limit.
int XmlNestingDepth(const char* text)
{
    int depth = 0;
    int deepest = 0;
    // The scan stops once deepest passes the limit, so a very deep file is not read to its end.
    for (const char* p = text; *p && deepest <= kMaxXmlDepth; ++p) {
        if (*p != '<')
            continue;
        // An end tag goes one level up. Depth can go negative on unbalanced text; only the deepest
        // value counts.
        if (p[1] == '/') {
            --depth;
            continue;
        }
        // Markup starting with <! or <? opens no level.
        if (p[1] == '!' || p[1] == '?')
            continue;
        char quote = 0;
        const char* q = p + 1;
        // This finds the closing '>' outside quotes, so a '>' inside an attribute value does not
        // end the tag.
        for (; *q && (quote || *q != '>'); ++q) {
            if (quote) {
                if (*q == quote)
                    quote = 0;
            } else if (*q == '"' || *q == '\'') {
                quote = *q;
            }
        }
        // A tag with no closing '>' ends the scan with the depth reached so far.
        if (!*q)
            break;
        // A self-closing tag opens no level. Example: <a><b/><c></c></a> gives deepest 2.
        if (q[-1] != '/')
            deepest = std::max(deepest, ++depth);
        // p is left on the '>', and the loop's ++p moves past it.
        p = q;
    }
    return deepest;
}

} // namespace

bool QstScene::ParseBoundedXml(TiXmlDocument& doc, const char* text)
{
    // The depth is checked before TinyXML parses, so its recursive parse never goes deeper than
    // the limit. The refusal shows up like any parse error through Error() and ErrorDesc().
    if (XmlNestingDepth(text) > kMaxXmlDepth) {
        doc.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    doc.Parse(text);
    return !doc.Error();
}

QstScene::QstScene(const std::string& name)
    : LevelBase(name), mFileName(kScenesFolder + name + ".xml"), mActor(new QstActor(this, nullptr)),
      mGlintTimer(RandomInRange({4.0f, 8.0f}))
{
}

QstScene::~QstScene()
{
    ReleaseAll();
}

void QstScene::ReleaseAll()
{
    // The destructor also calls this. Each container is cleared right after its contents are
    // deleted, so a second call frees nothing twice.
    delete mDistortion;
    mDistortion = nullptr;
    // Open fields are only detached here. They are deleted through mFields below.
    for (QstField* field : mFieldStack)
        RemoveChild(field);
    mFieldStack.clear();
    for (auto& [name, field] : mFields)
        delete field;
    mFields.clear();
    for (auto& [name, item] : mItems)
        delete item;
    mItems.clear();
    for (auto& [name, data] : mActionData)
        delete data;
    mActionData.clear();
    for (QstActionData* data : mUnregisteredActionData)
        delete data;
    mUnregisteredActionData.clear();
    for (QstAction* action : mRunningActions)
        delete action;
    mRunningActions.clear();
    for (QstFieldLayer* layer : mLayers)
        delete layer;
    mLayers.clear();
    // A load that stopped early leaves item layers that no field or list took.
    for (PsdLayerRecord& record : mLayerSet.mLayerRecords) {
        for (QstFieldLayer* layer : record.mUsers)
            delete layer;
        record.mUsers.clear();
    }
    RemoveAllChildren(true, false);
    if (mAmbientSounds) {
        StopAmbientSoundSet(mAmbientSounds);
        ReleaseAmbientSoundSet(mAmbientSounds);
        mAmbientSounds = nullptr;
    }
    // The actor goes last, after every action and every action data.
    delete mActor;
    mActor = nullptr;
}

void QstScene::OnAttachedToManager(WidgetManager* manager)
{
    Widget::OnAttachedToManager(manager);
    // Directly: the scene takes the keys without the focus notifications.
    if (manager && MayTakeKeys())
        manager->mFocusWidget = this;
}

bool QstScene::MayTakeKeys() const
{
    // Walks up to the root. Any container whose removed flags include WIDGETFLAG_FOCUS denies the
    // keys.
    for (const WidgetContainer* node = this; node; node = node->mParent) {
        if (node->mFlagsRemove & WIDGETFLAG_FOCUS)
            return false;
    }
    return true;
}

void QstScene::LinkItemUses()
{
    // For each on-use record that has both an action and a target, adds a back-reference (using
    // item, state) to the target state's mIncomingUses. A missing target is logged and skipped.
    // Each call appends again, so a second call adds duplicates.
    for (auto& [itemName, item] : mItems) {
        for (auto& [stateName, state] : item->mStates) {
            for (const QstItemState::OnUseRecord& use : state->mOnUse) {
                if (use.mActionName.empty() || use.mTargetItem.empty())
                    continue;
                // Resolved through ResolveItem, so the target may be named as scene:item in
                // another scene.
                QstItem* target = ResolveItem(use.mTargetItem);
                QstItemState* targetState = target ? target->FindState(use.mTargetState) : nullptr;
                if (!targetState) {
                    PLOG_ERROR("OnUse of \"%s\" state \"%s\": target \"%s\" state \"%s\" not found (\"%s\")",
                               item->mFullName.c_str(), stateName.c_str(), use.mTargetItem.c_str(),
                               use.mTargetState.c_str(), mFileName.c_str());
                    continue;
                }
                targetState->mIncomingUses.push_back({item->mFullName, stateName});
            }
        }
    }
}

void QstScene::RegenerateHintIds()
{
    for (auto& [name, item] : mItems)
        item->RegenerateHintIds();
}

void QstScene::ReplaceLayer(QstFieldLayer* oldLayer, QstFieldLayer* newLayer)
{
    // Every occurrence of oldLayer is replaced. The old layer itself is not deleted here.
    std::replace(mLayers.begin(), mLayers.end(), oldLayer, newLayer);
}

void QstScene::OnFieldOpened(QstField* field)
{
    field->OnOpen();
}

void QstScene::OnFieldClosing(QstField* field)
{
    // A message about the close-up does not outlive it: taken back as the close-up starts to fade,
    // the bubble fades out with it instead of staying over the room once it has gone.
    if (field == mMessageField) {
        mMessageField = nullptr;
        if (mMessageCallback.IsBound())
            mMessageCallback(std::wstring(), 0.0f);
    }
}

void QstScene::OnFieldClosed(QstField* field)
{
    field->OnClose();
}

void QstScene::Init()
{
    const bool loaded = Load();
    mFileLoaded = loaded;
    QstField* main = FindField("main");
    if (!main) {
        // A scene without it shows nothing; a failed load has already reported.
        if (loaded)
            OnXmlError("Field \"main\" not found", nullptr);
        return;
    }
    // The base view: at once, without frame, backdrop or close button.
    OpenField("main", false);
    main->mFrameDrawn = false;
}

bool QstScene::Load()
{
    // The name becomes part of the file path, so it is checked before any file is read.
    if (!IsPlainSceneName(mName)) {
        PLOG_ERROR("Scene name refused: \"%s\"", mName.c_str());
        return OnXmlError("Can't load file", nullptr);
    }
    // The text is held by unique_ptr<char[]>, so it is freed with delete[] on every return path.
    std::unique_ptr<char[]> text(PakReadWholeFile(mFileName.c_str()));
    if (!text)
        return OnXmlError("Can't load file", nullptr);
    TiXmlDocument doc;
    if (!ParseBoundedXml(doc, text.get()))
        return OnXmlError(doc.ErrorDesc(), nullptr);
    // Log lines about its elements name the file (GetXmlElementSource).
    doc.SetValue(mFileName);

    const std::string folder = kScenesFolder + mName + "\\";
    {
        // The layout lives only for this block. Records are cleared first, so loading again does
        // not add the same records twice.
        GuiLayout layout(folder, false);
        mLayerSet.mFolder = folder;
        mLayerSet.mLayerRecords.clear();
        mLayerSet.AddLayoutRecords(layout);
    }

    TiXmlElement* root = doc.FirstChildElement("Scene");
    if (!root)
        return OnXmlError("Root \"Scene\" element not found", nullptr);
    QstXmlElement scene(root, QstXmlErrorHandler(this, &QstScene::OnXmlError));

    std::string ambient;
    if (!scene.ReadString("ambient_sounds", ambient))
        return false;
    mAmbientSounds = LoadAmbientSoundSet(ambient);
    // Distortion is created only once; an existing instance is kept.
    if (scene.GetBool("distortion", false) && !mDistortion)
        mDistortion = new SceneDistortion();

    // An item error stops the load. Items already stored stay and are freed by ReleaseAll.
    if (!LoadItems(&scene, mLayerSet, ""))
        return false;

    for (TiXmlElement* e = root->FirstChildElement("Field"); e; e = e->NextSiblingElement("Field")) {
        QstXmlElement fieldElement(e, scene);
        // The minigame table may create a special field for this element. Otherwise a plain
        // QstField is made.
        QstField* field = MinigameFieldTable::Get().Create(this, &mLayerSet, &fieldElement);
        if (!field)
            field = new QstField(this, &mLayerSet);
        // A field with errors keeps what it read; the report has been shown.
        field->InitFromXML(&fieldElement, mLayerSet);
        // On a duplicate name, the new field is deleted and the load stops. Fields stored earlier
        // stay in mFields.
        if (mFields.count(field->mName)) {
            const std::string name = field->mName;
            delete field;
            return OnXmlError("Field \"" + name + "\" already exists", e);
        }
        mFields[field->mName] = field;
    }

    for (auto& [name, field] : mFields) {
        field->BuildLayers(mLayerSet);
        field->AssignGroupLayers();
    }
    // Each record's users move into mLayers and the record is emptied, so after a full load
    // ReleaseAll's record loop finds nothing left to delete.
    for (PsdLayerRecord& record : mLayerSet.mLayerRecords) {
        mLayers.insert(mLayers.end(), record.mUsers.begin(), record.mUsers.end());
        record.mUsers.clear();
    }
    return true;
}

bool QstScene::LoadItems(QstXmlElement* parent, SLoadLayerDataCont& layerSet, const std::string& mask)
{
    for (TiXmlElement* e = parent->mElement->FirstChildElement("Item"); e; e = e->NextSiblingElement("Item")) {
        QstXmlElement itemElement(e, *parent);
        QstItem* item = new QstItem(this);
        // A failed item calls DiscardLayers on the layer set before it is deleted, then the load
        // stops.
        if (!item->InitFromXML(&itemElement, layerSet, mask)) {
            item->DiscardLayers(layerSet);
            delete item;
            return false;
        }
        if (mItems.count(item->mName)) {
            const std::string name = item->mName;
            item->DiscardLayers(layerSet);
            delete item;
            itemElement.ReportError("Item \"" + name + "\" already exists");
            return false;
        }
        mItems[item->mName] = item;
    }
    return true;
}

bool QstScene::OnXmlError(const std::string& message, const TiXmlElement* element)
{
    // The function always returns false, so callers can write return OnXmlError(...).
    const std::string path = element ? GetXmlElementPath(element, nullptr) : std::string();
    // "(file: \"%s%s\"%s): %s\n" with (file, "; " or "", path, message).
    const std::string line =
        "(file: \"" + mFileName + (element ? "; " : "") + "\"" + path + "): " + message + "\n";
    OutputDebugStringA(line.c_str());
    const std::string caption = "Xml error (\"" + mFileName + "\")!";
    const std::string text = element ? message + "\n" + path : message;
    // The message box is modal, so loading waits until the user closes it.
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK);
    return false;
}

QstItem* QstScene::FindItem(const std::string& name)
{
    auto found = mItems.find(name);
    return found != mItems.end() ? found->second : nullptr;
}

QstActionData* QstScene::FindActionData(const std::string& name)
{
    auto found = mActionData.find(name);
    return found != mActionData.end() ? found->second : nullptr;
}

QstField* QstScene::FindField(const std::string& name)
{
    auto found = mFields.find(name);
    return found != mFields.end() ? found->second : nullptr;
}

QstItem* QstScene::ResolveItem(const std::string& text)
{
    if (text.empty())
        return nullptr;
    // Only the first colon splits the name. Example: "hall:key" in scene "hall" looks up "key"
    // here; from another scene it goes through gSceneLookup. "a:b:c" looks for item "b:c" in scene
    // "a".
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return FindItem(text);
    const std::string sceneName = text.substr(0, colon);
    const std::string itemName = text.substr(colon + 1);
    if (sceneName == mName)
        return FindItem(itemName);
    QstScene* other = gSceneLookup ? gSceneLookup(sceneName) : nullptr;
    return other ? other->FindItem(itemName) : nullptr;
}

const std::string& QstScene::GetCluster()
{
    // The result is cached after the first match, and the first key whose list contains the scene
    // wins. A scene in no cluster stays empty and searches the ini file again on every call.
    if (!mCluster.empty())
        return mCluster;
    std::vector<std::string> keys;
    GameIni().GetKeyNames("Clusters", keys);
    for (const std::string& key : keys) {
        std::vector<std::string> scenes;
        GameIni().GetValueList("Clusters", key, scenes);
        if (std::find(scenes.begin(), scenes.end(), mName) != scenes.end()) {
            mCluster = key;
            break;
        }
    }
    return mCluster;
}

void QstScene::GenerateItemHintIds()
{
    // The hint id is generated directly for every state of every item, unlike RegenerateHintIds,
    // which goes through each item.
    for (auto& [itemName, item] : mItems)
        for (auto& [stateName, state] : item->mStates)
            state->GenerateHintId();
}

void QstScene::ShowMessage(const std::wstring& text, float seconds)
{
    ShowFieldMessage(nullptr, text, seconds);
}

void QstScene::ShowFieldMessage(QstField* field, const std::wstring& text, float seconds)
{
    // Without text or a bound callback, nothing happens and mMessageField keeps its old value.
    if (text.empty() || !mMessageCallback.IsBound())
        return;
    // What it is about is on its way out: it would go again at once.
    if (field && field->mOpenTarget == 0)
        return;
    // The field is remembered so OnFieldClosing can take the message back. It is null for
    // scene-wide messages.
    mMessageField = field;
    mMessageCallback(text, seconds);
}

QstField* QstScene::FieldShowing(const QstItemState* state)
{
    if (!state)
        return nullptr;
    // The stack is searched from the top down, so the topmost open field showing any of the
    // state's layers wins.
    for (auto field = mFieldStack.rbegin(); field != mFieldStack.rend(); ++field)
        for (const QstFieldItemLayer* layer : state->mLayers)
            if (layer->mField == *field)
                return *field;
    return nullptr;
}

void QstScene::FireDiaryRecordAdded()
{
    if (mDiaryCallback.IsBound())
        mDiaryCallback();
}

void QstScene::SetSceneLookup(SceneLookup lookup)
{
    gSceneLookup = lookup;
}

bool QstScene::AddActionData(QstActionData* data)
{
    // A duplicate is kept in mUnregisteredActionData, freed by ReleaseAll, and reported. The data
    // first stored under the name stays registered.
    if (mActionData.count(data->mName)) {
        // Its group still runs it: the scene keeps it until it goes.
        mUnregisteredActionData.push_back(data);
        OnXmlError("Action \"" + data->mName + "\" already exists", nullptr);
        return false;
    }
    mActionData[data->mName] = data;
    return true;
}

bool QstScene::OnItemNameChanged(QstItem* item, const std::string& oldName, const std::string& newName)
{
    // A taken new name refuses the rename, and so does renaming an existing item to its own name.
    if (mItems.count(newName))
        return false;
    auto found = mItems.find(oldName);
    if (found == mItems.end()) {
        PLOG_ERROR("Can't rename item \"%s\": no such item", oldName.c_str());
        return false;
    }
    QstItem* stored = found->second;
    mItems.erase(found);
    // The stored pointer is kept. item is used only if the entry held null.
    mItems[newName] = stored ? stored : item;
    return true;
}

bool QstScene::IsItemNameFree(const std::string& name)
{
    return mItems.count(name) == 0;
}

QstAction* QstScene::CreateAction(QstItem* item, const std::string& actionName, bool addToRunning, bool start)
{
    return DoCreateAction(item, actionName, addToRunning, start);
}

EQstCursorType QstScene::DoItemActionHitTest(QstItem*, const std::string& actionName, std::string& text,
                                             std::string* textKey)
{
    QstActionData* data = FindActionData(actionName);
    if (!data) {
        PLOG_ERROR("Try to create action with type \"%s\" that doesn't exists (\"%s\")", actionName.c_str(),
                   mFileName.c_str());
        return CursorNone;
    }
    // The item argument is not used; the cursor comes from the action data, asked for the scene's
    // actor.
    return data->GetCursorType(mActor, &text, nullptr, textKey);
}

std::string QstScene::GetSceneName()
{
    return mName;
}

QstScene* QstScene::GetScene()
{
    return this;
}

} // namespace Pavo
