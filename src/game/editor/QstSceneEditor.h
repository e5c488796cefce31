// The editor's copy of a quest scene: loaded from the same scene file, kept in the editor's own
// level store, and never written back to the player's profile or to the scene files. Its state
// goes to the editor's own file. It keeps an attached editor window's selection frames and item
// list up to date.
#pragma once

#include "src/game/quest/QstScene.h"

#include <string>

namespace Pavo {

class SceneEditorWindow;

class QstSceneEditor : public QstScene
{
public:
    // The window showing this scene, when one is attached.
    SceneEditorWindow* mWindow = nullptr;

    explicit QstSceneEditor(const std::string& name);
    ~QstSceneEditor() override;

    void ReplaceLayer(QstFieldLayer* oldLayer, QstFieldLayer* newLayer) override;
    bool OnItemNameChanged(QstItem* item, const std::string& oldName, const std::string& newName) override;
    // [Scenes] <name> of the editor file, written atomically; the profile is never touched.
    void SaveState() override;
    // A copy starts from the scene file alone.
    void LoadState() override;

    // "editor\scenes.ini" in the per-user folder.
    static std::wstring GetEditorFilePath();
};

} // namespace Pavo
