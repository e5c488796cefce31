// A quest scene: one place of the adventure, read from "data\scenes\<name>.xml" and its painted
// layer set "data\scenes\<name>\". It holds the items with their states, the popup fields that
// show them, the action descriptions its scripts run, and the item layers no field took.
#pragma once

#include "framework/base/Delegate.h"
#include "framework/graphics/Color.h"
#include "framework/widgets/Widget.h"
#include "src/game/ground/LevelBase.h"
#include "src/game/ground/SLoadLayerDataCont.h"
#include "src/game/quest/HintCandidate.h"
#include "src/game/quest/QstItemListener.h"

#include <list>
#include <map>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

namespace Pavo {

class AvatarFaceRequest;
class QstActor;
class QstField;
class QstFieldLayer;
class QstItemState;
class QstPoolData;
class QstXmlElement;
class SceneDistortion;
struct SBackFromHOGData;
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
    AvatarFaceRequest* mAvatar = nullptr;
    // Owned: item-state layers of painted layers that no field's mask covers.
    std::vector<QstFieldLayer*> mLayers;
    SLoadLayerDataCont mLayerSet;
    // Cached by GetCluster.
    std::string mCluster;
    // (text, seconds; -1 for the text's default duration). An empty text takes the shown one away.
    Delegate<void(const std::wstring& text, float seconds)> mMessageCallback;
    // The close-up the last message shown is about (not owned): the message goes when it starts to
    // close.
    QstField* mMessageField = nullptr;
    Delegate<void()> mDiaryCallback;
    // Fields modulate their drawing with it; the board fades it between scenes.
    Color mColor = Color(255, 255, 255, 255);
    float mGlintTimer = 0;
    // Owned; only for "distortion"="1".
    SceneDistortion* mDistortion = nullptr;
    // Whether the scene file loaded whole (Init). A scene that did not load neither reads nor writes
    // its saved state: the profile keeps the player's text until the file is good again.
    bool mFileLoaded = false;
    // Saved "Field" and "Item" entries naming what the scene does not have (a content update
    // removed it), printed, by name: every save writes them back as they were, in their places
    // among the scene's own.
    // An item whose saved state the scene lacks is carried the same way under the item's name,
    // until the player moves the item off its start state.
    std::multimap<std::string, std::string> mCarriedFields;
    std::multimap<std::string, std::string> mCarriedItems;
    // The saved state was no XML, had no root "Scene" or an entry without a name: the scene runs
    // from its start for this session and no save writes over the player's text, so it can still
    // be mended.
    bool mSavedStateKept = false;

    // Reads nothing until Init.
    explicit QstScene(const std::string& name);
    ~QstScene() override;

    void OnAttachedToManager(WidgetManager* manager) override;
    // False while the scene or a widget around it gives up the keyboard focus (its flags remove
    // it): the scene then leaves the keys to whoever has them.
    bool MayTakeKeys() const;

    virtual void LinkItemUses();
    virtual void RegenerateHintIds();
    // Every occurrence in `mLayers`.
    virtual void ReplaceLayer(QstFieldLayer* oldLayer, QstFieldLayer* newLayer);
    virtual void OnFieldOpened(QstField* field);
    // When the field starts to fade out: a message about it goes now, fading out with it.
    void OnFieldClosing(QstField* field);
    virtual void OnFieldClosed(QstField* field);

    // Loads the scene. A scene without a field "main" opens nothing; it says so when the files
    // loaded (a failed load has already reported).
    void Init() override;
    // [Scenes] <name> of the current profile: written when something differs or an old entry
    // must be cleared; read back, reopening the saved popups. Neither while the file did not load.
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
    // An empty text shows nothing. The message is the scene's own: no close-up takes it away.
    void ShowMessage(const std::wstring& text, float seconds);
    // A message about something the field shows (a close-up's item, the field's own game): it goes
    // when the field closes, and is not shown at all while the field is closing. Without a field
    // it is the scene's own.
    void ShowFieldMessage(QstField* field, const std::wstring& text, float seconds);
    // The topmost field on screen that shows a layer of the item state; null when none does.
    QstField* FieldShowing(const QstItemState* state);
    // After a diary record was added; the board shows that the diary has news.
    void FireDiaryRecordAdded();
    // A running action from the named description, appended to the running list and started as
    // asked; none (logged) for a name the scene does not know.
    QstAction* DoCreateAction(QstItem* item, const std::string& actionName, bool addToRunning, bool start);

    // How scenes reach other scenes by name; the scene store installs it. Unset, other scenes'
    // items do not resolve.
    using SceneLookup = QstScene* (*)(const std::string& name);
    static void SetSceneLookup(SceneLookup lookup);

    static const char* const kScenesFolder;

    // ---- Running actions ----

    // The creator handed to descriptions: DoCreateAction(item, name, not added, not started).
    QstAction* CreateChildAction(QstItem* item, const std::string& actionName);

    // ---- Update and field stack ----

    // What the hint engine runs on the scene's timers: the idle glint when the glint timer runs
    // out, and the developer view of every hint cue (keypad "+" held, every 50th update).
    enum class HintEvent { IdleGlint, ShowAllCues };
    using HintHook = void (*)(QstScene* scene, HintEvent event);
    // Unset (the default), both events do nothing.
    static void SetHintHook(HintHook hook);
    static HintHook GetHintHook();

    // The board's per-update call with its smoothed frame time (not the widget update): fields,
    // the running actions of every loaded scene (once per widget-manager update step), distortion,
    // focus, glint timer, sea waves, the developer hint view, and a redraw.
    void Update(float dt);
    // Puts the named field on top of the stack: a popup gets a backdrop that closes it, a plain
    // view shows at once. Null (logged, stack unchanged) when the scene has no such field.
    QstField* OpenField(const std::string& name, bool asPopup);
    // Starts closing the top field; the base view is never closed this way.
    void CloseTopField();
    // Every field above the base view leaves the stack at once, as a finished close.
    void CloseFieldsAboveBase();
    // Loads the fields' and leftover layers' images and the ambient sounds; only on a change.
    // Safe on the loading thread: it holds the display lock throughout.
    void Prepare();
    // Releases the layers' images (the ambient sounds stay); only on a change.
    void Unprepare();
    // Every field's visible group of that name.
    void SetVisibleGroup(const std::string& groupName, bool visible, bool immediately);
    void DisableFieldClose(const std::string& fieldName);
    // The top field decides; with no field on screen the pick is allowed.
    bool AllowPoolPick(QstItem* item, QstItemState* poolState);
    // The parent first (the scene does not grab the focus back meanwhile), then the top field.
    void OnKeyDown(int32_t key) override;
    // The return from a hidden-object level: the won group runs and the listed items go into the
    // pool at once. Without a pool, the pool of the scene's cluster.
    void BackFromHOG(const SBackFromHOGData& record, QstPoolData* pool);

    // Updates of all scenes so far; every 50th may show the developer hint view.
    static int32_t GetUpdateCounter();

    // The manager update step (manager, count) whose actions walk already ran this scene's
    // actions; the walk runs once per step, whichever scene updates first.
    const void* mActionsWalkManager = nullptr;
    int32_t mActionsWalkStep = -1;

    // The shown buttons of the close-up on top, in the coordinates of the scene's parent (the
    // board's, as the pool's panel); empty with only the base view.
    Rect TopFieldButtonsArea() const;
    // Recomputes which fields take input: only the top one, and not while it closes.
    void UpdateDisabledFields();
    // This scene's running actions, once: done ones are deleted, the others updated.
    void RunActions(float dt);
    // A running action has not ended yet (a wait counting down): the step it belongs to goes on.
    bool HasUnfinishedActions() const;

    // ---- Saved state ----

    // Scene names come from scripts and profiles: a plain name is not empty and never leaves the
    // scenes folder.
    static bool IsPlainSceneName(const std::string& name);
    // TinyXML reads nested elements recursively: text nested deeper than any scene needs is refused
    // before it can exhaust the stack. False (with the document's error set) when not parsed.
    static bool ParseBoundedXml(TiXmlDocument& doc, const char* text);
    // The saved-state document; empty when nothing differs from the scene as loaded and nothing is
    // carried over.
    std::string SaveStateXml();
    // Applies a saved-state document. A field or item the scene does not have is reported and
    // carried over (so is a field's group, by the field, and an item's state the item lacks, logged);
    // the rest still loads. A text that is no XML, has no root "Scene", or has a "Field" or "Item"
    // entry without a name, is told once and kept, and none of it is applied (`mSavedStateKept`).
    // False when the text was kept or something was carried over.
    bool LoadStateXml(const std::string& text);

    // ---- Hints ----

    // Above this area (square pixels) a click candidate is too easy to see to be worth a glint.
    static constexpr float kIdleGlintMaxArea = 10000;

    // Cues what the player could usefully do next: a click first, else the use of a pool item (the
    // scene item is cued and the pool item glints for 3 s). False after the "no more hints" text.
    bool ShowHint();
    // Searches every declared field, open or not, and keeps what the top field can reach; those
    // that open a field go to the front of their list.
    void CollectHintCandidates(HintCandidateList& clicks, HintCandidateList& uses);
    // Whether the candidate can be acted on from the named field: it lies there and either opens no
    // field, opens one that is itself the hint, or opens one where something useful waits. A field
    // already on the search path holds nothing, so fields opening one another end the search. The
    // lists are everything the search found in every field, before this filter.
    bool IsReachable(const HintCandidate& candidate, const std::string& fieldName, const HintCandidateList& clicks,
                     const HintCandidateList& uses);
    // The items in the pool, in place order.
    void CollectPoolEntries(HintPoolList& entries);
    // One small candidate, picked by the global generator, gets the cluster's flash.
    void ShowIdleGlint();
    // The developer view: every candidate cued, each use's pool item glinting (not held up).
    void ShowAllHintCues();
    // Links the uses of every cluster scene; makes their hint ids when [Game] "GenerateHintIds" is 1.
    static void GenerateHintIds();
    static void GenerateHintIds(const std::vector<QstScene*>& scenes);

    // ---- Language ----

    // After the language table was reloaded: the texts the scene keeps (text layers, the exit
    // labels shown) are taken again; texts looked up when shown need nothing.
    void ReloadTexts();

    // ---- Diary ----


private:
    void ReleaseAll();
};

} // namespace Pavo
