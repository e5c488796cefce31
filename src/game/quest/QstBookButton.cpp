/*
 * Drives the diary button's pulse. Update eases mGlow towards the new-note flag, advances the
 * phase only at full glow and resets it at none, and derives the button scale from both. A
 * particle effect started by SetNewRecordFlag is stepped each update and drawn clipped to the
 * button's normal image until it finishes, then released.
 */
#include "src/game/quest/QstBookButton.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Vector2F.h"
#include "framework/images/Image.h"
#include "framework/particles/ParticlesCommon.h"
#include "framework/widgets/StepTowards.h"

#include <cmath>

namespace Pavo {

namespace {

constexpr float kGlowStep = 0.05f;
constexpr float kPhaseStep = 0.02f;
constexpr float kEffectStep = 0.01f;
const char* const kEffectName = "notebook";

} // namespace

QstBookButton::QstBookButton(ButtonListener* listener) : ScaleButton(kId, listener)
{
    mScale = kRestScale;
}

QstBookButton::~QstBookButton() = default;

void QstBookButton::SetNewRecordFlag(bool on, bool immediately)
{
    mNewRecord = on;
    if (immediately) {
        mScale = on ? 1.0f : kRestScale;
        return;
    }
    if (on && !mEffect) {
        mEffect.reset(CreateParticleEffect(kEffectName));
        mEffect->StartAt(Vector2F(static_cast<float>(mWidth) * 0.5f, static_cast<float>(mHeight) * 0.5f));
    }
}

void QstBookButton::Update()
{
    ScaleButton::Update();
    const float before = mScale;
    StepTowards(mGlow, kGlowStep, mNewRecord ? 1.0f : 0.0f);
    if (mGlow == 1.0f)
        mPhase += kPhaseStep;
    else if (mGlow == 0.0f)
        mPhase = 0.0f;
    // Between 0.9 and 1.0 once every 100 updates at full glow.
    mScale = kRestScale + mGlow * (0.2f + 0.1f * (0.5f - 0.5f * std::cos(PI_F * mPhase)));
    if (mScale != before)
        Invalidate();
    if (mEffect) {
        mEffect->Update(kEffectStep);
        // A finished effect is released, so a later new note can start a fresh one.
        if (mEffect->IsFinished())
            mEffect.reset();
        Invalidate();
    }
}

void QstBookButton::Draw(Graphics& graphics)
{
    ScaleButton::Draw(graphics);
    if (!mEffect)
        return;
    graphics.SaveState();
    Rect area(0, 0, mWidth, mHeight);
    if (mNormalImage)
        area = Rect(mNormalOffset.mX, mNormalOffset.mY, mNormalImage->mWidth, mNormalImage->mHeight);
    // Particles outside the normal image are clipped away; without that image the whole button
    // area is used.
    graphics.IntersectClip(area);
    mEffect->Draw(&graphics);
    graphics.RestoreState();
}

} // namespace Pavo
