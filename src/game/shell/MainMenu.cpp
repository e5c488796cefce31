#include "src/game/shell/MainMenu.h"

#include "framework/log/ProcessLog.h"

namespace Pavo {

MainMenu::MainMenu() : BaseBoard(false) {}
MainMenu::~MainMenu() = default;
void MainMenu::LoadImages() {}
int32_t MainMenu::GetImagesToLoad() { return 0; }
void MainMenu::OnActivate() { PLOG_INFO("MainMenu: not built yet"); }
void MainMenu::OnTransitionDone() {}
void MainMenu::Update() { BaseBoard::Update(); }
void MainMenu::Draw(Graphics&) {}
void MainMenu::OnButtonReleased(int32_t) {}
void MainMenu::AddButton(int32_t, const std::string&, const std::string&, const std::string&) {}
void MainMenu::SetPlayerName(const std::wstring& name) { mPlayerName = name; }
void MainMenu::StepFlicker(FlickerEntry&) {}

} // namespace Pavo
