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

#include <cmath>

namespace Pavo {

namespace {

constexpr int32_t kOverlayWidth = 50;
constexpr int32_t kMargin = 10;
constexpr int ANSI_CHARSET_CODE = 0;

// The overlay's image, made on first use with its font.
MemoryImage* OverlayImage(PavoAppBase& app, MemoryImage*& image, std::unique_ptr<Font>& font)
{
    if (!font)
        font = std::make_unique<SysFont>("Tahoma", 8, ANSI_CHARSET_CODE);
    if (!image) {
        image = app.NewImage();
        image->CreateBlank(kOverlayWidth, font->Height() + 4);
        image->ForceAlphaFlags(false, false);
    }
    return image;
}

void DrawOverlayText(MemoryImage* image, Font* font, const std::string& text)
{
    Graphics graphics(image);
    graphics.mColor = Color::Black;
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
    MemoryImage* image = OverlayImage(*this, o.mDemoImage, o.mDemoFont);
    const DWORD now = GetTickCount();
    const double period = mSpeedFactor > 0.0 ? 1000.0 / mSpeedFactor : 1000.0;
    if (o.mDemoTickValid && static_cast<double>(static_cast<DWORD>(now - o.mLastDemoTick)) < period)
        return;
    o.mLastDemoTick = now;
    o.mDemoTickValid = true;
    const int64_t updatesLeft = std::max<int64_t>(0, static_cast<int64_t>(mDemoTotalUpdates) - mUpdateCount);
    const int64_t seconds = updatesLeft * mFrameTime / 1000;
    DrawOverlayText(image, o.mDemoFont.get(),
                    FormatString("%02d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                                 static_cast<int>(seconds % 60)));
}

void PavoAppBase::PrepareDeveloperOverlays()
{
    if (mOverlays.mOn) {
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
    const int32_t sharedHeight = mOverlays.mImage ? mOverlays.mImage->mHeight : 0;
    if (mOverlays.mOn && mOverlays.mImage) {
        MemoryImage* image = mOverlays.mImage;
        graphics.DrawImageAt(image, width - image->mWidth - kMargin, height - image->mHeight - kMargin);
    }
    if (mPlaying && mOverlays.mDemoImage) {
        MemoryImage* image = mOverlays.mDemoImage;
        graphics.DrawImageAt(image, width - image->mWidth - kMargin, height - image->mHeight - sharedHeight - 15);
    }
}

} // namespace Pavo
