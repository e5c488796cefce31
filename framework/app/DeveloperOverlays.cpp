// The developer overlays: frame rate or mouse position, and the demo time left, each a small
// opaque image drawn in "Tahoma" 8 and blitted into the bottom right of the screen image.
#include "framework/app/PavoAppBase.h"

#include "framework/base/StrUtil.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"
#include "framework/images/DDImage.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Pavo {

namespace {

constexpr int32_t kOverlayWidth = 50;
constexpr int32_t kMargin = 10;
constexpr int ANSI_CHARSET_CODE = 0;

Font* OverlayFont(std::unique_ptr<Font>& font)
{
    // Made on the first call and owned by the caller's unique_ptr; later calls return the same
    // font.
    if (!font)
        font = std::make_unique<SysFont>("Tahoma", 8, ANSI_CHARSET_CODE);
    return font.get();
}

// The overlay's image, made on first use with its font; wider than usual when `widest` (the
// longest text it will show) needs it.
MemoryImage* OverlayImage(PavoAppBase& app, MemoryImage*& image, std::unique_ptr<Font>& font,
                          const std::string& widest = std::string())
{
    Font* f = OverlayFont(font);
    // The size is fixed when the image is first made: the width is the larger of 50 and the text
    // width of `widest` plus 4, and the height is the font height plus 4. A longer `widest` passed
    // later changes nothing.
    if (!image) {
        image = app.NewImage();
        const int32_t width = std::max(kOverlayWidth, f->TextWidth(widest, 1.0f, 1.0f, 0) + 4);
        image->CreateBlank(width, f->Height() + 4);
        image->ForceAlphaFlags(false, false);
    }
    return image;
}

std::string DemoTimeText(int64_t updates, int32_t frameTime)
{
    // Negative update counts clamp to zero. Example: 9000 updates at a 10 ms frame time give 90
    // seconds, shown as "00:01:30". Hours are not wrapped, so past 99 hours that field grows to
    // three digits.
    const int64_t seconds = std::max<int64_t>(0, updates) * frameTime / 1000;
    return FormatString("%02d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                        static_cast<int>(seconds % 60));
}

// Copies the rectangle between the surface and `bytes` (clipped to the surface).
bool CopyCovered(DDImage& screen, DeveloperOverlays::Covered& covered, bool save)
{
    // A failed lock returns false, and the caller then keeps no record of the rectangle.
    if (!screen.LockDrawSurface())
        return false;
    const DDSURFACEDESC& desc = screen.mLockedSurfaceDesc;
    const size_t pixelBytes = desc.ddpfPixelFormat.dwRGBBitCount / 8;
    // The rectangle is clipped to the surface: x -5 with width 50 copies columns 0 to 44. An empty
    // clip gives zero row bytes and copies nothing.
    const int32_t x0 = std::max(0, covered.mX);
    const int32_t y0 = std::max(0, covered.mY);
    const int32_t x1 = std::min(static_cast<int32_t>(desc.dwWidth), covered.mX + covered.mWidth);
    const int32_t y1 = std::min(static_cast<int32_t>(desc.dwHeight), covered.mY + covered.mHeight);
    const size_t rowBytes = x1 > x0 ? static_cast<size_t>(x1 - x0) * pixelBytes : 0;
    // Saving sizes the buffer to the clipped area; restoring expects the buffer that was saved for
    // the same rectangle on the same surface.
    if (save)
        covered.mBytes.resize(rowBytes * static_cast<size_t>(std::max(0, y1 - y0)));
    for (int32_t y = y0; y < y1 && rowBytes > 0; ++y) {
        uint8_t* row = static_cast<uint8_t*>(desc.lpSurface) + static_cast<size_t>(y) * desc.lPitch +
                       static_cast<size_t>(x0) * pixelBytes;
        uint8_t* kept = covered.mBytes.data() + static_cast<size_t>(y - y0) * rowBytes;
        if (save)
            std::memcpy(kept, row, rowBytes);
        else
            std::memcpy(row, kept, rowBytes);
    }
    screen.UnlockDrawSurface();
    // The surface changed under any memory copy of it.
    if (!save)
        screen.DiscardMemoryCopies();
    return true;
}

void DrawOverlayText(MemoryImage* image, Font* font, const std::string& text)
{
    Graphics graphics(image);
    graphics.mColor = Color::Black;
    // The whole image is filled black, then the text is drawn in white 2 pixels in, with its
    // baseline at the font's ascent so the tallest glyphs reach the top edge.
    graphics.FillRectangle(0, 0, image->mWidth, image->mHeight);
    graphics.mFont = font;
    graphics.mColor = Color::White;
    graphics.DrawText(StringToWString(text), 2, font->Ascent());
    ++image->mChangeCount;
}

} // namespace

DeveloperOverlays::DeveloperOverlays() = default;

DeveloperOverlays::~DeveloperOverlays()
{
    Release();
}

void DeveloperOverlays::Release()
{
    // Nulling the pointers means a second Release, such as the destructor's after an explicit
    // call, deletes nothing.
    delete mImage;
    mImage = nullptr;
    delete mDemoImage;
    mDemoImage = nullptr;
}

void PavoAppBase::DrawFrameRateOverlay()
{
    DeveloperOverlays& o = mOverlays;
    MemoryImage* image = OverlayImage(*this, o.mImage, o.mFont);
    ++o.mFrames;
    LARGE_INTEGER now;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    const double elapsedMs = frequency.QuadPart > 0
                                 ? static_cast<double>(now.QuadPart - o.mMeasureStart) * 1000.0 /
                                       static_cast<double>(frequency.QuadPart)
                                 : 0.0;
    // The text is redrawn only when a window of at least one second closes or a reset is pending;
    // between those the image keeps its old text. Example: 59 frames over 1005 ms give round(58.7)
    // = 59. With no counter frequency the elapsed time stays 0, so only a reset redraws.
    if (elapsedMs >= 1000.0 || o.mResetRequested) {
        o.mRate = o.mResetRequested ? 0 : static_cast<int32_t>(std::lround(o.mFrames * 1000.0 / elapsedMs));
        o.mResetRequested = false;
        o.mFrames = 0;
        o.mMeasureStart = now.QuadPart;
        DrawOverlayText(image, o.mFont.get(), FormatString("FPS: %d", o.mRate));
    }
}

void PavoAppBase::DrawMousePositionOverlay(int32_t x, int32_t y)
{
    MemoryImage* image = OverlayImage(*this, mOverlays.mImage, mOverlays.mFont);
    DrawOverlayText(image, mOverlays.mFont.get(), FormatString("%d,%d", x, y));
}

void PavoAppBase::DrawDemoTimeOverlay()
{
    DeveloperOverlays& o = mOverlays;
    // Wide enough for the longest time it shows, so no digit is cut off.
    MemoryImage* image = OverlayImage(*this, o.mDemoImage, o.mDemoFont, DemoTimeText(mDemoTotalUpdates, mFrameTime));
    const DWORD now = GetTickCount();
    // The demo time refreshes at most once per period of tick time, 1000 ms divided by the speed
    // factor: 4000 ms at a factor of 0.25. The unsigned difference stays right across a tick-count
    // wrap.
    const double period = mSpeedFactor > 0.0 ? 1000.0 / mSpeedFactor : 1000.0;
    if (o.mDemoTickValid && static_cast<double>(static_cast<DWORD>(now - o.mLastDemoTick)) < period)
        return;
    o.mLastDemoTick = now;
    o.mDemoTickValid = true;
    // Time left is total updates minus updates done, widened to 64 bits before the subtraction;
    // past the end it clamps to 00:00:00.
    DrawOverlayText(image, o.mDemoFont.get(),
                    DemoTimeText(static_cast<int64_t>(mDemoTotalUpdates) - mUpdateCount, mFrameTime));
}

void PavoAppBase::PrepareDeveloperOverlays()
{
    if (mOverlays.mOn) {
        // Mode 1 needs the widget manager for the mouse position; without it nothing is drawn.
        if (mOverlays.mMode == 0)
            DrawFrameRateOverlay();
        else if (mWidgetManager)
            DrawMousePositionOverlay(mWidgetManager->mMouseX, mWidgetManager->mMouseY);
    }
    if (mPlaying)
        DrawDemoTimeOverlay();
}

void PavoAppBase::BlitDeveloperOverlays()
{
    Image* screen = mWidgetManager ? mWidgetManager->mScreenImage : nullptr;
    if (!screen)
        return;
    Graphics graphics(screen);
    const int32_t width = screen->mWidth;
    const int32_t height = screen->mHeight;
    // Once the shared image exists, the demo image is placed above its height even while the
    // shared overlay is off.
    const int32_t sharedHeight = mOverlays.mImage ? mOverlays.mImage->mHeight : 0;
    auto* surfaceScreen = dynamic_cast<DDImage*>(screen);
    auto blit = [&](MemoryImage* image, int32_t x, int32_t y) {
        // The bytes under each overlay are saved only on surface-backed screens; they are what
        // RestoreUnderDeveloperOverlays writes back.
        if (surfaceScreen) {
            DeveloperOverlays::Covered covered;
            covered.mX = x;
            covered.mY = y;
            covered.mWidth = image->mWidth;
            covered.mHeight = image->mHeight;
            if (CopyCovered(*surfaceScreen, covered, true))
                mOverlays.mCovered.push_back(std::move(covered));
        }
        graphics.DrawImageAt(image, x, y);
    };
    if (mOverlays.mOn && mOverlays.mImage) {
        MemoryImage* image = mOverlays.mImage;
        // Bottom right with a 10-pixel margin: a 50 x 17 image on an 800 x 600 screen lands at
        // (740, 573).
        blit(image, width - image->mWidth - kMargin, height - image->mHeight - kMargin);
    }
    if (mPlaying && mOverlays.mDemoImage) {
        MemoryImage* image = mOverlays.mDemoImage;
        // With both images 17 high on a 600-high screen, the demo time goes at y 551, just above
        // the other overlay at 573.
        blit(image, width - image->mWidth - kMargin, height - image->mHeight - sharedHeight - 15);
    }
}

void PavoAppBase::RestoreUnderDeveloperOverlays()
{
    auto* screen = mWidgetManager ? dynamic_cast<DDImage*>(mWidgetManager->mScreenImage) : nullptr;
    // Last saved first: overlapping overlays give back the oldest bytes.
    for (auto it = mOverlays.mCovered.rbegin(); screen && it != mOverlays.mCovered.rend(); ++it)
        CopyCovered(*screen, *it, false);
    // The list is cleared even when the screen is not a surface, so stale rectangles are never
    // written back later.
    mOverlays.mCovered.clear();
}

} // namespace Pavo
