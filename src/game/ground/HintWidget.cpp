/*
 * Draws the hint compass from layout layers and turns presses into hint requests against a
 * HintCharge it does not own. The constructor gathers the images and binds the charge's full
 * callback to StartReadyEffect. Tick, which the owner must call, advances the charge, the hover
 * highlight and any particle effect. Draw layers the images using the charge's fraction, flash,
 * glow and dial phases.
 */
#include "src/game/ground/HintWidget.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/log/ProcessLog.h"
#include "framework/particles/ParticlesCommon.h"
#include "framework/particles/StartReadyEffect.h"
#include "framework/widgets/StepTowards.h"
#include "src/Lang.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/HintCharge.h"
#include "src/game/ground/HudLayers.h"

#include <cmath>

namespace Pavo {

namespace {

constexpr float kHighlightSpeed = 5.0f;
constexpr int32_t kHitAlpha = 10;

// Additive, colourised in white at the given strength (0..1).
void DrawAdditive(Graphics& graphics, Image* image, float strength)
{
    if (!image)
        return;
    graphics.SaveState();
    graphics.mDrawMode = 1;
    graphics.mColorizeImages = true;
    graphics.mColor = Color::WithAlpha(Color::White, strength);
    graphics.DrawImageAt(image, 0, 0);
    graphics.RestoreState();
}

// Centred in the back rectangle, turned about its own centre.
void DrawRotatedCentred(Graphics& graphics, Image* image, const Image* back, float angle)
{
    if (!image || !back)
        return;
    // Example: a 60-pixel image on a 100-pixel back sits at x 20 and turns about (30, 30).
    const float w = static_cast<float>(image->GetWidth());
    const float h = static_cast<float>(image->GetHeight());
    const float x = (static_cast<float>(back->GetWidth()) - w) / 2.0f;
    const float y = (static_cast<float>(back->GetHeight()) - h) / 2.0f;
    graphics.DrawImageRotatedAbout(image, x, y, w / 2.0f, h / 2.0f, nullptr, angle);
}

// Offset of a layer from the back layer's corner, so it can be drawn in the widget's own
// coordinates; (0, 0) when either layer is missing.
Point RelativeTo(const GuiLayer* layer, const GuiLayer* back)
{
    if (!layer || !back)
        return Point();
    return Point(layer->mX - back->mX, layer->mY - back->mY);
}

} // namespace

HintWidget::HintWidget(HintCharge* charge, const Delegate<bool()>& hintCallback,
                       const Delegate<void(const std::wstring& text, float seconds)>& toolTipCallback,
                       GuiLayout* layout, const std::string& effectName)
    : mCharge(charge), mHintCallback(hintCallback), mToolTipCallback(toolTipCallback), mEffectName(effectName)
{
    const GuiLayer* backLayer = layout ? layout->FindLayer("compass/back") : nullptr;
    if (!backLayer)
        PLOG_ERROR("Layout \"%s\": no layer \"compass/back\"", layout ? layout->mFolder.c_str() : "");
    // The back, dot and glass layers are only looked up, so the layout keeps them visible; the
    // other images come from TakeLayerImage, which hides their layers.
    mBack = backLayer ? backLayer->mImage : nullptr;
    mBack2 = TakeLayerImage(layout, "compass/back2");
    mInnerCircle = TakeLayerImage(layout, "compass/innercircle");
    mOuterCircle = TakeLayerImage(layout, "compass/outercircle");
    mArrow = TakeLayerImage(layout, "compass/arrow");
    const GuiLayer* dot = layout ? layout->FindLayer("compass/dot") : nullptr;
    const GuiLayer* glass = layout ? layout->FindLayer("compass/_glass") : nullptr;
    mDot = dot ? dot->mImage : nullptr;
    mGlass = glass ? glass->mImage : nullptr;
    mDotPos = RelativeTo(dot, backLayer);
    mGlassPos = RelativeTo(glass, backLayer);
    if (backLayer)
        SetBounds(backLayer->mX, backLayer->mY, mBack ? mBack->GetWidth() : 0, mBack ? mBack->GetHeight() : 0);
    if (mCharge)
        mCharge->mChargedCallback.Bind(this, &HintWidget::StartReadyEffect);
}

HintWidget::~HintWidget()
{
    // The charge outlives the compass; a newer compass may have bound it meanwhile.
    if (mCharge && mCharge->mChargedCallback == Delegate<void()>(this, &HintWidget::StartReadyEffect))
        mCharge->mChargedCallback.Clear();
    delete mEffect;
}

void HintWidget::Tick(float dt)
{
    if (mCharge) {
        mCharge->Update(dt, !mIsOver);
        // The highlight reaches 1 in 0.2 seconds at speed 5, and rises only on a full charge under
        // the mouse.
        StepTowards(mHoverHighlight, kHighlightSpeed * dt, mIsOver && mCharge->IsFull() ? 1.0f : 0.0f);
    }
    if (mEffect) {
        mEffect->Update(dt);
        // Deleting the finished effect leaves mEffect null again for the next ready effect.
        if (mEffect->IsFinished()) {
            delete mEffect;
            mEffect = nullptr;
        }
    }
}

void HintWidget::StartReadyEffect()
{
    // Qualified so the call reaches the namespace-level function and not this member of the same
    // name; it is passed mEffect, the effect name and the back image.
    Pavo::StartReadyEffect(mEffect, mEffectName, mBack);
}

void HintWidget::Draw(Graphics& graphics)
{
    if (mBack)
        graphics.DrawImageAt(mBack, 0, 0);
    if (mBack2)
        graphics.DrawImageAt(mBack2, 0, 0);
    if (mBack && mCharge) {
        const Rect whole(0, 0, mBack->GetWidth(), mBack->GetHeight());
        // The sector end shrinks as the charge fills: fraction 0.25 gives 1.5π and a full charge
        // gives 0.
        const double end = 2.0 * M_PI * (1.0 - static_cast<double>(mCharge->GetFraction()));
        graphics.DrawImageSector(mBack, 0.0, end, 0.0, whole, whole);
    }
    if (mCharge && mCharge->mFlash != 0.0f)
        DrawAdditive(graphics, mBack2, mCharge->mFlash);
    // Hovering adds at most half-strength white, half of what a fresh flash gives.
    if (mHoverHighlight != 0.0f)
        DrawAdditive(graphics, mBack2, mHoverHighlight * 0.5f);
    if (mCharge) {
        DrawRotatedCentred(graphics, mOuterCircle, mBack, mCharge->mOuter.mPhase);
        DrawRotatedCentred(graphics, mInnerCircle, mBack, mCharge->mInner.mPhase);
        DrawRotatedCentred(graphics, mArrow, mBack, mCharge->mHand.mPhase);
    }
    if (mDot)
        graphics.DrawImageAt(mDot, mDotPos.mX, mDotPos.mY);
    if (mGlass)
        graphics.DrawImageAt(mGlass, mGlassPos.mX, mGlassPos.mY);
    if (mCharge && mCharge->mReadyGlow != 0.0f) {
        // A two-second pulse.
        const float pulse = 0.5f - 0.5f * std::cos(mCharge->mGlowTime * PI_F);
        // At glow time 0 the pulse is 0, at 1 second it peaks (strength 0.3 at full glow), at 2 it
        // is 0 again; the glow time restarts whenever the glow has faded out.
        DrawAdditive(graphics, mBack2, pulse * mCharge->mReadyGlow);
    }
}

void HintWidget::DrawAfterChildren(Graphics& graphics)
{
    if (!mEffect)
        return;
    graphics.SaveState();
    // The effect flies beyond the compass: only the screen bounds it.
    graphics.mClipRect = Rect(0, 0, graphics.mDestImage->mWidth, graphics.mDestImage->mHeight);
    mEffect->Draw(&graphics);
    graphics.RestoreState();
}

void HintWidget::OnMouseEnter()
{
    // Entering sends the localised tooltip text and leaving sends an empty string, both with a
    // time of -1.
    if (mToolTipCallback.IsBound())
        mToolTipCallback((*Lang::Instance())("Interface", "HintToolTip"), -1.0f);
}

void HintWidget::OnMouseLeave()
{
    if (mToolTipCallback.IsBound())
        mToolTipCallback(std::wstring(), -1.0f);
}

void HintWidget::OnMouseButtonDown(int32_t, int32_t, int32_t, int32_t)
{
    if (!mCharge || !mCharge->IsFull())
        return;
    // With no hint callback bound, the hint counts as shown, so the charge is still used.
    const bool shown = mHintCallback.IsBound() ? mHintCallback() : true;
    if (shown)
        mCharge->Use();
}

bool HintWidget::HitTest(int32_t x, int32_t y)
{
    if (!mBack || x < 0 || y < 0 || x >= mBack->GetWidth() || y >= mBack->GetHeight())
        return false;
    // Only a MemoryImage can be sampled: the pixel's top byte is compared with kHitAlpha. Any
    // other image kind hits anywhere in its rectangle.
    if (auto* pixels = dynamic_cast<MemoryImage*>(mBack))
        return static_cast<int32_t>(pixels->GetPixelAt(x, y) >> 24) > kHitAlpha;
    return true;
}

} // namespace Pavo
