/*
 * Shows the loading screen: the constructor loads its own layout and notes where the lamp row
 * starts, Update watches the loading thread's count and the elapsed time, and Draw paints the
 * layout with as many lamps as that count earns. Only Update hands the board over, and only after
 * mLoadDone is set and more than mMinimumTime seconds have passed since construction; mHandedOver
 * keeps that to a single FinishLoading call.
 */
#include "src/game/shell/LoadingScreen.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"
#include "src/GameApp.h"
#include "src/game/ground/BoardFrameTimer.h"
#include "src/game/ground/GuiLayout.h"

namespace Pavo {

LoadingScreen::LoadingScreen()
{
    mCounterFrequency = ReadPerformanceFrequency();
    mStartCount = ReadPerformanceCounter();
    mLayout = new GuiLayout("data/gui/loading/", true);
    // The lamp layer stays hidden so the layout's own Draw never paints it; Draw repeats its image
    // along the line instead.
    mLampLayer = mLayout->FindLayer("lamp");
    if (mLampLayer)
        mLampLayer->mVisible = false;
    if (GuiLayer* line = mLayout->FindLayer("line")) {
        mLineX = line->mX;
        mLineY = line->mY;
        if (line->mImage) {
            mLineWidth = line->mImage->mWidth;
            mLineHeight = line->mImage->mHeight;
        }
    }
}

LoadingScreen::~LoadingScreen()
{
    GuiLayout::Delete(mLayout);
}

int32_t LoadingScreen::LampsFor(int32_t loaded, int32_t total)
{
    if (loaded == 0 || total <= 0)
        return 0;
    // Example: 20 of 40 loaded gives 0.5 × 37 = 18.5, truncated to 18 lamps.
    const float fraction = static_cast<float>(loaded) / static_cast<float>(total);
    return static_cast<int32_t>(fraction * static_cast<float>(kLampCount));
}

void LoadingScreen::Update()
{
    Widget::Update();
    // The loading thread only counts; the redraw it asks for is made here, on the main thread.
    if (gGameApp) {
        const int32_t loaded = gGameApp->mLoadingCount;
        if (loaded != mShownCount) {
            mShownCount = loaded;
            Invalidate();
        }
    }
    if (mHandedOver || !mLoadDone)
        return;
    // Seconds since construction: counter ticks divided by ticks per second.
    const double elapsed =
        static_cast<double>(ReadPerformanceCounter() - mStartCount) / static_cast<double>(mCounterFrequency);
    if (elapsed > mMinimumTime) {
        mHandedOver = true;
        if (gGameApp)
            gGameApp->FinishLoading();
    }
}

void LoadingScreen::Draw(Graphics& graphics)
{
    mLayout->Draw(graphics);
    if (!gGameApp || !mLampLayer || !mLampLayer->mImage)
        return;
    Image* lamp = mLampLayer->mImage;
    const int32_t lamps = LampsFor(gGameApp->mLoadingCount, gGameApp->mLoadingTotal);
    // The lamps sit side by side from the line layer's position, each one lamp image width further
    // right.
    for (int32_t k = 0; k < lamps; ++k)
        graphics.DrawImageAt(lamp, mLineX + k * lamp->mWidth, mLineY);
}

} // namespace Pavo
