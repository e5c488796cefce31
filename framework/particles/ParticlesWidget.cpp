/*
 * A widget that owns one effect, steps it at a fixed rate and dismisses itself when it is
 * finished, and an owner that tracks such widgets for tinting. Widget and owner unlink from each
 * other in their destructors, whichever goes first.
 */
#include "framework/particles/ParticlesWidget.h"

#include "framework/app/DismissWidget.h"
#include "framework/app/PavoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/particles/ParticlesCommon.h"

namespace Pavo {

ParticlesWidgetOwner::~ParticlesWidgetOwner()
{
    // Widgets outliving their owner must not call back into it or read its colour.
    for (ParticlesWidget* widget : mParticleWidgets)
        widget->ClearOwner();
}

ParticlesWidget::ParticlesWidget(ParticlesCommon* effect, ParticlesWidgetOwner* owner)
    : mEffect(effect), mOwner(owner)
{
    if (gAppBase)
        SetBounds(0, 0, gAppBase->mWidth, gAppBase->mHeight);
    mMouseVisible = false;
}

ParticlesWidget::~ParticlesWidget()
{
    // Leaves the owner's set so it never holds a dangling pointer.
    if (mOwner)
        mOwner->ForgetParticlesWidget(this);
    if (mEffect) {
        // Emission is stopped before the effect is deleted.
        mEffect->StopEmitting();
        delete mEffect;
    }
}

void ParticlesWidget::Update()
{
    // A fixed 0.01 s per widget update, whatever the frame time.
    mEffect->Update(0.01f);
    if (mEffect->IsFinished())
        DismissWidgetOnce(this, mDismissed);
}

void ParticlesWidget::Draw(Graphics& g)
{
    g.mColorizeImages = true;
    // Library effects multiply each particle colour by this colour when colorizing is on.
    g.mColor = mOwner ? mOwner->GetAppearColor() : Color::White;
    // Effects are placed in application coordinates wherever the widget sits in the tree.
    g.mTransX = 0;
    g.mTransY = 0;
    mEffect->Draw(&g);
}

} // namespace Pavo
