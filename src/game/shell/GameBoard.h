// The quest board: one quest scene with the HUD around it (menu button, progress bar, interface
// frame, inventory pool, message bubble, tool tip, hint compass, avatar, diary button). A scene
// change by a script cross-fades from the old scene over one second.
#pragma once

#include "src/game/ground/GameBase.h"

#include <string>

class GameProgress;

namespace Pavo {

class Avatar;
class GuiLayout;
class HintWidget;
class MessageBubble;
class QstBookButton;
class QstPoolData;
class QstPoolWidget;
class QstScene;
class ToolTip;

class GameBoard : public GameBase
{
public:
    static constexpr int32_t kMenuButtonId = 79;
    static constexpr int32_t kDiaryButtonId = 143;
    static constexpr int32_t kDiaryPriority = 10;
    static constexpr int32_t kMenuPriority = 30;
    static constexpr const char* kLayoutFolder = "data/gui/interface/";
    static constexpr const char* kReadyEffectName = "clock_big";
    // How far the pool's panel slides down when it hides.
    static constexpr int32_t kPoolSlideDistance = 100;

    // Owned.
    GuiLayout* mLayout = nullptr;
    // A child, owned by the scene store.
    QstScene* mScene = nullptr;
    // Neither a child nor owned; drawn and updated beneath the scene until the fade ends.
    QstScene* mFadeFromScene = nullptr;
    // 1 when no fade runs.
    float mFadeValue = 1.0f;
    // The pool of the scene's cluster (the store's).
    QstPoolData* mPool = nullptr;
    // Owned children.
    QstPoolWidget* mPoolWidget = nullptr;
    ToolTip* mToolTip = nullptr;
    MessageBubble* mBubble = nullptr;
    Avatar* mAvatar = nullptr;
    HintWidget* mHintWidget = nullptr;
    QstBookButton* mBookButton = nullptr;
    GameProgress* mProgress = nullptr;

    explicit GameBoard(const std::string& sceneName);
    // Takes the scene out (the store keeps it), unbinds what the scene, pool and charge still
    // hold of this board, then deletes the other children and the layout.
    ~GameBoard() override;

    void Init() override;
    int32_t GetImagesToLoad() override;
    void LoadImages() override;
    void CreateHud() override;
    void Tick(float frameTime) override;
    void Draw(Graphics& graphics) override;
    void DrawAfterChildren(Graphics& graphics) override;
    void OnKeyDown(int32_t key) override;
    void OnAttachedToManager(WidgetManager* manager) override;
    void OnDetachedFromManager(WidgetManager* manager) override;
    std::string GetBoardId() override;
    std::string GetMusicId() override;
    void OnLeave() override;
    void FinishLevel() override;
    void OnLeaveLevel() override;
    using GameBase::OnButtonReleased;
    void OnButtonReleased(int32_t id) override;

    void ShowTooltip(const std::wstring& text, float displayTime);
    // Cross-fades from `scene` (the store's current scene before the switch). Before Init the scene
    // is kept and applied there; a fade from the scene the board shows is ignored.
    void SetFadeFromScene(QstScene* scene);
    // The options screen over the board.
    void OpenOptions();

private:
    void ApplyFadeFrom(QstScene* scene);
    // The scene's diary callback.
    void OnDiaryRecordAdded();
    // Whether the hint was shown (the scene's hint engine).
    bool RequestHint();
    // A cluster scene may keep texts it took from the language table.
    static void ReloadLanguage();
    void OpenInGameMenu();
    void OnMainMenuChosen();
};

} // namespace Pavo
