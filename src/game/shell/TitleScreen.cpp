#include "src/game/shell/TitleScreen.h"

#include "framework/log/ProcessLog.h"
#include "src/game/shell/MainMenu.h"
#include "src/GameApp.h"

namespace Pavo {

TitleScreen::TitleScreen() : BaseBoard(false) {}
TitleScreen::~TitleScreen() = default;
void TitleScreen::OnAttachedToManager(WidgetManager* manager) { BaseBoard::OnAttachedToManager(manager); }
void TitleScreen::Tick(float) {}
void TitleScreen::Draw(Graphics&) {}
void TitleScreen::OnKeyDown(int32_t) { Finish(); }
void TitleScreen::OnMouseDown(int32_t, int32_t, int32_t) { Finish(); }
void TitleScreen::OnTransformValue(FloatTransformer*, float value, int) { mProgress = value; }
void TitleScreen::OnTransformFinished(FloatTransformer*, int) { mTween = nullptr; }
void TitleScreen::Finish()
{
    if (mFinished)
        return;
    mFinished = 1;
    ShowMainMenuAfterTitle();
}

void ShowMainMenuAfterTitle()
{
    PLOG_INFO("ShowMainMenuAfterTitle: not built yet");
}

} // namespace Pavo
