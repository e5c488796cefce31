/*
 * A popup over the board with a title and the resume, options and main-menu buttons.
 * OpenInGameMenu creates a dark backdrop and the menu and adds both to the board at the given
 * priority. Main menu and options run the caller's callbacks, and resume closes the menu. The
 * layout is a clone of the shared one when given, otherwise loaded from the in-game menu folder.
 */
#include "src/game/shell/InGameMenu.h"

#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/DarkBack.h"
#include "framework/widgets/ScaleButton.h"
#include "src/Lang.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/PopInAnimation.h"
#include "src/game/ground/ShellColors.h"

namespace Pavo {

namespace {

// With a shared layout the menu works on its clone rather than on the controller's layout itself.
GuiLayout* CopyOrLoad(const GuiLayout* shared)
{
    if (shared)
        return shared->Clone();
    return new GuiLayout(GameControllerCommon::kInGameMenuFolder, true);
}

} // namespace

InGameMenu::InGameMenu(const GuiLayout* sharedLayout, DarkBack* backdrop, const Delegate<void()>& mainMenuCallback,
                       const Delegate<void()>& optionsCallback)
    : ShellPopup(CopyOrLoad(sharedLayout), backdrop), mMainMenuCallback(mainMenuCallback),
      mOptionsCallback(optionsCallback)
{
    // Build runs after the base has taken the layout, because it reads mLayout.
    Build();
}

void InGameMenu::Build()
{
    PlaceOnLayer("_back");
    mTitleRect = mLayout->GetLayerRect("menu", true);
    mTitle = (*Lang::Instance())("Interface", "Menu");
    mResumeButton = MakePopupButton(*mLayout, kResumeButton, "resume/resume_in", "resume/resume_ac", this, "Resume",
                                    ShellTextColor);
    AddChild(mResumeButton);
    mOptionsButton = MakePopupButton(*mLayout, kOptionsButton, "options/options_in", "options/options_ac", this,
                                     "Options", ShellTextColor);
    AddChild(mOptionsButton);
    mMainMenuButton = MakePopupButton(*mLayout, kMainMenuButton, "mainmenu/mainmenu_in", "mainmenu/mainmenu_ac",
                                      this, "MainMenu", ShellTextColor);
    AddChild(mMainMenuButton);
    // Sets the buttons to the pop-in's state at t = 0 right after they are created, before any
    // animation step.
    AnimateChildren(0.0f);
}

void InGameMenu::AnimateChildren(float t)
{
    // Scale and colour are computed once per call and used for all three buttons, each scaled
    // about the popup's centre.
    const float s = PopInScale(t);
    const Color c = PopInColor(t);
    for (ScaleButton* button : {mMainMenuButton, mOptionsButton, mResumeButton})
        AnimateScaleButton(button, s, c, mWidth / 2, mHeight / 2);
}

void InGameMenu::Draw(Graphics& graphics)
{
    // The pop-in transform is applied first so that the layout and the title both follow the
    // appear animation.
    ApplyPopInTransform(graphics, mProgress.mAppear, mWidth, mHeight);
    mLayout->Draw(graphics);
    // The title's colour is ShellTextColor combined with the colour already set on the graphics.
    graphics.mColor = Color::Modulate(graphics.mColor, ShellTextColor);
    DrawLineInRect(graphics, FONT_HEAD, mTitle, mTitleRect, 0);
}

void InGameMenu::OnButtonReleased(int32_t id)
{
    switch (id) {
    case kMainMenuButton:
        // The menu does not close itself here; the callback decides what follows.
        mMainMenuCallback();
        break;
    case kOptionsButton:
        // The options panel opens over the menu, which stays open beneath it.
        mOptionsCallback();
        break;
    case kResumeButton:
        Close();
        break;
    default:
        break;
    }
}

InGameMenu* OpenInGameMenu(Widget* board, const GuiLayout* sharedLayout, int32_t priority,
                           const Delegate<void()>& mainMenuCallback, const Delegate<void()>& optionsCallback)
{
    auto* backdrop = new DarkBack();
    auto* menu = new InGameMenu(sharedLayout, backdrop, mainMenuCallback, optionsCallback);
    // The backdrop's close callback is bound to the menu's Close, so closing from the backdrop
    // goes the same way as Resume.
    backdrop->mCloseCallback = Delegate<void()>(menu, &InGameMenu::Close);
    // The backdrop and the menu go onto the board together at the caller's priority. The returned
    // menu is not owned by the caller.
    AddPopupToBoard(board, backdrop, menu, priority);
    return menu;
}

} // namespace Pavo
