// How every popup appears and disappears: it grows from nothing with a slight overshoot and
// brightens from grey to full colour, by its own progress t from 0 (closed) to 1 (open).
#pragma once

#include "framework/graphics/Color.h"

#include <cstdint>

namespace Pavo {

class Graphics;

// 0 at t = 0, up to 1.2 at t = 0.8, settling back to 1 at t = 1 (32-bit float arithmetic).
float PopInScale(float t);
// Grey 100 + 155 t, alpha 255 t, each clamped to 0..255.
Color PopInColor(float t);
// Called first in a popup's draw: colourizes with PopInColor, scales about the popup's centre
// and widens the clip so the overshoot is not cut off.
void ApplyPopInTransform(Graphics& g, float t, int32_t width, int32_t height);

} // namespace Pavo
