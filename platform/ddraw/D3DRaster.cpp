// Triangle setup, the span loops of the 3-D device stand-in and their per-pixel reference.
#include "platform/ddraw/D3DRaster.h"

#include <algorithm>
#include <cmath>

namespace Pavo::DDraw {

namespace {

constexpr int kSub = 256;          // vertex snapping: 1/256 pixel
constexpr int64_t kOne = 1 << 16;  // interpolated values carry 16 fraction bits
constexpr double kGuard = 1 << 22; // farther vertices are dropped rather than risk overflow

int64_t FloorDiv(int64_t n, int64_t d) // d > 0
{
    int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }

// a × b / 255, rounded to nearest, exact for 0..255.
inline uint32_t Mul255(uint32_t a, uint32_t b)
{
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

struct Plane
{
    int64_t base = 0, gx = 0, gy = 0; // value at the anchor pixel and its steps
};

struct Setup
{
    int64_t ex[3], ey[3], e0[3], bias[3];
    Plane u, v, ch[4]; // ch: a, r, g, b in 8.16
    int anchorX = 0, anchorY = 0;
    int top = 0, bottom = 0, left = 0, right = 0; // pixel rows/columns to visit, inclusive
    bool constantDiffuse = false;
    uint32_t diffuse = 0;
};

uint32_t Channel(uint32_t argb, int i) { return argb >> (24 - 8 * i) & 0xFF; } // i: a r g b

bool Prepare(const D3DTarget& target, const D3DRasterState& state, const D3DTLVertex* in0,
             const D3DTLVertex* in1, const D3DTLVertex* in2, Setup* s)
{
    const D3DTLVertex* v[3] = {in0, in1, in2};
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(v[i]->x) < kGuard) || !(std::fabs(v[i]->y) < kGuard))
            return false; // also rejects NaN
        X[i] = std::llround(double(v[i]->x) * kSub);
        Y[i] = std::llround(double(v[i]->y) * kSub);
    }
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0)
        return false;
    if (area < 0) { // no culling: both windings fill
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        std::swap(v[1], v[2]);
    }
    int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    s->left = int(std::max<int64_t>(target.clipLeft, CeilDiv(minX, kSub)));
    s->right = int(std::min<int64_t>(target.clipRight - 1, FloorDiv(maxX, kSub)));
    s->top = int(std::max<int64_t>(target.clipTop, CeilDiv(minY, kSub)));
    s->bottom = int(std::min<int64_t>(target.clipBottom - 1, FloorDiv(maxY, kSub)));
    if (s->left > s->right || s->top > s->bottom)
        return false;
    for (int i = 0; i < 3; ++i) {
        int j = (i + 1) % 3;
        int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
        s->ex[i] = -dy * kSub;
        s->ey[i] = dx * kSub;
        s->e0[i] = dy * X[i] - dx * Y[i];
        bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        s->bias[i] = topLeft ? 0 : 1;
    }
    s->anchorX = s->left;
    s->anchorY = s->top;
    double x0 = double(X[0]) / kSub, y0 = double(Y[0]) / kSub;
    double x1 = double(X[1]) / kSub - x0, y1 = double(Y[1]) / kSub - y0;
    double x2 = double(X[2]) / kSub - x0, y2 = double(Y[2]) / kSub - y0;
    double det = x1 * y2 - x2 * y1;
    double ax = s->anchorX - x0, ay = s->anchorY - y0;
    auto plane = [&](double a0, double a1, double a2, double scale) {
        double dadx = ((a1 - a0) * y2 - (a2 - a0) * y1) / det;
        double dady = ((a2 - a0) * x1 - (a1 - a0) * x2) / det;
        return Plane{std::llround((a0 + dadx * ax + dady * ay) * scale), std::llround(dadx * scale),
                     std::llround(dady * scale)};
    };
    if (state.texture) {
        double w = state.texture->width, h = state.texture->height;
        s->u = plane(v[0]->u * w, v[1]->u * w, v[2]->u * w, kOne);
        s->v = plane(v[0]->v * h, v[1]->v * h, v[2]->v * h, kOne);
    }
    s->constantDiffuse = v[0]->diffuse == v[1]->diffuse && v[1]->diffuse == v[2]->diffuse;
    s->diffuse = v[0]->diffuse;
    for (int c = 0; c < 4; ++c) {
        if (s->constantDiffuse)
            s->ch[c] = Plane{int64_t(Channel(s->diffuse, c)) << 16, 0, 0};
        else
            s->ch[c] = plane(Channel(v[0]->diffuse, c), Channel(v[1]->diffuse, c), Channel(v[2]->diffuse, c), kOne);
    }
    return true;
}

uint32_t ToByte(int64_t value)
{
    int64_t c = (value + kOne / 2) >> 16;
    return uint32_t(std::clamp<int64_t>(c, 0, 255));
}

uint32_t DiffuseFrom(const int64_t ch[4])
{
    return ToByte(ch[0]) << 24 | ToByte(ch[1]) << 16 | ToByte(ch[2]) << 8 | ToByte(ch[3]);
}

uint32_t Sample(const D3DRasterState& state, int64_t u, int64_t v)
{
    const D3DTexels* t = state.texture;
    if (!t)
        return 0xFFFFFFFF;
    if (!state.linear) {
        int64_t x = std::clamp<int64_t>(u >> 16, 0, t->width - 1);
        int64_t y = std::clamp<int64_t>(v >> 16, 0, t->height - 1);
        return t->argb[size_t(y * t->width + x)];
    }
    u -= kOne / 2;
    v -= kOne / 2;
    uint32_t fx = uint32_t(u >> 8) & 0xFF, fy = uint32_t(v >> 8) & 0xFF;
    int64_t x0 = u >> 16, y0 = v >> 16;
    int64_t xa = std::clamp<int64_t>(x0, 0, t->width - 1), xb = std::clamp<int64_t>(x0 + 1, 0, t->width - 1);
    int64_t ya = std::clamp<int64_t>(y0, 0, t->height - 1), yb = std::clamp<int64_t>(y0 + 1, 0, t->height - 1);
    const uint32_t* r0 = &t->argb[size_t(ya * t->width)];
    const uint32_t* r1 = &t->argb[size_t(yb * t->width)];
    uint32_t p00 = r0[xa], p10 = r0[xb], p01 = r1[xa], p11 = r1[xb];
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t top = (p00 >> shift & 0xFF) * (256 - fx) + (p10 >> shift & 0xFF) * fx;
        uint32_t bottom = (p01 >> shift & 0xFF) * (256 - fx) + (p11 >> shift & 0xFF) * fx;
        out |= ((top * (256 - fy) + bottom * fy + 32768) >> 16) << shift;
    }
    return out;
}

// Stage 0: colour = arg1 (texture or diffuse), modulated by diffuse unless SELECTARG1;
// alpha = texture alpha, times diffuse alpha under MODULATE.
uint32_t Combine(const D3DRasterState& state, uint32_t texel, uint32_t diffuse)
{
    uint32_t arg = state.colorArg1 == D3DColorSource::Texture ? texel : diffuse;
    uint32_t out = (state.alphaModulate ? Mul255(texel >> 24, diffuse >> 24) : texel >> 24) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t c = arg >> shift & 0xFF;
        out |= (state.colorModulate ? Mul255(c, diffuse >> shift & 0xFF) : c) << shift;
    }
    return out;
}

uint32_t Factor(D3DBlendFactor f, uint32_t alpha)
{
    switch (f) {
    case D3DBlendFactor::One: return 255;
    case D3DBlendFactor::SrcAlpha: return alpha;
    case D3DBlendFactor::InvSrcAlpha: return 255 - alpha;
    }
    return 255;
}

uint32_t BlendArgb(const D3DRasterState& state, uint32_t src, uint32_t dst)
{
    if (!state.blend)
        return src;
    uint32_t a = src >> 24;
    uint32_t sf = Factor(state.srcBlend, a), df = Factor(state.destBlend, a);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t c = Mul255(src >> shift & 0xFF, sf) + Mul255(dst >> shift & 0xFF, df);
        out |= std::min(c, 255u) << shift;
    }
    return out;
}

// True when blending a source of this alpha leaves the destination as it is (skipped in spans).
bool LeavesDest(const D3DRasterState& state, uint32_t alpha)
{
    return alpha == 0 && state.srcBlend == D3DBlendFactor::SrcAlpha && state.destBlend != D3DBlendFactor::SrcAlpha;
}

// Straightforward pixel access through the layout's masks.
uint32_t LoadGeneric(const D3DTarget& t, int x, int y)
{
    const uint8_t* p = t.bits + size_t(y) * size_t(t.pitch);
    uint32_t raw = t.format.bitsPerPixel == 32 ? reinterpret_cast<const uint32_t*>(p)[x]
                                               : reinterpret_cast<const uint16_t*>(p)[x];
    return ExpandToArgb(raw, t.format);
}

void StoreGeneric(const D3DTarget& t, int x, int y, uint32_t argb)
{
    uint8_t* p = t.bits + size_t(y) * size_t(t.pitch);
    uint32_t raw = PackFromArgb(argb, t.format);
    if (t.format.bitsPerPixel == 32)
        reinterpret_cast<uint32_t*>(p)[x] = raw;
    else
        reinterpret_cast<uint16_t*>(p)[x] = uint16_t(raw);
}

// --- the fast span loops ---

enum class Layout { Argb32, Rgb565, Other };

Layout LayoutOf(const PixelFormat& f)
{
    if (f.bitsPerPixel == 32 && f.red == 0xFF0000 && f.green == 0xFF00 && f.blue == 0xFF &&
        (f.alpha == 0 || f.alpha == 0xFF000000))
        return Layout::Argb32;
    if (f.bitsPerPixel == 16 && f.red == 0xF800 && f.green == 0x07E0 && f.blue == 0x001F && f.alpha == 0)
        return Layout::Rgb565;
    return Layout::Other;
}

template <Layout L> struct Pixel;

template <> struct Pixel<Layout::Argb32>
{
    using T = uint32_t;
    uint32_t keep; // drops alpha when the target has none
    uint32_t Load(T raw) const { return keep == 0xFFFFFFFF ? raw : raw | 0xFF000000; }
    T Store(uint32_t argb) const { return argb & keep; }
};

template <> struct Pixel<Layout::Rgb565>
{
    using T = uint16_t;
    static uint32_t Load(T raw)
    {
        uint32_t r = raw >> 11, g = raw >> 5 & 0x3F, b = raw & 0x1F;
        return 0xFF000000 | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
    static T Store(uint32_t argb)
    {
        return T((argb >> 8 & 0xF800) | (argb >> 5 & 0x07E0) | (argb >> 3 & 0x001F));
    }
};

// Where each row's coverage begins and ends; false when the row is empty.
bool RowSpan(const Setup& s, int y, int* x0, int* x1)
{
    int64_t lo = s.left, hi = s.right;
    for (int i = 0; i < 3; ++i) {
        int64_t r = s.ey[i] * y + s.e0[i];
        if (s.ex[i] > 0)
            lo = std::max(lo, CeilDiv(s.bias[i] - r, s.ex[i]));
        else if (s.ex[i] < 0)
            hi = std::min(hi, FloorDiv(r - s.bias[i], -s.ex[i]));
        else if (r < s.bias[i])
            return false;
    }
    if (lo > hi)
        return false;
    *x0 = int(lo);
    *x1 = int(hi);
    return true;
}

// A span whose texels step exactly one per pixel from an in-range start under a constant white
// (or ignored) diffuse: the texel row is copied, or blended only where it is not opaque.
template <Layout L>
bool TryBlitSpan(const Pixel<L>& px, const Setup& s, const D3DRasterState& state, typename Pixel<L>::T* row,
                 int x0, int x1, int64_t u, int64_t v)
{
    const D3DTexels* t = state.texture;
    if (state.linear && ((u - kOne / 2) & 0xFFFF || (v - kOne / 2) & 0xFFFF))
        return false;
    int64_t tx = u >> 16, ty = v >> 16;
    if (tx < 0 || ty < 0 || ty >= t->height || tx + (x1 - x0) >= t->width)
        return false;
    const uint32_t* src = &t->argb[size_t(ty * t->width + tx)];
    bool additive = state.blend && state.destBlend == D3DBlendFactor::One;
    bool normal = state.blend && state.srcBlend == D3DBlendFactor::SrcAlpha &&
                  state.destBlend == D3DBlendFactor::InvSrcAlpha;
    if (state.blend && !normal && !additive)
        return false;
    (void)s;
    for (int x = x0; x <= x1; ++x) {
        uint32_t texel = *src++;
        uint32_t a = texel >> 24;
        if (!state.blend || (normal && a == 255)) {
            row[x] = px.Store(texel);
        } else if (!LeavesDest(state, a)) {
            row[x] = px.Store(BlendArgb(state, texel, px.Load(row[x])));
        }
    }
    return true;
}

template <Layout L>
void FillSpans(const D3DTarget& target, const D3DRasterState& state, const Setup& s, const Pixel<L>& px)
{
    using T = typename Pixel<L>::T;
    bool unitSteps = state.texture && s.u.gx == kOne && s.u.gy == 0 && s.v.gx == 0 && s.v.gy == kOne;
    bool whiteDiffuse = s.constantDiffuse &&
                        (s.diffuse == 0xFFFFFFFF ||
                         (!state.colorModulate && s.diffuse >> 24 == 0xFF));
    bool blit = unitSteps && whiteDiffuse && state.colorArg1 == D3DColorSource::Texture;
    uint32_t flatDiffuse = s.constantDiffuse ? s.diffuse : 0;
    for (int y = s.top; y <= s.bottom; ++y) {
        int x0, x1;
        if (!RowSpan(s, y, &x0, &x1))
            continue;
        T* row = reinterpret_cast<T*>(target.bits + size_t(y) * size_t(target.pitch));
        int64_t dx = x0 - s.anchorX, dy = y - s.anchorY;
        int64_t u = s.u.base + s.u.gx * dx + s.u.gy * dy;
        int64_t v = s.v.base + s.v.gx * dx + s.v.gy * dy;
        if (blit && TryBlitSpan<L>(px, s, state, row, x0, x1, u, v))
            continue;
        int64_t ch[4];
        for (int c = 0; c < 4; ++c)
            ch[c] = s.ch[c].base + s.ch[c].gx * dx + s.ch[c].gy * dy;
        for (int x = x0; x <= x1; ++x) {
            uint32_t diffuse = s.constantDiffuse ? flatDiffuse : DiffuseFrom(ch);
            uint32_t src = Combine(state, Sample(state, u, v), diffuse);
            if (!state.blend)
                row[x] = px.Store(src);
            else if (!LeavesDest(state, src >> 24))
                row[x] = px.Store(BlendArgb(state, src, px.Load(row[x])));
            u += s.u.gx;
            v += s.v.gx;
            for (int c = 0; c < 4; ++c)
                ch[c] += s.ch[c].gx;
        }
    }
}

void FillSpansGeneric(const D3DTarget& target, const D3DRasterState& state, const Setup& s)
{
    for (int y = s.top; y <= s.bottom; ++y) {
        int x0, x1;
        if (!RowSpan(s, y, &x0, &x1))
            continue;
        int64_t dx = x0 - s.anchorX, dy = y - s.anchorY;
        int64_t u = s.u.base + s.u.gx * dx + s.u.gy * dy;
        int64_t v = s.v.base + s.v.gx * dx + s.v.gy * dy;
        int64_t ch[4];
        for (int c = 0; c < 4; ++c)
            ch[c] = s.ch[c].base + s.ch[c].gx * dx + s.ch[c].gy * dy;
        for (int x = x0; x <= x1; ++x) {
            uint32_t src = Combine(state, Sample(state, u, v), DiffuseFrom(ch));
            StoreGeneric(target, x, y, BlendArgb(state, src, LoadGeneric(target, x, y)));
            u += s.u.gx;
            v += s.v.gx;
            for (int c = 0; c < 4; ++c)
                ch[c] += s.ch[c].gx;
        }
    }
}

int64_t At(const Plane& p, const Setup& s, int x, int y)
{
    return p.base + p.gx * (x - s.anchorX) + p.gy * (y - s.anchorY);
}

} // namespace

void DecodeTexels(const uint8_t* bits, int pitch, int width, int height, const PixelFormat& format,
                  const uint32_t* palette, D3DTexels* out)
{
    out->width = width;
    out->height = height;
    out->argb.resize(size_t(width) * size_t(height));
    uint32_t* dst = out->argb.data();
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bits + size_t(y) * size_t(pitch);
        for (int x = 0; x < width; ++x) {
            uint32_t raw;
            if (format.palettized)
                raw = palette[row[x]];
            else if (format.bitsPerPixel == 32)
                raw = ExpandToArgb(reinterpret_cast<const uint32_t*>(row)[x], format);
            else
                raw = ExpandToArgb(reinterpret_cast<const uint16_t*>(row)[x], format);
            *dst++ = raw;
        }
    }
}

void RasterizeTriangle(const D3DTarget& target, const D3DRasterState& state, const D3DTLVertex* a,
                       const D3DTLVertex* b, const D3DTLVertex* c)
{
    Setup s;
    if (!Prepare(target, state, a, b, c, &s))
        return;
    switch (LayoutOf(target.format)) {
    case Layout::Argb32:
        FillSpans<Layout::Argb32>(target, state, s, Pixel<Layout::Argb32>{target.format.alpha ? 0xFFFFFFFFu : 0x00FFFFFFu});
        break;
    case Layout::Rgb565: FillSpans<Layout::Rgb565>(target, state, s, Pixel<Layout::Rgb565>{}); break;
    case Layout::Other: FillSpansGeneric(target, state, s); break;
    }
}

void RasterizeTriangleReference(const D3DTarget& target, const D3DRasterState& state, const D3DTLVertex* a,
                                const D3DTLVertex* b, const D3DTLVertex* c)
{
    Setup s;
    if (!Prepare(target, state, a, b, c, &s))
        return;
    for (int y = s.top; y <= s.bottom; ++y) {
        for (int x = s.left; x <= s.right; ++x) {
            bool inside = true;
            for (int i = 0; i < 3; ++i)
                inside = inside && s.ex[i] * x + s.ey[i] * y + s.e0[i] >= s.bias[i];
            if (!inside)
                continue;
            int64_t ch[4];
            for (int k = 0; k < 4; ++k)
                ch[k] = At(s.ch[k], s, x, y);
            uint32_t src = Combine(state, Sample(state, At(s.u, s, x, y), At(s.v, s, x, y)), DiffuseFrom(ch));
            StoreGeneric(target, x, y, BlendArgb(state, src, LoadGeneric(target, x, y)));
        }
    }
}

void RasterizeLine(const D3DTarget& target, const D3DRasterState& state, const D3DTLVertex& a,
                   const D3DTLVertex& b)
{
    if (!(std::fabs(a.x) < kGuard && std::fabs(a.y) < kGuard && std::fabs(b.x) < kGuard && std::fabs(b.y) < kGuard))
        return;
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    int steps = int(std::lround(std::max(std::fabs(dx), std::fabs(dy))));
    double w = state.texture ? state.texture->width : 1, h = state.texture ? state.texture->height : 1;
    for (int i = 0; i < steps; ++i) {
        double t = double(i) / steps;
        int x = int(std::lround(a.x + dx * t)), y = int(std::lround(a.y + dy * t));
        if (x < target.clipLeft || x >= target.clipRight || y < target.clipTop || y >= target.clipBottom)
            continue;
        int64_t ch[4];
        for (int c = 0; c < 4; ++c) {
            double ca = Channel(a.diffuse, c), cb = Channel(b.diffuse, c);
            ch[c] = std::llround((ca + (cb - ca) * t) * kOne);
        }
        int64_t u = std::llround((a.u + (b.u - a.u) * t) * w * kOne);
        int64_t v = std::llround((a.v + (b.v - a.v) * t) * h * kOne);
        uint32_t src = Combine(state, Sample(state, u, v), DiffuseFrom(ch));
        StoreGeneric(target, x, y, BlendArgb(state, src, LoadGeneric(target, x, y)));
    }
}

} // namespace Pavo::DDraw
