// The gentle wave a scene may lay over its image and animation layers: every point inside the
// screen swings on both axes by up to `amplitude` pixels as `time` runs; the border stays put.
#pragma once

#include "framework/graphics/Vector2F.h"

#include <cstdint>

namespace Pavo {

class SceneDistortion
{
public:
    // Seconds; the scene adds its update time.
    float mTime = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mColumns = 10;
    int32_t mRows = 10;
    float mSpeed = 1.0f;
    float mAmplitude = 2.0f;

    // Over the application's logical screen.
    SceneDistortion();
    SceneDistortion(int32_t width, int32_t height);

    Vector2F Displace(float x, float y, float strength, float timeOffset) const;
};

} // namespace Pavo
