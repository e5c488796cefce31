// What the widget library needs of the application that owns it: the cursor kind with the
// application of the cursor image, the application's widget manager (for nodes drawn or updated
// without one), interface sounds, one pass of the loop (for waits inside a handler), dialogs by
// id, the deferred deletion, the custom-cursor setting and the custom cursor handle (a hosted
// control's own cursor), the clipboard's text, and the main window with its size and the Tablet PC
// flag (for the system caret of text fields). The application object implements this
// and installs it with SetWidgetHost; DefaultWidgetHost is the working stand-in used before one
// exists (tools, tests).
#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace Pavo {

class DialogListener;
class Image;
class Widget;
class WidgetContainer;
class WidgetManager;

// Cursor kinds the application knows.
enum CursorKind : int32_t
{
    CURSOR_DEFAULT = 0,
    CURSOR_LINK = 1,
    CURSOR_DRAGGING = 2,
    CURSOR_TEXT = 3,
};

// Interface sounds the widgets ask for.
enum UiSound : int32_t
{
    UI_SOUND_BUTTON_PRESS = 0,
    UI_SOUND_BUTTON_ENTER = 1,
};

class WidgetHost
{
public:
    virtual ~WidgetHost() = default;

    // Selects the cursor shown by the next ApplyCursorImage.
    virtual void SetCursorKind(int32_t kind) = 0;
    virtual int32_t GetCursorKind() const = 0;
    // Shows the cursor the current kind selects.
    virtual void ApplyCursorImage() = 0;
    // Whether the application shows its own cursor images (the drawn cursor then needs no offset).
    virtual bool GetCustomCursorsEnabled() const = 0;
    // The cursor shown for the custom kind in place of the system one (a hosted control's own
    // cursor); null clears it.
    virtual void SetCustomCursorHandle(HCURSOR cursor) = 0;
    virtual HCURSOR GetCustomCursorHandle() const = 0;

    // The application's widget manager, or null before it exists.
    virtual WidgetManager* GetWidgetManager() = 0;

    // A new blank image of the size that the screen can be drawn into and from (transition
    // snapshots); the caller owns it. This one is a memory image; the application makes a display
    // image.
    virtual Image* CreateBlankImage(int32_t width, int32_t height);

    // An interface sound by number (UiSound); the game plays it through its sound table.
    virtual void PlayUiSound(int32_t sound) = 0;
    // One pass of the application's loop (input, updates, drawing); false when the loop is to end.
    virtual bool RunLoopStep() = 0;
    // Unregisters, removes and queues for deletion the dialog of that id; false when none is open.
    virtual bool CloseDialog(int32_t dialogId) = 0;
    // Queues a widget already taken out of its parent for deletion after the current update step.
    virtual void DeleteWidgetLater(WidgetContainer* widget) = 0;
    // The listener every new dialog reports to until its owner sets another.
    virtual DialogListener* GetDefaultDialogListener() = 0;
    // The clipboard's text in the ANSI code page.
    virtual void PutClipboardText(const std::string& text) = 0;
    virtual std::string GetClipboardText() = 0;
    // The application's main window; null before it exists.
    virtual HWND GetMainWindow() const = 0;
    // The main window's client size.
    virtual int32_t GetWindowWidth() const = 0;
    virtual int32_t GetWindowHeight() const = 0;
    // Whether the system is a Tablet PC: text fields then keep a system caret where the input
    // panel should appear.
    virtual bool IsTabletPC() const = 0;
};

// Records the cursor kind, every apply, every interface sound and every dialog closed; the manager,
// the main window, its size and the Tablet PC flag are whatever was set last. The clipboard is the
// system's, as the application's. Its loop step runs the next scripted input, the manager's update and
// the deferred deletion, and says stop once the script is used up.
class DefaultWidgetHost : public WidgetHost
{
public:
    ~DefaultWidgetHost() override;

    void SetCursorKind(int32_t kind) override { mCursorKind = kind; }
    int32_t GetCursorKind() const override { return mCursorKind; }
    void ApplyCursorImage() override { mAppliedKinds.push_back(mCursorKind); }
    bool GetCustomCursorsEnabled() const override { return mCustomCursors; }
    void SetCustomCursorHandle(HCURSOR cursor) override { mCustomCursor = cursor; }
    HCURSOR GetCustomCursorHandle() const override { return mCustomCursor; }
    WidgetManager* GetWidgetManager() override { return mManager; }
    void PlayUiSound(int32_t sound) override { mUiSounds.push_back(sound); }
    bool RunLoopStep() override;
    // Records the id; the dialog itself is the test's to remove.
    bool CloseDialog(int32_t dialogId) override;
    void DeleteWidgetLater(WidgetContainer* widget) override;
    DialogListener* GetDefaultDialogListener() override { return mDialogListener; }
    void PutClipboardText(const std::string& text) override;
    std::string GetClipboardText() override;
    HWND GetMainWindow() const override { return mMainWindow; }
    int32_t GetWindowWidth() const override { return mWindowWidth; }
    int32_t GetWindowHeight() const override { return mWindowHeight; }
    bool IsTabletPC() const override { return mTabletPC; }

    // Deletes the queued widgets that nothing holds.
    void SweepDeferredDeletes();

    void SetWidgetManager(WidgetManager* manager) { mManager = manager; }
    void SetCustomCursorsEnabled(bool enabled) { mCustomCursors = enabled; }
    void SetDefaultDialogListener(DialogListener* listener) { mDialogListener = listener; }
    void SetMainWindow(HWND window) { mMainWindow = window; }
    void SetWindowSize(int32_t width, int32_t height)
    {
        mWindowWidth = width;
        mWindowHeight = height;
    }
    void SetTabletPC(bool tablet) { mTabletPC = tablet; }
    // Each loop step runs the first of these and drops it.
    void ScriptLoopSteps(std::vector<std::function<void()>> steps);
    // The kind in force at each ApplyCursorImage, oldest first.
    const std::vector<int32_t>& GetAppliedKinds() const { return mAppliedKinds; }
    void ClearAppliedKinds() { mAppliedKinds.clear(); }
    const std::vector<int32_t>& GetUiSounds() const { return mUiSounds; }
    const std::vector<int32_t>& GetClosedDialogs() const { return mClosedDialogs; }
    int32_t GetLoopSteps() const { return mLoopSteps; }
    const std::vector<WidgetContainer*>& GetDeferredDeletes() const { return mDeferredDeletes; }

private:
    int32_t mCursorKind = CURSOR_DEFAULT;
    bool mCustomCursors = true;
    HCURSOR mCustomCursor = nullptr;
    std::vector<int32_t> mAppliedKinds;
    std::vector<int32_t> mUiSounds;
    std::vector<int32_t> mClosedDialogs;
    std::deque<std::function<void()>> mScript;
    int32_t mLoopSteps = 0;
    std::vector<WidgetContainer*> mDeferredDeletes;
    DialogListener* mDialogListener = nullptr;
    WidgetManager* mManager = nullptr;
    HWND mMainWindow = nullptr;
    int32_t mWindowWidth = 0;
    int32_t mWindowHeight = 0;
    bool mTabletPC = false;
};

// The installed host, else a process-wide DefaultWidgetHost.
WidgetHost* GetWidgetHost();
// Installs the application's host (null goes back to the default).
void SetWidgetHost(WidgetHost* host);

// Takes the widget out of its parent (when it has one) and hands it to the host's deferred deletion.
void RemoveFromParentAndDelete(Widget* widget);

} // namespace Pavo
