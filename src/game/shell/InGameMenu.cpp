#include "src/game/shell/InGameMenu.h"

#include "framework/log/ProcessLog.h"
#include "src/game/shell/GuiLayout.h"

namespace Pavo {

InGameMenu::InGameMenu(const GuiLayout*, DarkBack* backdrop, const Delegate<void()>& mainMenuCallback,
                       const Delegate<void()>& optionsCallback)
    : mBackdrop(backdrop), mMainMenuCallback(mainMenuCallback), mOptionsCallback(optionsCallback)
{
    PLOG_INFO("InGameMenu: not yet");
}
InGameMenu::~InGameMenu() = default;
void InGameMenu::Close() { mProgress.Close(mBackdrop); }
void InGameMenu::AnimateChildren(float) {}
void InGameMenu::Update() { Widget::Update(); }
void InGameMenu::Draw(Graphics&) {}
void InGameMenu::OnButtonReleased(int32_t) {}
void InGameMenu::Build() {}
InGameMenu* OpenInGameMenu(Widget*, const GuiLayout*, int32_t, const Delegate<void()>&, const Delegate<void()>&)
{
    PLOG_INFO("OpenInGameMenu: not yet");
    return nullptr;
}

} // namespace Pavo
