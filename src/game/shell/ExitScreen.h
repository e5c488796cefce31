// The exit confirmation over the main menu: yes quits, no closes it, Escape quits as well.
#pragma once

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

class ExitScreen : public ShellPopup
{
public:
    static const char* const kFolder; // "data/gui/exit/"

    Rect mTextRect;
    std::wstring mText;
    // Children of the popup.
    ScaleButton* mYesButton = nullptr;
    ScaleButton* mNoButton = nullptr;

    // The opener adds the backdrop and then the screen to its board, and points the backdrop's
    // click callback at Close.
    explicit ExitScreen(DarkBack* backdrop);

    void AnimateChildren(float t) override;

    void Draw(Graphics& graphics) override;
    void OnKeyDown(int32_t key) override;
    using ButtonListener::OnButtonPressed;
    void OnButtonPressed(int32_t id) override;

private:
    void Build();
};

// Makes a backdrop and the exit screen on the board (backdrop first), wired to close each other.
ExitScreen* OpenExitScreen(Widget* board);

} // namespace Pavo
