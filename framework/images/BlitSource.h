// Reading a memory image as the source of a drawing operation.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/images/BlitKernels.h"
#include "framework/images/MemoryImage.h"

namespace Pavo::Blit {

// The pixels of rect (inside the image) as a Source: the image's ARGB pixels, or, for a
// palettised image, the rectangle read through its palette into scratch (the image stays
// palettised).
Source ReadSource(MemoryImage& image, const Rect& rect, std::vector<uint32_t>& scratch);

// Cuts a source rectangle to the image and the destination position with it; false when nothing
// is left.
bool ClipBlit(const MemoryImage& src, const MemoryImage& dst, Rect& srcRect, int& x, int& y);

} // namespace Pavo::Blit
