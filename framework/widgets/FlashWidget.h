// Plays a Flash movie inside the widget tree.  The control is hosted windowless and transparent:
// it paints into an opaque off-screen image, only inside the rectangle it reported dirty, and the
// widget draws that image like any other.  The mouse goes to the control as window messages, the
// control's cursor is adopted, the movie pauses while the application is inactive, and the end of
// the movie and its commands go to the listener.
#pragma once

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/Widget.h"
#include "platform/flash/Ole.h"

#include <cstdint>
#include <string>

namespace Pavo {

class ControlSite;
class DDImage;
class FlashListener;
class FlashSink;
class Graphics;
class Image;

class FlashWidget : public Widget
{
public:
    // 0 not playing (loading or paused), 1 playing, 2 ended.
    int32_t mPlayState = 0;
    int32_t mId = 0;
    FlashListener* mListener = nullptr;
    HMODULE mControlLibrary = nullptr;
    ControlSite* mSite = nullptr;
    FlashSink* mSink = nullptr;
    IShockwaveFlash* mFlash = nullptr;
    IOleObject* mOleObject = nullptr;
    IOleInPlaceObjectWindowless* mWindowless = nullptr;
    DDImage* mOffscreen = nullptr;
    int32_t mPauseCount = 0;
    // Set only together with the hold the update makes while the application is inactive.
    bool mPausedWhileInactive = false;
    Rect mDirtyRect;
    bool mRedrawPending = true;
    int32_t mCustomCursor = 0;
    bool mPauseWhenInactive = true;
    Image* mBackdropImage = nullptr;
    // Zeros: the whole image.
    Rect mBackdropSrc;
    Color mBackdropColor = Color(0, 0, 0, 0);

    explicit FlashWidget(FlashListener* listener);
    ~FlashWidget() override;

    virtual void DrawBackdrop(Graphics& graphics);

    // The path is made absolute against the current directory; false only when starting it fails
    // (or there is no control).
    bool LoadMovie(const std::string& path);
    void SetFlashVariable(const std::string& name, const std::string& value);
    void HoldPlayback();
    void ReleasePlayback();
    void DirtyWhole();
    void RebuildOffscreen();
    void TrackCursor();

    void Update() override;
    void Draw(Graphics& graphics) override;
    void OnSystemColorsChanged() override;
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void OnMouseLeave() override;
    void OnMouseMove(int32_t x, int32_t y) override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void OnMouseButtonUp(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void OnMouseDrag(int32_t x, int32_t y) override;

private:
    // Creates the control and connects the site and the sink; the widget stays inert without one.
    void CreateControl();
    void SendMouseMessage(UINT message, WPARAM wParam, int32_t x, int32_t y);
    bool IsAppActive() const;
    // A control could not be made: "end" is still told once, at the first update.
    bool mEndPending = false;
};

} // namespace Pavo
