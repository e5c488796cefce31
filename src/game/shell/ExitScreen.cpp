/*
 * Builds a confirmation popup from the exit layout. It shows the localized question over the
 * layout and has yes and no scale buttons that pop in with the popup's appear animation. Yes and
 * Escape set the app's shutdown request, and no closes the popup. OpenExitScreen puts a dark
 * backdrop under the popup, and a click on the backdrop also closes it.
 */
#include "src/game/shell/ExitScreen.h"

#include "framework/app/PavoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/DarkBack.h"
#include "framework/widgets/ScaleButton.h"
#include "platform/win32/WinInput.h"
#include "src/Lang.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/PopInAnimation.h"
#include "src/game/ground/ShellColors.h"

namespace Pavo {

namespace {

// Button ids given to MakePopupButton and handed back to OnButtonPressed.
constexpr int32_t kYes = 0;
constexpr int32_t kNo = 1;

} // namespace

const char* const ExitScreen::kFolder = "data/gui/exit/";

ExitScreen::ExitScreen(DarkBack* backdrop) : ShellPopup(new GuiLayout(kFolder, true), backdrop)
{
    Build();
}

void ExitScreen::Build()
{
    // The backdrop darkens instead.
    mLayout->SetLayerVisible("dark", false);
    PlaceOnLayer("back");
    mTextRect = mLayout->GetLayerRect("text", true);
    mText = (*Lang::Instance())("Interface", "ExitConfirm");
    // The buttons are made from the _in and _ac layers; the _dn layers are hidden.
    mYesButton = MakePopupButton(*mLayout, kYes, "buttons/yes/yes_in", "buttons/yes/yes_ac", this, "Yes",
                                 ShellTextColor);
    mLayout->SetLayerVisible("buttons/yes/yes_dn", false);
    AddChild(mYesButton);
    mNoButton = MakePopupButton(*mLayout, kNo, "buttons/no/no_in", "buttons/no/no_ac", this, "No", ShellTextColor);
    mLayout->SetLayerVisible("buttons/no/no_dn", false);
    AddChild(mNoButton);
    // Puts the buttons in their t = 0 state straight away, before any animation step.
    AnimateChildren(0.0f);
}

void ExitScreen::AnimateChildren(float t)
{
    const float s = PopInScale(t);
    const Color c = PopInColor(t);
    // Both buttons scale about the popup's centre with the same pop-in scale and colour.
    AnimateScaleButton(mYesButton, s, c, mWidth / 2, mHeight / 2);
    AnimateScaleButton(mNoButton, s, c, mWidth / 2, mHeight / 2);
}

void ExitScreen::Draw(Graphics& graphics)
{
    // The pop-in transform applies to the layout and to the text drawn after it.
    ApplyPopInTransform(graphics, mProgress.mAppear, mWidth, mHeight);
    mLayout->Draw(graphics);
    // Without the head font the layout still shows, but the question does not.
    if (!FONT_HEAD)
        return;
    graphics.mColor = Color::Modulate(graphics.mColor, ShellTextColor);
    graphics.mFont = FONT_HEAD;
    graphics.WriteWrappedText(mText, mTextRect, -1, 0, nullptr);
}

void ExitScreen::OnKeyDown(int32_t key)
{
    // Escape answers the question with yes: it quits.
    if (key == VK_ESCAPE)
        OnButtonPressed(kYes);
    else
        Widget::OnKeyDown(key);
}

void ExitScreen::OnButtonPressed(int32_t id)
{
    // The loop's next step runs the normal shutdown, which saves what it saves.
    if (id == kYes)
        gAppBase->mShutdownRequested = true;
    else if (id == kNo)
        Close();
}

// The backdrop's callback closes the screen; the board gets the backdrop first and then the
// screen, both at priority 0.
ExitScreen* OpenExitScreen(Widget* board)
{
    auto* backdrop = new DarkBack();
    auto* screen = new ExitScreen(backdrop);
    backdrop->mCloseCallback = Delegate<void()>(screen, &ExitScreen::Close);
    AddPopupToBoard(board, backdrop, screen, 0);
    return screen;
}

} // namespace Pavo
