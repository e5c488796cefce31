// The options panel: volume sliders, the screen-mode button, custom cursors on or off, back.
// A hidden dialog of its own (ScreenModeTester) hears the application's screen-mode changes.
#pragma once

#include "framework/base/Delegate.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/SliderListener.h"
#include "framework/widgets/Widget.h"
#include "src/game/shell/ShellPopup.h"

#include <memory>
#include <string>

namespace Pavo {

class DarkBack;
class GuiLayout;
class ScaleButton;
class ScaleSlider;

// Announced to every open dialog after a screen-mode change; passes the requested flag on.
class ScreenModeTester : public Dialog
{
public:
    static constexpr int32_t kDialogId = 2423;
    Delegate<void(bool)> mModeChanged;

    explicit ScreenModeTester(const Delegate<void(bool)>& modeChanged);
    void Draw(Graphics& graphics) override;
    void OnScreenModeChanged(bool windowed);
};

class Options : public ShellPopup, public SliderListener
{
public:
    static const char* const kFolder; // "data/gui/options/"

    enum : int32_t
    {
        kBackButton = 0,
        kScreenModeButton = 1,
        kMusicSlider = 3,
        kSoundSlider = 4,
        kAmbientSlider = 5,
        kCursorsOnButton = 6,
        kCursorsOffButton = 7,
    };

    ScaleSlider* mSoundSlider = nullptr;
    ScaleSlider* mMusicSlider = nullptr;
    ScaleSlider* mAmbientSlider = nullptr;
    ScaleButton* mBackButton = nullptr;
    ScaleButton* mWindowedButton = nullptr;
    ScaleButton* mFullScreenButton = nullptr;
    ScaleButton* mCursorsOnButton = nullptr;
    ScaleButton* mCursorsOffButton = nullptr;
    Rect mHeadRect, mSoundRect, mMusicRect, mAmbientRect, mCursorRect, mChangeModeRect;
    std::wstring mHeadText, mSoundText, mMusicText, mAmbientText, mCursorText, mChangeModeText;
    bool mModeNotApplied = false;
    // Called when the panel is destroyed.
    Delegate<void()> mCloseCallback;
    // Opened as a dialog of the application for the panel's lifetime; the application owns it.
    ScreenModeTester* mTester = nullptr;

    // sharedLayout: the game controller's options layout (copied), or null to read kFolder.
    Options(const GuiLayout* sharedLayout, DarkBack* backdrop);
    ~Options() override;

    static GuiLayout* LoadDefaultOptionsLayout();

    void AnimateChildren(float t) override;
    void OnScreenModeChanged(bool windowed);

    void Draw(Graphics& graphics) override;
    using ButtonListener::OnButtonReleased;
    void OnButtonReleased(int32_t id) override;
    void OnSliderChanged(int32_t id, double value) override;

private:
    void Build();
    ScaleButton* CreateButton(int32_t id, const std::string& normal, const std::string& hover, const char* key,
                              const Color& color);
    ScaleSlider* CreateSlider(int32_t id, const std::string& track, const std::string& thumb, double value);
};

// Makes a backdrop and the options panel on the board (backdrop first), wired to close each
// other; priority is given to both (the quest board opens it at 30, over its in-game menu).
Options* OpenOptionsScreen(Widget* board, const GuiLayout* sharedLayout, int32_t priority = 0);

} // namespace Pavo
