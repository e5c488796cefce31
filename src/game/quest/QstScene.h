// A quest scene: one place of the adventure, read from "data\scenes\<name>.xml" and its painted
// layer set "data\scenes\<name>\". It holds the items with their states, the popup fields that
// show them, the action descriptions its scripts run, and the item layers no field took.
#pragma once

#include "framework/base/Delegate.h"
#include "framework/graphics/Color.h"
#include "framework/widgets/Widget.h"
#include "src/game/quest/QstItemListener.h"
#include "src/game/shell/LevelBase.h"
#include "src/game/shell/SLoadLayerDataCont.h"

#include <list>
#include <map>
#include <string>
#include <vector>

class TiXmlElement;

namespace Pavo {

class Avatar;
class QstActor;
class QstField;
class QstFieldLayer;
class QstPoolData;
class QstXmlElement;
class SceneDistortion;
struct AmbientSoundSet;

class QstScene : public Widget, public LevelBase, public QstItemListener
{
public:
    // Null when the scene file names no set (or failed before it).
    AmbientSoundSet* mAmbientSounds = nullptr;
    bool mPrepared = false;
    std::string mFileName;
    // Owned, by name.
    std::map<std::string, QstField*> mFields;
    // On screen, bottom first.
    std::vector<QstField*> mFieldStack;
    // Owned, by name.
    std::map<std::string, QstItem*> mItems;
    // Owned, by name.
    std::map<std::string, QstActionData*> mActionData;
    // Owned descriptions whose name was already taken: their groups still run them.
    std::vector<QstActionData*> mUnregisteredActionData;
    std::list<QstAction*> mRunningActions;
    // Owned.
    QstActor* mActor = nullptr;
    QstPoolData* mPool = nullptr;
    Avatar* mAvatar = nullptr;
    // Owned: item-state layers of painted layers that no field's mask covers.
    std::vector<QstFieldLayer*> mLayers;
    SLoadLayerDataCont mLayerSet;
    // Cached by GetCluster.
    std::string mCluster;
    // (text, seconds; -1 for the text's default duration).
    Delegate<void(const std::wstring& text, float seconds)> mMessageCallback;
    Delegate<void()> mDiaryCallback;
    // Fields modulate their drawing with it; the board fades it between scenes.
    Color mColor = Color(255, 255, 255, 255);
    float mGlintTimer = 0;
    // Owned; only for "distortion"="1".
    SceneDistortion* mDistortion = nullptr;

    // Reads nothing until Init.
    explicit QstScene(const std::string& name);
    ~QstScene() override;

    void OnAttachedToManager(WidgetManager* manager) override;

    virtual void LinkItemUses();
    virtual void RegenerateHintIds();
    // Every occurrence in `mLayers`.
    virtual void ReplaceLayer(QstFieldLayer* oldLayer, QstFieldLayer* newLayer);
    virtual void OnFieldOpened(QstField* field);
    virtual void OnFieldClosed(QstField* field);

    // Loads the scene. A scene without a field "main" opens nothing; it says so when the files
    // loaded (a failed load has already reported).
    void Init() override;
    // Saved scene states are not kept yet: both log a line and change nothing.
    void SaveState() override;
    void LoadState() override;

    bool AddActionData(QstActionData* data) override;
    bool OnItemNameChanged(QstItem* item, const std::string& oldName, const std::string& newName) override;
    bool IsItemNameFree(const std::string& name) override;
    QstAction* CreateAction(QstItem* item, const std::string& actionName, bool addToRunning, bool start) override;
    EQstCursorType DoItemActionHitTest(QstItem* item, const std::string& actionName, std::string& text,
                                       std::string* textKey) override;
    std::string GetSceneName() override;
    QstScene* GetScene() override;

    // Reads the scene file and the layer set; false at a scene-level error (reported).
    bool Load();
    // Every "Item" child of the parent into `mItems`; false when one fails or is taken.
    bool LoadItems(QstXmlElement* parent, SLoadLayerDataCont& layerSet, const std::string& mask);
    // The debugger line and the box with the element's path; always false.
    bool OnXmlError(const std::string& message, const TiXmlElement* element);

    QstItem* FindItem(const std::string& name);
    QstActionData* FindActionData(const std::string& name);
    QstField* FindField(const std::string& name);
    // "item" in this scene, or "scene:item" through the scene store.
    QstItem* ResolveItem(const std::string& text);
    // The [Clusters] key of the game ini whose list holds the scene; cached once found.
    const std::string& GetCluster();
    void GenerateItemHintIds();
    // An empty text shows nothing.
    void ShowMessage(const std::wstring& text, float seconds);
    // After a diary record was added; the board shows that the diary has news.
    void FireDiaryRecordAdded();
    // A running action from the named description (none while the kinds are not built).
    QstAction* DoCreateAction(QstItem* item, const std::string& actionName, bool addToRunning, bool start);

    // How scenes reach other scenes by name; the scene store installs it. Unset, other scenes'
    // items do not resolve.
    using SceneLookup = QstScene* (*)(const std::string& name);
    static void SetSceneLookup(SceneLookup lookup);

    static const char* const kScenesFolder;

    // ---- Running actions ----

    // ---- Update and field stack ----

    // ---- Saved state ----

    // ---- Hints ----

    // ---- Diary ----


private:
    void ReleaseAll();
};

} // namespace Pavo
