// The hidden-object board: the level's picture full screen with its find list, the hint compass and
// a menu button. Clicks become finds and misses on the level's message bus; quick misses drag the
// cursor away; the last find wins the level, hands the return record back to its quest scene, opens
// the trash dialog and returns to the scene.
#pragma once

#include "framework/graphics/Rect.h"
#include "framework/widgets/FloatTransformerListener.h"
#include "src/game/ground/GameBase.h"
#include "src/game/ispy/ISpyHint.h"
#include "src/game/ispy/TMessenger.h"
#include "src/game/ispy/TStatistic.h"
#include "src/game/quest/SBackFromHOGData.h"

#include <memory>
#include <string>
#include <vector>

namespace Pavo {

class FloatTrLine;
class GuiLayout;
class HintWidget;
class TLevel;
class TPaintElement;
class TPicture;
class ToolTip;

class ISpy : public GameBase, public TMessenger, public FloatTransformerListener
{
public:
    static constexpr int32_t kMenuButtonId = 1;
    static constexpr int32_t kMenuPriority = 30;
    static constexpr const char* kLayoutFolder = "DATA/gui/hog_interface/";
    static constexpr const char* kReadyEffectName = "clock_small";
    static constexpr const char* kHintEffectName = "Hint";
    // Cursor kinds the board shows.
    static constexpr int32_t kCursorArrow = 1;
    static constexpr int32_t kCursorRedArrow = 2;
    static constexpr int32_t kCursorDoor = 3;

    // Not owned (the level owns it); null once the level store deleted it.
    TPicture* mPicture = nullptr;
    bool mMissCursorShown = false;
    bool mWon = false;
    // Left unwon, by its exit or for the main menu.
    bool mLeft = false;
    // From the win to the trash dialog.
    float mCloseDelay = 2.0f;
    bool mDialogClosed = false;
    // From the dialog's closing to the switch to the scene.
    float mLeaveDelay = 0.1f;
    // Owned by the process list once registered; null when none runs.
    FloatTrLine* mMissTween = nullptr;
    // Owned.
    GuiLayout* mLayout = nullptr;
    // Subscribed before the board, so a miss reaches the statistics first.
    TStatistic mStatistics;
    // A child.
    HintWidget* mHintWidget = nullptr;
    bool mShakeActive = false;
    Point mShakeStart;
    Point mShakeLast;
    Point mShakeEnd;
    float mShakeProgress = 0.0f;
    // Owned until activation, a child after.
    ToolTip* mToolTip = nullptr;
    // At most one after ShowHint.
    std::vector<std::unique_ptr<ISpyHint>> mHints;
    SBackFromHOGData mReturnRecord;
    // Counts ShowHint calls: tells the compass whether its request showed a hint.
    uint32_t mHintsShown = 0;

    ISpy();
    ~ISpy() override;

    // Before SetBackFromHOGData.
    void SetPicture(TPicture* picture);
    // Keeps a copy, writes the "hog" location into the profile and gives the level the special item.
    void SetBackFromHOGData(const SBackFromHOGData& record);

    void Init() override;
    std::string GetBoardId() override;
    std::string GetMusicId() override;
    int32_t GetImagesToLoad() override;
    void LoadImages() override;
    void OnActivate() override;
    void OnLeave() override;
    void Tick(float dt) override;
    void CreateHud() override;
    void OnLeaveLevel() override;
    // Until it is won or left.
    bool HasEndToCome() const override;

    void Draw(Graphics& g) override;
    // Whether the next Draw changes the find list (it steps once per drawn frame).
    bool DrawChangesState();
    void OnDetachedFromManager(WidgetManager* manager) override;
    void OnKeyDown(int32_t key) override;
    void OnMouseLeave() override;
    void OnMouseMove(int32_t x, int32_t y) override;
    void OnMouseDown(int32_t x, int32_t y, int32_t clickCode) override;

    void OnButtonPressed(int32_t id) override;
    using ButtonListener::OnButtonPressed;
    void OnMessage(int id, TMessenger* sender, TMessageData* data) override;
    void OnTransformFinished(FloatTransformer* transformer, int id) override;

    void ShowOptions();
    // The compass's call: whether a hint was shown (only then is the charge spent).
    bool OnHintRequested();
    void OnTrashDialogClosed();

    // Drawing and hints (ISpyDraw.cpp).
    void DrawPicture(TPicture* picture, Graphics& g);
    void ShowHint(TPaintElement* element);
    void UpdateHints(float dt);
    void RemoveHintsOn(TPaintElement* element);
    void ClearHints();

    // Miss feedback (ISpyMiss.cpp).
    void StartMissCursor();
    void StartShake();
    void ShakeStep(float dt);

    // Whether (x, y) lies in the strip under the find list that leaves the level.
    bool InExitZone(int32_t x, int32_t y) const;
    // The picture while it exists (forgotten once its level is deleted).
    TPicture* LivePicture();
    // Rereads the [Game] settings the drawing reads once per run (for a changed game ini).
    static void ReloadSettings();

private:
    // Steps 2 to 4 of the win: the return record to the scene, LastScene, won. Once per board.
    bool Win();
    void SetCursorKind(int32_t kind);
    void OnMainMenuChosen();
    void DropMissTween();
    // A drifting element (mode 4) at the picture's translation (x, y): wrapped round inside its place.
    void DrawDrifting(TPaintElement* element, Graphics& g, float x, float y);
    void DrawElement(TPaintElement* element, Graphics& g, float transX, float transY, const Color& colour);

    std::weak_ptr<const bool> mPictureToken;
};

// Enters the hidden-object level from a quest scene or a saved location: a new board sized to the
// application, the level made current, its picture, the record, the switch. A level whose picture
// cannot be found is refused (one log line, false, no board).
bool ShowHogLevel(const std::string& levelName, const SBackFromHOGData& record);
// The level's place as [Main] "LastScene" holds it, for the game to enter later, with no board and the
// current level left as it is; empty (logged as ShowHogLevel logs it) when the level has no picture of
// its name or nothing to find.
std::string HogLevelPlace(const std::string& levelName, const SBackFromHOGData& record);

} // namespace Pavo
