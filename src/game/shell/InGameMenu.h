// The in-game menu over a playing board: resume, options over the still-open menu, and the way
// back to the main menu, the last two through the opening board's delegates.
#pragma once

#include "framework/base/Delegate.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"
#include "src/game/shell/ShellPopup.h"

#include <memory>
#include <string>

namespace Pavo {

class DarkBack;
class GuiLayout;
class ScaleButton;

class InGameMenu : public ShellPopup
{
public:
    static constexpr int32_t kMainMenuButton = 0;
    static constexpr int32_t kOptionsButton = 1;
    static constexpr int32_t kResumeButton = 2;

    // The layout is a copy of the shared one (its images stay the shared one's).
    Rect mTitleRect;
    std::wstring mTitle;
    ScaleButton* mMainMenuButton = nullptr;
    ScaleButton* mOptionsButton = nullptr;
    ScaleButton* mResumeButton = nullptr;
    Delegate<void()> mMainMenuCallback;
    Delegate<void()> mOptionsCallback;

    // sharedLayout: the game controller's in-game menu layout; when null (no controller layouts
    // loaded) the menu reads "data/gui/ingamemenu/" itself.
    InGameMenu(const GuiLayout* sharedLayout, DarkBack* backdrop, const Delegate<void()>& mainMenuCallback,
               const Delegate<void()>& optionsCallback);

    void AnimateChildren(float t) override;

    void Draw(Graphics& graphics) override;
    using ButtonListener::OnButtonReleased;
    void OnButtonReleased(int32_t id) override;

private:
    void Build();
};

// Makes a backdrop and the menu on the board (backdrop first) at the priority, wired to close each
// other. The quest board opens it at 30.
InGameMenu* OpenInGameMenu(Widget* board, const GuiLayout* sharedLayout, int32_t priority,
                           const Delegate<void()>& mainMenuCallback, const Delegate<void()>& optionsCallback);

} // namespace Pavo
