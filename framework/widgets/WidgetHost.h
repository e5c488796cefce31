// What the widget library needs of the application that owns it: the cursor kind with the
// application of the cursor image, and the application's widget manager (for nodes drawn or
// updated without one). The application object implements this and installs it with SetWidgetHost;
// DefaultWidgetHost is the working stand-in used before one exists (tools, tests).
#pragma once

#include <cstdint>
#include <vector>

namespace Pavo {

class Image;
class WidgetManager;

// Cursor kinds the application knows.
enum CursorKind : int32_t
{
    CURSOR_DEFAULT = 0,
    CURSOR_LINK = 1,
    CURSOR_DRAGGING = 2,
    CURSOR_TEXT = 3,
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

    // The application's widget manager, or null before it exists.
    virtual WidgetManager* GetWidgetManager() = 0;

    // A new blank image of the size that the screen can be drawn into and from (transition
    // snapshots); the caller owns it. This one is a memory image; the application makes a display
    // image.
    virtual Image* CreateBlankImage(int32_t width, int32_t height);
};

// Records the cursor kind and every apply; the manager is whatever was set last.
class DefaultWidgetHost : public WidgetHost
{
public:
    void SetCursorKind(int32_t kind) override { mCursorKind = kind; }
    int32_t GetCursorKind() const override { return mCursorKind; }
    void ApplyCursorImage() override { mAppliedKinds.push_back(mCursorKind); }
    WidgetManager* GetWidgetManager() override { return mManager; }

    void SetWidgetManager(WidgetManager* manager) { mManager = manager; }
    // The kind in force at each ApplyCursorImage, oldest first.
    const std::vector<int32_t>& GetAppliedKinds() const { return mAppliedKinds; }
    void ClearAppliedKinds() { mAppliedKinds.clear(); }

private:
    int32_t mCursorKind = CURSOR_DEFAULT;
    std::vector<int32_t> mAppliedKinds;
    WidgetManager* mManager = nullptr;
};

// The installed host, else a process-wide DefaultWidgetHost.
WidgetHost* GetWidgetHost();
// Installs the application's host (null goes back to the default).
void SetWidgetHost(WidgetHost* host);

} // namespace Pavo
