#include "src/game/shell/ExitScreen.h"

#include "framework/log/ProcessLog.h"
#include "src/game/shell/GuiLayout.h"

namespace Pavo {

const char* const ExitScreen::kFolder = "data/gui/exit/";

ExitScreen::ExitScreen(DarkBack* backdrop) : mBackdrop(backdrop) { PLOG_INFO("ExitScreen: not yet"); }
ExitScreen::~ExitScreen() = default;
void ExitScreen::Close() { mProgress.Close(mBackdrop); }
void ExitScreen::AnimateChildren(float) {}
void ExitScreen::Update() { Widget::Update(); }
void ExitScreen::Draw(Graphics&) {}
void ExitScreen::OnKeyDown(int32_t) {}
void ExitScreen::OnButtonPressed(int32_t) {}
void ExitScreen::Build() {}
ExitScreen* OpenExitScreen(Widget*) { PLOG_INFO("OpenExitScreen: not yet"); return nullptr; }

} // namespace Pavo
