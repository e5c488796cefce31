// What the span loops (D3DSpans.cpp) share with their AVX2 forms (D3DSpansAvx2.cpp).  Internal to
// the rasterizer.
#pragma once

#include <cstdint>

#include "platform/ddraw/D3DRaster.h"

namespace Pavo::DDraw::Raster {

// Under these factors a source alpha of 0 leaves the destination and 255 replaces it.
template <D3DBlendFactor SF, D3DBlendFactor DF>
constexpr bool kSkipsClear = SF == D3DBlendFactor::SrcAlpha&& DF != D3DBlendFactor::SrcAlpha;
template <D3DBlendFactor SF, D3DBlendFactor DF>
constexpr bool kCopiesOpaque = SF != D3DBlendFactor::InvSrcAlpha&& DF == D3DBlendFactor::InvSrcAlpha;

// True when the processor has AVX2 and AllowSpanAvx2 has not turned it off.
bool UseSpanAvx2();

// The AVX2 forms: each handles pixels from the start and returns how many (all of them, except
// into 5-6-5 where only whole groups of sixteen).
int Avx2Blend32(D3DBlendFactor src, D3DBlendFactor dest, uint32_t* dst, const uint32_t* pixels, int n,
                uint32_t keep);
int Avx2Blend565(D3DBlendFactor src, D3DBlendFactor dest, uint16_t* dst, const uint32_t* pixels, int n);
int Avx2Store565(uint16_t* dst, const uint32_t* src, int n);
int Avx2BlendTinted32(D3DBlendFactor src, D3DBlendFactor dest, uint32_t* dst, const uint32_t* pixels, int n,
                      uint32_t keep, uint32_t mul, uint32_t add);
int Avx2BlendFaded32(uint32_t* dst, const uint32_t* pixels, int n, uint32_t keep, uint32_t alpha,
                     uint32_t srcFactor, uint32_t destFactor);
int Avx2CombineConstant(const uint32_t* in, uint32_t* out, int n, uint32_t mul, uint32_t add);
int Avx2CombineAlpha(const uint32_t* in, uint32_t* out, int n, uint32_t alpha);

} // namespace Pavo::DDraw::Raster
