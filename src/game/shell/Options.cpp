/*
 * Builds and runs the options panel. Build reads placeholder rects and interface texts from the
 * layout, creates buttons and sliders seeded from the application's current settings, and poses
 * them through AnimateChildren. Button and slider callbacks write straight to the application:
 * screen mode, cursors, music, effects and ambient level. A ScreenModeTester dialog, opened by the
 * constructor and closed by the destructor while still registered, forwards each screen-mode
 * change to OnScreenModeChanged. That method either swaps the windowed and full-screen buttons or
 * flags that the request was not applied.
 */
#include "src/game/shell/Options.h"

#include "framework/app/PavoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/DarkBack.h"
#include "framework/widgets/ScaleButton.h"
#include "framework/widgets/ScaleSlider.h"
#include "framework/widgets/WidgetHost.h"
#include "src/AmbientSound.h"
#include "src/GameApp.h"
#include "src/Lang.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/PopInAnimation.h"
#include "src/game/ground/ShellColors.h"

namespace Pavo {

namespace {

// The sample sound played when the effects level is set.
constexpr int32_t kSampleSound = 4;

// Looks the key up in the language table's "Interface" section.
std::wstring InterfaceText(const char* key)
{
    return (*Lang::Instance())("Interface", key);
}

} // namespace

const char* const Options::kFolder = "data/gui/options/";

// The helper dialog draws nothing and keeps the mouse hidden; its one job is passing the
// screen-mode flag to the delegate.
ScreenModeTester::ScreenModeTester(const Delegate<void(bool)>& modeChanged)
    : Dialog(kDialogId, false, L"", L"", L"", 0), mModeChanged(modeChanged)
{
    mMouseVisible = false;
}

void ScreenModeTester::Draw(Graphics&) {}

void ScreenModeTester::OnScreenModeChanged(bool windowed)
{
    mModeChanged(windowed);
}

// A shared layout is cloned; without one the layout is read from kFolder. The tester is opened
// only after Build, since what it forwards reaches OnScreenModeChanged, which uses the buttons
// Build makes.
Options::Options(const GuiLayout* sharedLayout, DarkBack* backdrop)
    : ShellPopup(sharedLayout ? sharedLayout->Clone() : LoadDefaultOptionsLayout(), backdrop)
{
    Build();
    mTester = new ScreenModeTester(Delegate<void(bool)>(this, &Options::OnScreenModeChanged));
    gAppBase->OpenDialog(ScreenModeTester::kDialogId, mTester);
}

Options::~Options()
{
    mCloseCallback();
    // The tester's delegate points here: it goes with the panel, unless the application closed it
    // already (a newer panel's tester took the id, or shutdown emptied the list).
    if (mTester && gAppBase) {
        const auto it = gAppBase->mDialogMap.find(ScreenModeTester::kDialogId);
        if (it != gAppBase->mDialogMap.end() && it->second == mTester)
            gAppBase->CloseDialog(mTester);
    }
    mTester = nullptr;
}

GuiLayout* Options::LoadDefaultOptionsLayout()
{
    return new GuiLayout(kFolder, true);
}

// The layout's "dark" layer is hidden and the panel placed on "frame" before any positions are
// read from the layout.
void Options::Build()
{
    mLayout->SetLayerVisible("dark", false);
    PlaceOnLayer("frame");

    // Each row pairs a placeholder layer and an Interface key with the member rect and string it
    // fills, so all six labels are read in one loop.
    const struct
    {
        const char* layer;
        const char* key;
        Rect* rect;
        std::wstring* text;
    } texts[] = {
        {"placeholders/options", "OptionsHead", &mHeadRect, &mHeadText},
        {"placeholders/sound", "OptionsSfx", &mSoundRect, &mSoundText},
        {"placeholders/music", "OptionsMusic", &mMusicRect, &mMusicText},
        {"placeholders/ambient", "OptionsAmbient", &mAmbientRect, &mAmbientText},
        {"placeholders/cursor", "OptionsCustomCursors", &mCursorRect, &mCursorText},
        {"placeholders/changemode", "OptionsChangeMode", &mChangeModeRect, &mChangeModeText},
    };
    for (const auto& t : texts) {
        *t.rect = mLayout->GetLayerRect(t.layer, true);
        *t.text = InterfaceText(t.key);
    }

    // Both screen-mode buttons share kScreenModeButton: only one is visible at a time, and
    // pressing either toggles the mode.
    mBackButton = CreateButton(kBackButton, "buttons/close/close_in", "buttons/close/close_in", "OptionsBack",
                               ShellTextColor);
    mWindowedButton = CreateButton(kScreenModeButton, "buttons/changemode/changemode_in",
                                   "buttons/changemode/changemode_ac", "OptionsWindowed", ShellHighlightColor);
    mFullScreenButton = CreateButton(kScreenModeButton, "buttons/changemode/changemode_in",
                                     "buttons/changemode/changemode_ac", "OptionsFullScreen", ShellHighlightColor);
    mCursorsOnButton =
        CreateButton(kCursorsOnButton, "buttons/cursor_on/cursor_in", "buttons/cursor_on/cursor_ac", "", Color::White);
    mCursorsOffButton = CreateButton(kCursorsOffButton, "buttons/cursor_off/cursor_in",
                                     "buttons/cursor_off/cursor_ac", "", Color::White);

    // Called with the application's own flag, so it always takes the applied branch: windowed
    // shows only the full-screen button, full screen only the windowed one.
    OnScreenModeChanged(gAppBase->mIsWindowed);
    // Both screen-mode buttons move 2 pixels down in their normal, hover and pressed offsets
    // alike.
    for (ScaleButton* button : {mWindowedButton, mFullScreenButton}) {
        button->mNormalOffset.mY += 2;
        button->mOverOffset.mY += 2;
        button->mDownOffset.mY += 2;
    }
    // Exactly one cursor button shows: the on button while custom cursors are enabled, the off
    // button otherwise.
    const bool cursors = gAppBase->GetCustomCursorsEnabled();
    mCursorsOffButton->SetVisible(!cursors);
    mCursorsOnButton->SetVisible(cursors);

    // Sliders start at the current levels; without a game app the ambient slider starts at 0.
    mMusicSlider = CreateSlider(kMusicSlider, "scroll/music_line", "scroll/dot", gAppBase->MusicVolume());
    mSoundSlider = CreateSlider(kSoundSlider, "scroll/sound_line", "scroll/dot", gAppBase->EffectsVolume());
    mAmbientSlider =
        CreateSlider(kAmbientSlider, "scroll/ambient_line", "scroll/dot", gGameApp ? gGameApp->mAmbientVolume : 0.0);
    // Must come after every control exists, since it walks all buttons and sliders; it poses them
    // at the current appear progress.
    AnimateChildren(mProgress.mAppear);
}

ScaleButton* Options::CreateButton(int32_t id, const std::string& normal, const std::string& hover, const char* key,
                                   const Color& color)
{
    ScaleButton* button = MakePopupButton(*mLayout, id, normal, hover, this, key, color);
    AddChild(button);
    return button;
}

// A missing track or thumb layer gives a null image; the slider is horizontal and bounded by the
// track layer's rect.
ScaleSlider* Options::CreateSlider(int32_t id, const std::string& track, const std::string& thumb, double value)
{
    GuiLayer* trackLayer = mLayout->FindLayer(track);
    GuiLayer* thumbLayer = mLayout->FindLayer(thumb);
    const Rect rect = mLayout->GetLayerRect(track, true);
    mLayout->GetLayerRect(thumb, true);
    auto* slider = new ScaleSlider(trackLayer ? trackLayer->mImage : nullptr,
                                   thumbLayer ? thumbLayer->mImage : nullptr, id, this);
    slider->mHorizontal = true;
    slider->SetBoundsRect(rect);
    slider->ChangeValue(value);
    AddChild(slider);
    return slider;
}

// Scales every control toward the panel centre by the pop-in scale of t and tints it with the
// pop-in colour; a 400 by 300 panel scales about (200, 150).
void Options::AnimateChildren(float t)
{
    const float s = PopInScale(t);
    const Color c = PopInColor(t);
    const int32_t cx = mWidth / 2;
    const int32_t cy = mHeight / 2;
    for (ScaleButton* button : {mBackButton, mWindowedButton, mFullScreenButton, mCursorsOnButton, mCursorsOffButton})
        AnimateScaleButton(button, s, c, cx, cy);
    for (ScaleSlider* slider : {mSoundSlider, mMusicSlider, mAmbientSlider}) {
        PlaceScaledSlider(slider, s, cx, cy);
        if (slider)
            slider->mColour = c;
    }
}

// When the reported flag disagrees with the application's, the buttons keep their state and Draw
// shows the change-mode text until a later change agrees.
void Options::OnScreenModeChanged(bool windowed)
{
    if (windowed != gAppBase->mIsWindowed) {
        // The application overrode the request (a forced full screen).
        mModeNotApplied = true;
        return;
    }
    mModeNotApplied = false;
    mWindowedButton->SetVisible(!windowed);
    mFullScreenButton->SetVisible(windowed);
}

// Labels are drawn in ShellTextColor modulated with the transform's colour; the change-mode text
// appears only while mModeNotApplied is set and the font exists.
void Options::Draw(Graphics& graphics)
{
    ApplyPopInTransform(graphics, mProgress.mAppear, mWidth, mHeight);
    mLayout->Draw(graphics);
    graphics.mColor = Color::Modulate(graphics.mColor, ShellTextColor);
    DrawLineInRect(graphics, FONT_HEAD, mHeadText, mHeadRect, 1);
    DrawLineInRect(graphics, FONT_TEXT_BOLD, mSoundText, mSoundRect, 0);
    DrawLineInRect(graphics, FONT_TEXT_BOLD, mMusicText, mMusicRect, 0);
    DrawLineInRect(graphics, FONT_TEXT_BOLD, mAmbientText, mAmbientRect, 0);
    DrawLineInRect(graphics, FONT_TEXT_BOLD, mCursorText, mCursorRect, -1);
    if (mModeNotApplied && FONT_TEXT) {
        graphics.mFont = FONT_TEXT;
        graphics.WriteWrappedText(mChangeModeText, mChangeModeRect, -1, -1, nullptr);
    }
}

void Options::OnButtonReleased(int32_t id)
{
    switch (id) {
    case kBackButton:
        Close();
        break;
    case kScreenModeButton:
        // Requests the opposite of the current mode and keeps the 3D setting; the buttons change
        // only when the tester reports back.
        gAppBase->ChangeScreenMode(!gAppBase->mIsWindowed, gAppBase->Is3D(), false);
        break;
    // The on button shows while cursors are enabled, so pressing it disables them and swaps in the
    // off button; kCursorsOffButton does the reverse.
    case kCursorsOnButton:
        gAppBase->SetCustomCursorsEnabled(false);
        mCursorsOnButton->SetVisible(false);
        mCursorsOffButton->SetVisible(true);
        break;
    case kCursorsOffButton:
        gAppBase->SetCustomCursorsEnabled(true);
        mCursorsOnButton->SetVisible(true);
        mCursorsOffButton->SetVisible(false);
        break;
    default:
        break;
    }
}

void Options::OnSliderChanged(int32_t id, double value)
{
    switch (id) {
    case kMusicSlider:
        gAppBase->SetMusicLevel(value);
        break;
    case kSoundSlider:
        gAppBase->SetEffectsLevel(value);
        // The sample is heard once the thumb is let go, not at every step of a drag.
        if (!mSoundSlider || !mSoundSlider->mDragging)
            GetWidgetHost()->PlayUiSound(kSampleSound);
        break;
    case kAmbientSlider:
        // The level is stored on the game app only when one exists, but ApplyAmbientVolume runs
        // either way.
        if (gGameApp)
            gGameApp->mAmbientVolume = value;
        ApplyAmbientVolume();
        break;
    default:
        break;
    }
}

// The panel gets the backdrop in its constructor; the backdrop's close callback is then bound to
// Options::Close before both are placed on the board.
Options* OpenOptionsScreen(Widget* board, const GuiLayout* sharedLayout, int32_t priority)
{
    auto* backdrop = new DarkBack();
    auto* options = new Options(sharedLayout, backdrop);
    backdrop->mCloseCallback = Delegate<void()>(options, &Options::Close);
    AddPopupToBoard(board, backdrop, options, priority);
    return options;
}

} // namespace Pavo
