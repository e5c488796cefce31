#include "src/game/shell/AboutScreen.h"

#include "framework/log/ProcessLog.h"

namespace Pavo {

AboutScreen::AboutScreen() : BaseBoard(false) {}
AboutScreen::~AboutScreen() = default;
void AboutScreen::Init() { PLOG_INFO("AboutScreen: not built yet"); }
void AboutScreen::Update() { BaseBoard::Update(); }
void AboutScreen::Draw(Graphics&) {}
void AboutScreen::OnMouseButtonDown(int32_t, int32_t, int32_t, int32_t) {}

} // namespace Pavo
