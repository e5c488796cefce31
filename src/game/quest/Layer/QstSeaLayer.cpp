/*
 * Draws an image layer through a swaying copy of its transform: a small turn about the screen's
 * centre and a vertical bob. Both follow the shared wave clock. The screen size comes from the
 * application's logical size, or 1024×768 when there is no application.
 */
#include "src/game/quest/Layer/QstSeaLayer.h"

#include "framework/app/PavoAppBase.h"
#include "framework/graphics/DrawTransform.h"

#include <cmath>
#include <numbers>

namespace Pavo {

float SeaWaveClock = 0;

QstSeaLayer::QstSeaLayer(QstImageLayerData* data) : QstImageLayer(data) {}

QstLayer* QstSeaLayer::Clone()
{
    QstSeaLayer* copy = new QstSeaLayer(mDesc);
    copy->MarkAsClone();
    return copy;
}

DrawTransform QstSeaLayer::WaveTransform(const DrawTransform& transform, float clock, float screenWidth,
                                         float screenHeight)
{
    constexpr float pi = std::numbers::pi_v<float>;
    DrawTransform wave = transform;
    // Moving by minus half the screen, turning, then moving back makes the turn pivot on the
    // screen's centre.
    wave.Translate(-screenWidth / 2, -screenHeight / 2);
    const float degrees = 0.15707964f * std::sin(clock * 0.15f * pi);
    wave.Rotate(degrees * pi / 180.0f);
    wave.Translate(screenWidth / 2, screenHeight / 2);
    // At clock 0 there is no bob; at clock 5/3 s, sin(0.5π) is 1 and the offset reaches 7 px.
    wave.Translate(0, 7.0f * std::sin(clock * 0.3f * pi));
    return wave;
}

void QstSeaLayer::Draw(Graphics* g, const DrawTransform& transform, SceneDistortion* distortion)
{
    // Falls back to 1024×768 when there is no application.
    const float width = gAppBase ? static_cast<float>(gAppBase->GetLogicalWidth()) : 1024.0f;
    const float height = gAppBase ? static_cast<float>(gAppBase->GetLogicalHeight()) : 768.0f;
    QstImageLayer::Draw(g, WaveTransform(transform, SeaWaveClock, width, height), distortion);
}

} // namespace Pavo
