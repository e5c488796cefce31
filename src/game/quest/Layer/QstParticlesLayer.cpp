/*
 * Shows a particle effect that each layer owns for itself, so clones never share one. Restart
 * builds the effect at the layer's position; Update drags it to the current position before
 * stepping it and the fade. Draw tints it with the description's colour inside a saved graphics
 * state.
 */
#include "src/game/quest/Layer/QstParticlesLayer.h"

#include "src/game/quest/Layer/QstParticlesLayerData.h"

#include "framework/graphics/Graphics.h"
#include "framework/particles/ParticlesCommon.h"

namespace Pavo {

QstParticlesLayer::QstParticlesLayer(QstParticlesLayerData* data) : QstLayer(data), mDesc(data) {}

QstParticlesLayer::~QstParticlesLayer()
{
    delete mEffect;
}

QstLayer* QstParticlesLayer::Clone()
{
    QstParticlesLayer* copy = new QstParticlesLayer(mDesc);
    copy->MarkAsClone();
    // The constructor makes no effect, so a clone gets its own here; without one, Update and Draw
    // do nothing.
    copy->Restart();
    return copy;
}

void QstParticlesLayer::Restart()
{
    // A restart deletes and replaces any earlier effect.
    delete mEffect;
    mEffect = CreateParticleEffect(mDesc->mEffectName);
    mEffect->StartAt(Vector2F(mX, mY));
    mEffect->SetLooping(true);
    mEffect->Rewind(mDesc->mStartTime);
}

void QstParticlesLayer::Update(float dt)
{
    if (mEffect) {
        // Follows the layer's position each frame before stepping the effect.
        mEffect->MoveTo(Vector2F(mX, mY), true);
        mEffect->Update(dt);
    }
    QstLayer::Update(dt);
}

void QstParticlesLayer::Draw(Graphics* g, const DrawTransform&, SceneDistortion*)
{
    if (!mEffect)
        return;
    // Saving and restoring the state keeps the tint and colorize flag from reaching later draws.
    g->SaveState();
    g->mColor = Color::Modulate(g->mColor, mDesc->mColor);
    g->mColorizeImages = true;
    mEffect->Draw(g);
    g->RestoreState();
}

bool QstParticlesLayer::AcceptsPoint(int32_t, int32_t)
{
    return false;
}

void QstParticlesLayer::BuildProperties(LayerPropertySink&, const std::wstring&) {}

} // namespace Pavo
