/*
 * Sizes itself to the manager's screen when there is one. Each update steps its shown fraction
 * towards the target. It draws the backdrop image tinted with an alpha that follows the fraction.
 * Fading out to zero with mRemoveWhenHidden set removes and deletes it. A click after the fade
 * settles calls the close callback.
 */
#include "framework/widgets/DarkBack.h"

#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/StepTowards.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>

namespace Pavo {

DarkBack::DarkBack(const Delegate<void()>& closeCallback) : mCloseCallback(closeCallback)
{
    if (WidgetManager* manager = GetWidgetHost()->GetWidgetManager()) {
        mWidth = manager->mWidth;
        mHeight = manager->mHeight;
    }
}

void DarkBack::Update()
{
    Widget::Update();
    // The fraction moves by up to 0.03 per update; the returned flag says whether it has reached
    // the target.
    const bool arrived = StepTowards(mShownFraction, 0.03f, mTargetFraction);
    if (arrived && mTargetFraction == 0 && mRemoveWhenHidden)
        RemoveFromParentAndDelete(this);
}

void DarkBack::Draw(Graphics& graphics)
{
    // Never fully black: at most half the backdrop image's own darkness.
    const int32_t alpha = std::clamp(static_cast<int32_t>(mShownFraction * 0.5f * 255.0f), 0, 255);
    // Colorizing lets the colour's alpha scale the image: at fraction 1 the alpha is 127 (0.5 *
    // 255 truncated).
    graphics.mColorizeImages = true;
    graphics.mColor = Color(255, 255, 255, alpha);
    if (IMAGE_DARK_BACK)
        graphics.DrawImageAt(IMAGE_DARK_BACK, 0, 0);
}

void DarkBack::OnMouseButtonDown(int32_t, int32_t, int32_t, int32_t)
{
    // Clicks while it still fades do nothing; the callback fires once.
    if (mShownFraction != mTargetFraction)
        return;
    // Copied and cleared before the call, so a callback that closes or re-enters the backdrop
    // finds it empty and cannot fire twice.
    const Delegate<void()> callback = mCloseCallback;
    mCloseCallback.Clear();
    callback();
}

} // namespace Pavo
