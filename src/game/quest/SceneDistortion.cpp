/*
 * Computes the wave offset of one point: a sine on x and a cosine on y, each over cells of the
 * screen divided by the grid, with a phase that advances with time.
 */
#include "src/game/quest/SceneDistortion.h"

#include "framework/app/PavoAppBase.h"

#include <cmath>

namespace Pavo {

// Falls back to 1024×768 when there is no application.
SceneDistortion::SceneDistortion()
    : SceneDistortion(gAppBase ? gAppBase->GetLogicalWidth() : 1024, gAppBase ? gAppBase->GetLogicalHeight() : 768)
{
}

SceneDistortion::SceneDistortion(int32_t width, int32_t height) : mWidth(width), mHeight(height) {}

Vector2F SceneDistortion::Displace(float x, float y, float strength, float timeOffset) const
{
    // For example, speed 2, time 4 and offset 1 give (2 + 4) / 2 = 3.
    const float phase = (mSpeed * timeOffset + mTime) / mSpeed;
    // A screen narrower than the grid still gets cells at least one pixel wide.
    const int32_t cellWidth = mColumns > 0 && mWidth / mColumns != 0 ? mWidth / mColumns : 1;
    const int32_t cellHeight = mRows > 0 && mHeight / mRows != 0 ? mHeight / mRows : 1;
    // Only points exactly on the screen's border get no swing.
    const float ax = (x == 0 || x == static_cast<float>(mWidth)) ? 0.0f : mAmplitude;
    const float ay = (y == 0 || y == static_cast<float>(mHeight)) ? 0.0f : mAmplitude;
    Vector2F out;
    out.mX = x + std::sin(x / static_cast<float>(cellWidth) + phase) * ax * strength;
    out.mY = y + std::cos(y / static_cast<float>(cellHeight) + phase) * ay * strength;
    return out;
}

} // namespace Pavo
