// The straightforward surface kernels: one pixel at a time, the formulas as they stand. The fast
// forms in SurfaceKernelsFast.cpp are checked against these.
#include "framework/images/SurfaceKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/images/BlitKernelsDetail.h"
#include "framework/images/SurfaceKernelsDetail.h"
#include "framework/images/SurfacePixels.h"

namespace Pavo::Surface {

// The saturation entries are pointers into the display's own tables, so a Format stays usable only
// while that display does.
Format Format::Make(const NativeDisplay& display, int bpp, uint32_t red, uint32_t green, uint32_t blue)
{
    Format f;
    f.bpp = bpp;
    f.mask[0] = red;
    f.mask[1] = green;
    f.mask[2] = blue;
    for (int c = 0; c < 3; ++c) {
        f.shift[c] = NativeDisplay::MaskShift(f.mask[c]);
        f.bits[c] = NativeDisplay::MaskBits(f.mask[c]);
    }
    f.sat[0] = display.mRedSaturation.data();
    f.sat[1] = display.mGreenSaturation.data();
    f.sat[2] = display.mBlueSaturation.data();
    f.rgbOrdered = display.mRGBOrdered;
    // Any depth but 32 goes through the mask tests; 16-bit masks matching neither packed pattern
    // get Generic16. Both channel orders match: red 0xF800 with blue 0x001F, or the reverse, since
    // either ORs to 0xF81F with one of them in the low five bits.
    if (bpp == 32) {
        f.layout = Layout::Bits32;
    } else if (green == 0x07E0 && (red | blue) == 0xF81F && (red == 0x001F || blue == 0x001F)) {
        f.layout = Layout::Packed565;
        // spreadMask is the green mask in the high half-word over the red and blue masks in the
        // low one; the packed blends below AND their results with it.
        f.spreadMask = 0x07E0F81F;
    } else if (green == 0x03E0 && (red | blue) == 0x7C1F && (red == 0x001F || blue == 0x001F)) {
        f.layout = Layout::Packed555;
        f.spreadMask = 0x03E07C1F;
    } else {
        f.layout = Layout::Generic16;
    }
    return f;
}

Format Format::Of(const NativeDisplay& display)
{
    return Make(display, display.mBitsPerPixel, display.mRedMask, display.mGreenMask, display.mBlueMask);
}

// k is the colour premultiplied by its alpha: alpha 128 and red 255 give 128 * 255 / 255 = 128.
// grey holds when the three premultiplied channels are equal.
ColourTerms::ColourTerms(const Rgba& c)
    : k{c.a * c.r / 255, c.a * c.g / 255, c.a * c.b / 255}, a(c.a), white(c.IsWhite()),
      grey(k[0] == k[1] && k[1] == k[2])
{
}

namespace Detail {

// Clips the block to the target and moves the source origin by what was cut. Mirrored, destination
// column x + width - 1 takes source column 0, so the skip is the count cut on the right. Example:
// x -3, width 10, target width 5 keeps columns 0..4, adding 3 to sx unmirrored but 2 mirrored
// (columns 5 and 6 cut). Empty or off-target blocks return false.
bool CutBlock(const Target& dst, Block& b)
{
    if (b.width <= 0 || b.height <= 0)
        return false;
    const int c0 = std::max(b.x, 0), c1 = std::min(b.x + b.width, dst.width) - 1;
    const int r0 = std::max(b.y, 0), r1 = std::min(b.y + b.height, dst.height) - 1;
    if (c0 > c1 || r0 > r1)
        return false;
    b.sx += b.mirrored ? (b.x + b.width - 1) - c1 : c0 - b.x;
    b.sy += r0 - b.y;
    b.x = c0;
    b.y = r0;
    b.width = c1 - c0 + 1;
    b.height = r1 - r0 + 1;
    return true;
}

// Pixels (indices when present, native otherwise) and run lengths move by the same offset, so the
// run table shares the pixel pitch.
NativeSource Offset(const NativeSource& s, int sx, int sy)
{
    NativeSource o = s;
    const intptr_t i = static_cast<intptr_t>(sy) * s.pitch + sx;
    if (s.indices)
        o.indices += i;
    else
        o.native += i;
    if (s.runs)
        o.runs += i;
    return o;
}

} // namespace Detail

using Detail::Block;

namespace {

template <class T> T& At(const Target& dst, int x, int y)
{
    return dst.Row<T>(y)[x];
}

// Calls put(destination pixel, source value) along the runs of each row, skipping runs of
// class `skip` (alpha 0, or colour bits 0 for the additive runs) and handing whole runs of
// opaque pixels to copy() when it is given.
template <class T, class Skip, class Put>
void WalkRuns(const Target& dst, const Block& b, const NativeSource& src, Skip skip, Put put)
{
    for (int j = 0; j < b.height; ++j) {
        const uint8_t* runs = src.RunRow(j);
        T* row = dst.Row<T>(b.y + j);
        for (int i = 0; i < b.width;) {
            // A run length of 0 is read as 1, and a run is cut at the block's right edge: 40 with
            // 10 columns left gives n = 10. Only the run's first pixel decides whether the whole
            // run is skipped.
            const int n = std::min<int>(std::max<int>(runs[i], 1), b.width - i);
            const uint32_t first = src.At(i, j);
            if (!skip(first)) {
                for (int k = i; k < i + n; ++k) {
                    // Mirrored blocks fill destination columns from the right edge inward, source
                    // column k landing at x + width - 1 - k.
                    T& d = row[b.mirrored ? b.x + b.width - 1 - k : b.x + k];
                    d = static_cast<T>(put(d, src.At(k, j)));
                }
            }
            i += n;
        }
    }
}

template <class T>
void RunsRef(const Target& dst, const Format& f, const Block& b, const NativeSource& src, const Rgba& c)
{
    const ColourTerms t(c);
    // With a white tint a fully opaque source pixel is stored unchanged; every other pixel goes
    // through Px::Blend with the tint.
    WalkRuns<T>(
        dst, b, src, [](uint32_t p) { return Px::Alpha(p) == 0; },
        [&](uint32_t d, uint32_t p) { return t.white && Px::Alpha(p) == 255 ? p : Px::Blend(f, d, p, t); });
}

template <class T>
void AdditiveRef(const Target& dst, const Format& f, const Block& b, const NativeSource& src, const Rgba& c)
{
    const ColourTerms t(c);
    // Runs whose first pixel has all colour bits 0 are skipped whatever their alpha, since the
    // test masks with 0xFFFFFF.
    WalkRuns<T>(
        dst, b, src, [](uint32_t p) { return (p & 0xFFFFFF) == 0; },
        [&](uint32_t d, uint32_t p) { return Px::Additive(f, d, p, t); });
}

} // namespace

void BlitRunsRef(const Target& dst, const Format& f, int x, int y, const NativeSource& src, int width, int height,
                 const Rgba& c, bool mirrored)
{
    Block b{x, y, width, height, 0, 0, mirrored};
    if (!Detail::CutBlock(dst, b))
        return;
    // Offset moves the source to the first visible pixel found by CutBlock; depths other than 16
    // and 32 draw nothing.
    const NativeSource s = Detail::Offset(src, b.sx, b.sy);
    if (f.bpp == 32)
        RunsRef<uint32_t>(dst, f, b, s, c);
    else if (f.bpp == 16)
        RunsRef<uint16_t>(dst, f, b, s, c);
}

void BlitAdditiveRef(const Target& dst, const Format& f, int x, int y, const NativeSource& src, int width,
                     int height, const Rgba& c, bool mirrored)
{
    Block b{x, y, width, height, 0, 0, mirrored};
    if (!Detail::CutBlock(dst, b))
        return;
    const NativeSource s = Detail::Offset(src, b.sx, b.sy);
    if (f.bpp == 32)
        AdditiveRef<uint32_t>(dst, f, b, s, c);
    else if (f.bpp == 16)
        AdditiveRef<uint16_t>(dst, f, b, s, c);
}

void BlitOpaque(const Target& dst, const Format& f, int x, int y, const NativeSource& src, int width, int height,
                bool hasTrans)
{
    Block b{x, y, width, height, 0, 0, false};
    if (!Detail::CutBlock(dst, b))
        return;
    const NativeSource s = Detail::Offset(src, b.sx, b.sy);
    for (int j = 0; j < b.height; ++j) {
        if (f.bpp == 32) {
            uint32_t* row = dst.Row<uint32_t>(b.y + j) + b.x;
            // Without transparency and with native pixels, a 32-bit row is one memcpy of width * 4
            // bytes.
            if (!hasTrans && !s.indices) {
                std::memcpy(row, s.native + static_cast<intptr_t>(j) * s.pitch, static_cast<size_t>(b.width) * 4);
                continue;
            }
            for (int i = 0; i < b.width; ++i) {
                const uint32_t p = s.At(i, j);
                // With hasTrans, values below 0x1000000, those whose top byte is 0, are left out:
                // 0x00FFFFFF is skipped, 0x01000000 drawn.
                if (!hasTrans || p >= 0x1000000)
                    row[i] = p;
            }
        } else if (f.bpp == 16) {
            uint16_t* row = dst.Row<uint16_t>(b.y + j) + b.x;
            for (int i = 0; i < b.width; ++i) {
                const uint32_t p = s.At(i, j);
                // The 16-bit path tests the full 32-bit source value, then stores only its low 16
                // bits.
                if (!hasTrans || p >= 0x1000000)
                    row[i] = static_cast<uint16_t>(p);
            }
        }
    }
}

namespace {

// Blends a straight ARGB pixel over d, with the pixel's own alpha (0..255) as the source weight,
// channel by channel of the format.
uint32_t StraightPixel(const Format& f, uint32_t d, uint32_t argb)
{
    const uint32_t a = argb >> 24;
    const uint32_t v[3] = {(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF};
    if (f.bpp == 16) {
        if (f.rgbOrdered && (f.layout == Layout::Packed565 || f.layout == Layout::Packed555)) {
            // The source's top bits are placed in spread form: for 565, (argb & 0xFC00) << 11 puts
            // the top six green bits at 0x07E00000, and the red and blue tops land in 0xF800 and
            // 0x001F, matching spreadMask; 555 does the same with five-bit fields.
            const uint32_t s = f.layout == Layout::Packed565
                                   ? ((argb & 0xFC00) << 11) | ((argb >> 3) & 0x1F) | ((argb >> 8) & 0xF800)
                                   : ((argb >> 3) & 0x1F) | ((argb >> 9) & 0x7C00) | ((argb & 0xF800) << 10);
            const uint32_t e = f.Spread(d);
            // One multiply blends all three fields, argb >> 27 giving the top five alpha bits
            // (0..31) against the shift by 5.
            return Format::Fold((e + (((s - e) * (argb >> 27)) >> 5)) & f.spreadMask);
        }
        uint32_t r = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t m = f.mask[c];
            r |= (((d & m) * (256 - a) + v[c] * a * m / 256 + (m >> 1)) >> 8) & m;
        }
        return r;
    }
    if (f.rgbOrdered) {
        uint32_t r = 0;
        // Green alone and red with blue together are blended in two passes, one multiply each.
        for (uint32_t m : {0xFF00u, 0xFF00FFu})
            r |= (((((argb & m) - (d & m)) * a) >> 8) + (d & m)) & m;
        return r;
    }
    uint32_t r = 0;
    for (int c = 0; c < 3; ++c) {
        const uint32_t m = f.mask[c];
        r |= (((d & m) * (256 - a) + m * (v[c] * a / 256) + (m >> 1)) >> 8) & m;
    }
    return r;
}

} // namespace

void BlitStraight(const Target& dst, const Format& f, int x, int y, const Blit::Source& src, int width,
                  int height)
{
    Block b{x, y, width, height, 0, 0, false};
    if (!Detail::CutBlock(dst, b) || (f.bpp != 16 && f.bpp != 32))
        return;
    for (int j = 0; j < b.height; ++j) {
        // CutBlock started sx and sy at 0, so they now hold the columns and rows cut off, and the
        // source is read from that point.
        const uint32_t* s = src.Row(b.sy + j) + b.sx;
        for (int i = 0; i < b.width; ++i) {
            if (f.bpp == 32) {
                uint32_t& d = At<uint32_t>(dst, b.x + i, b.y + j);
                d = StraightPixel(f, d, s[i]);
            } else {
                uint16_t& d = At<uint16_t>(dst, b.x + i, b.y + j);
                d = static_cast<uint16_t>(StraightPixel(f, d, s[i]));
            }
        }
    }
}

namespace {

template <class T>
void StretchWalk(const Target& dst, const Format& f, const Rect& d, const NativeSource& src, int srcWidth,
                 int srcHeight, const RectD& s, const Rgba& c, int mode, bool mirrored)
{
    const ColourTerms t(c);
    // 16.16 fixed point: du is source width per destination pixel; a 4-wide source over 8
    // destination columns gives du = 32768, so each source column is used twice. Indices are
    // clamped into the source.
    const int64_t u0 = static_cast<int64_t>(s.mX * 65536), v0 = static_cast<int64_t>(s.mY * 65536);
    const int64_t du = static_cast<int64_t>(s.mWidth * 65536 / d.mWidth),
                  dv = static_cast<int64_t>(s.mHeight * 65536 / d.mHeight);
    for (int j = 0; j < d.mHeight; ++j) {
        const int y = d.mY + j;
        // Rows and columns outside the target are skipped one at a time rather than clipped up
        // front.
        if (y < 0 || y >= dst.height)
            continue;
        const int sy = static_cast<int>(std::clamp<int64_t>((v0 + j * dv) >> 16, 0, srcHeight - 1));
        T* row = dst.Row<T>(y);
        for (int i = 0; i < d.mWidth; ++i) {
            const int x = mirrored ? d.mX + d.mWidth - 1 - i : d.mX + i;
            if (x < 0 || x >= dst.width)
                continue;
            const int sx = static_cast<int>(std::clamp<int64_t>((u0 + i * du) >> 16, 0, srcWidth - 1));
            const uint32_t p = src.At(sx, sy);
            T& px = row[x];
            // Nonzero mode is additive and skips source 0; a white tint uses Px::OverGeneric for
            // pixels with a nonzero alpha byte; otherwise the source alpha is scaled by the tint
            // alpha and the channels are weighted by k and 256 - a.
            if (mode != 0) {
                if (p != 0)
                    px = static_cast<T>(Px::Additive(f, px, p, t));
            } else if (t.white) {
                if (p > 0xFFFFFF)
                    px = static_cast<T>(Px::OverGeneric(f, px, p));
            } else {
                const uint32_t a = Px::Alpha(p) * t.a / 255;
                if (a == 0)
                    continue;
                uint32_t r = 0;
                for (int ch = 0; ch < 3; ++ch)
                    r |= (((p & f.mask[ch]) * t.k[ch] + (px & f.mask[ch]) * (256 - a)) >> 8) & f.mask[ch];
                px = static_cast<T>(r);
            }
        }
    }
}

} // namespace

void StretchNearestRef(const Target& dst, const Format& f, const Rect& d, const NativeSource& src, int srcWidth,
                       int srcHeight, const RectD& s, const Rgba& c, int mode, bool mirrored)
{
    // This also keeps the divisions by d.mWidth and d.mHeight away from zero.
    if (d.mWidth <= 0 || d.mHeight <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return;
    if (f.bpp == 32)
        StretchWalk<uint32_t>(dst, f, d, src, srcWidth, srcHeight, s, c, mode, mirrored);
    else if (f.bpp == 16)
        StretchWalk<uint16_t>(dst, f, d, src, srcWidth, srcHeight, s, c, mode, mirrored);
}

// ---------------------------------------------------------------------------------------------
// Fills

namespace Detail {

// solid is the colour already placed in the channel fields (scaled by alpha when not opaque), keep
// is the destination weight 256 - a, and round is added before the shift only at 16 bpp. add is
// the premultiplied channel cut to the field's width: alpha 255, value 255 and a 5-bit field give
// 255 >> 3 = 31.
FillTerms::FillTerms(const Format& f, const Rgba& c)
{
    const uint32_t v[3] = {c.r, c.g, c.b};
    opaque = c.a == 255;
    keep = 256 - c.a;
    solid = 0;
    for (int ch = 0; ch < 3; ++ch) {
        const uint32_t m = f.mask[ch];
        if (f.bpp == 16) {
            // At 16 bpp, opaque 255 in a 0xF800 field gives (0xF800 * 256) >> 8 = 0xF800, and 0
            // gives 0.
            solid |= opaque ? ((m * (v[ch] + 1)) >> 8) & m : ((m * (((c.a * v[ch] + 128) >> 8) + 1)) >> 8) & m;
            round[ch] = m;
        } else {
            solid |= opaque ? ((m * v[ch]) >> 8) & m : ((m * (((c.a * v[ch] + 127) >> 8) + 1)) >> 8) & m;
            round[ch] = 0;
        }
        add[ch] = ((c.a * v[ch]) / 255) >> (8 - f.bits[ch]);
    }
}

} // namespace Detail

namespace {

template <class T, class Put> void EachPixel(const Target& dst, const Rect& r, Put put)
{
    // Clips to the target; put sees each pixel widened to 32 bits, and its result is narrowed back
    // to the pixel type.
    const Rect cut = Rect::Intersect(r, Rect(0, 0, dst.width, dst.height));
    for (int y = cut.mY; y < cut.mY + cut.mHeight; ++y) {
        T* row = dst.Row<T>(y);
        for (int x = cut.mX; x < cut.mX + cut.mWidth; ++x)
            row[x] = static_cast<T>(put(static_cast<uint32_t>(row[x])));
    }
}

template <class Put> void EachPixelAnyDepth(const Target& dst, const Format& f, const Rect& r, Put put)
{
    if (f.bpp == 32)
        EachPixel<uint32_t>(dst, r, put);
    else if (f.bpp == 16)
        EachPixel<uint16_t>(dst, r, put);
}

} // namespace

void FillRectRef(const Target& dst, const Format& f, const Rect& r, const Rgba& c)
{
    const Detail::FillTerms t(f, c);
    EachPixelAnyDepth(dst, f, r, [&](uint32_t d) {
        if (t.opaque)
            return t.solid;
        uint32_t p = t.solid;
        for (int ch = 0; ch < 3; ++ch)
            p += (((d & f.mask[ch]) * t.keep + t.round[ch]) >> 8) & f.mask[ch];
        return p;
    });
}

void FillRectAdditiveRef(const Target& dst, const Format& f, const Rect& r, const Rgba& c)
{
    const Detail::FillTerms t(f, c);
    EachPixelAnyDepth(dst, f, r, [&](uint32_t d) {
        uint32_t p = 0;
        // The sum of add and the current channel value indexes that channel's saturation table,
        // and the entry is placed back at the channel's shift.
        for (int ch = 0; ch < 3; ++ch)
            p |= static_cast<uint32_t>(f.sat[ch][t.add[ch] + ((d & f.mask[ch]) >> f.shift[ch])]) << f.shift[ch];
        return p;
    });
}

// ---------------------------------------------------------------------------------------------
// Lines

namespace {

template <class Put> void PlotAt(const Target& dst, const Format& f, int x, int y, Put put)
{
    // Points off the target are dropped, so the line walkers may step past the edges.
    if (x < 0 || y < 0 || x >= dst.width || y >= dst.height)
        return;
    if (f.bpp == 32) {
        uint32_t& p = At<uint32_t>(dst, x, y);
        p = put(p);
    } else if (f.bpp == 16) {
        uint16_t& p = At<uint16_t>(dst, x, y);
        p = static_cast<uint16_t>(put(p));
    }
}

} // namespace

void DrawLine(const Target& dst, const Format& f, double x1, double y1, double x2, double y2, const Rgba& c,
              bool additive)
{
    // Pixel values, computed once.
    const uint32_t v[3] = {c.r, c.g, c.b};
    uint32_t solid = 0, add[3] = {};
    for (int ch = 0; ch < 3; ++ch) {
        const uint32_t m = f.mask[ch];
        // Unlike the fill terms, both depths round here by adding half the mask before the shift.
        solid |= c.a == 255 ? (((m >> 1) + m * v[ch]) >> 8) & m
                            : (((m >> 1) + m * ((v[ch] * c.a + 128) >> 8)) >> 8) & m;
        add[ch] = (c.a * v[ch] / 255) >> (8 - f.bits[ch]);
    }
    auto put = [&](uint32_t d) {
        uint32_t p = 0;
        if (additive) {
            for (int ch = 0; ch < 3; ++ch)
                p |= static_cast<uint32_t>(f.sat[ch][add[ch] + ((d & f.mask[ch]) >> f.shift[ch])]) << f.shift[ch];
            return p;
        }
        if (c.a == 255)
            return solid;
        p = solid;
        for (int ch = 0; ch < 3; ++ch)
            p += (((f.mask[ch] >> 1) + (d & f.mask[ch]) * (256 - c.a)) >> 8) & f.mask[ch];
        return p;
    };

    // The walk: one pixel per step of the major axis, from the end with the smaller major
    // coordinate, kept inside the bounding box of the two ends.
    const double dx = x2 - x1, dy = y2 - y1;
    // At exactly 45 degrees (|dx| == |dy|), y is the major axis.
    const bool steep = std::fabs(dx) <= std::fabs(dy);
    double sMaj = steep ? y1 : x1, sMin = steep ? x1 : y1, eMaj = steep ? y2 : x2, eMin = steep ? x2 : y2;
    if (eMaj < sMaj) {
        std::swap(sMaj, eMaj);
        std::swap(sMin, eMin);
    }
    const double dMaj = std::fabs(eMaj - sMaj), dMin = std::fabs(eMin - sMin);
    const int step = eMin - sMin < 0 ? -1 : 1;
    int maj = static_cast<int>(sMaj), mn = static_cast<int>(sMin);
    const int loMin = std::min(mn, static_cast<int>(eMin)), hiMin = std::max(mn, static_cast<int>(eMin));
    // Each major step either adds grow, or moves the minor coordinate and adds cross. Example (0,
    // 0) to (4, 2): grow 4, cross -4, err 0, giving pixels (0,0), (1,0), (2,1), (3,1), (4,2).
    const int grow = static_cast<int>(2 * dMin), cross = static_cast<int>(2 * (dMin - dMaj));
    // The fractional part of the starting minor coordinate, times grow, biases the first decision.
    int64_t err = static_cast<int64_t>((sMin - static_cast<int>(sMin)) * grow + static_cast<int>(2 * dMin - dMaj));
    auto plot = [&](int a, int b) { PlotAt(dst, f, steep ? b : a, steep ? a : b, put); };
    plot(maj, mn);
    for (;;) {
        const int next = maj + 1;
        if (next > eMaj)
            break;
        if (err < 1) {
            err += grow;
        } else {
            mn += step;
            err += cross;
        }
        maj = next;
        // The walk also ends if the minor coordinate leaves the range spanned by the two ends.
        if (mn < loMin || mn > hiMin)
            break;
        plot(maj, mn);
    }
}

void DrawSmoothLine(const Target& dst, const Format& f, double x1, double y1, double x2, double y2,
                    const Rgba& c)
{
    if (f.bpp != 16 && f.bpp != 32)
        return;
    // Ends are truncated to whole pixels and ordered so y never decreases; sx carries the x
    // direction.
    int xa = static_cast<int>(x1), ya = static_cast<int>(y1), xb = static_cast<int>(x2), yb = static_cast<int>(y2);
    if (yb < ya) {
        std::swap(xa, xb);
        std::swap(ya, yb);
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    int adx = xb - xa;
    const int ady = yb - ya;
    int sx = 1;
    if (adx < 0) {
        sx = -1;
        adx = -adx;
    }
    // The colour is packed without its alpha; alpha enters only as the blend weight.
    uint32_t colour = 0;
    const uint32_t v[3] = {c.r, c.g, c.b};
    for (int ch = 0; ch < 3; ++ch) {
        const uint32_t m = f.mask[ch] & 0xFFFFFF;
        colour |= ((m * v[ch]) >> 8) & m;
    }
    const bool packed = f.layout == Layout::Packed565 || f.layout == Layout::Packed555;
    auto blend = [&](int x, int y, uint32_t w) {
        // cw is the line colour's weight and w the share left to the destination: at alpha 255, w
        // = 64 gives cw = 191, and the neighbour, given 255 - w, gets cw = 64. The packed forms
        // blend with five-bit weights (cw >> 3).
        const uint32_t cw = c.a == 255 ? 255 - w : ((255 - w) * (c.a + 1)) >> 8;
        PlotAt(dst, f, x, y, [&](uint32_t d) {
            if (packed)
                return Format::Fold(((f.Spread(colour) * (cw >> 3)) >> 5) & f.spreadMask) +
                       Format::Fold(((f.Spread(d) * ((256 - cw) >> 3)) >> 5) & f.spreadMask);
            uint32_t p = 0;
            for (int ch = 0; ch < 3; ++ch) {
                const uint32_t m = f.mask[ch];
                p |= (((colour & m) * cw + (d & m) * (256 - cw)) >> 8) & m;
            }
            return p;
        });
    };
    // The start weight comes from the fractional parts of the first end, held in 16.16.
    int64_t e = static_cast<int64_t>(std::fabs(y1 - ya) * std::fabs(x1 - xa) * 65536);
    blend(xa, ya, static_cast<uint32_t>(e >> 8));
    int x = xa, y = ya;
    // Steep lines step y and move x when the 16.16 accumulator passes 0x10000, keeping its
    // fraction. A line with adx == ady takes the shallow branch, and a shallow one with adx 0 or 1
    // draws only its two ends.
    if (adx < ady) {
        const int64_t stepE = Detail::FixedStep(std::fabs(x2 - x1), y2 - y1);
        for (int i = 1; i < ady; ++i) {
            e += stepE;
            if (e >= 0x10000) {
                e &= 0xFFFF;
                x += sx;
            }
            ++y;
            const uint32_t w = static_cast<uint32_t>(e >> 8) & 0xFF;
            blend(x, y, w);
            // The second pixel of the pair takes the remaining weight and is drawn only while
            // inside the target's columns.
            if (x + sx >= 0 && x + sx <= dst.width - 1)
                blend(x + sx, y, 255 - w);
        }
    } else if (adx > 1) {
        const int64_t stepE = Detail::FixedStep(y2 - y1, std::fabs(x2 - x1));
        for (int i = 1; i < adx; ++i) {
            e += stepE;
            if (e >= 0x10000) {
                e &= 0xFFFF;
                ++y;
            }
            x += sx;
            const uint32_t w = static_cast<uint32_t>(e >> 8) & 0xFF;
            blend(x, y, w);
            if (y + 1 <= dst.height - 1)
                blend(x, y + 1, 255 - w);
        }
    }
    // The last end takes the weight left in the accumulator.
    blend(xb, yb, static_cast<uint32_t>(e >> 8) & 0xFF);
}

void FillCoverageSpans(const Target& dst, const Format& f, const Span* spans, int count, const Rgba& c,
                       const uint8_t* coverage, int maskX, int maskY, int maskRow)
{
    if (f.bpp != 16 && f.bpp != 32)
        return;
    uint32_t packed = 0;
    const uint32_t v[3] = {c.r, c.g, c.b};
    for (int ch = 0; ch < 3; ++ch)
        packed |= ((f.mask[ch] * v[ch]) >> 8) & f.mask[ch];
    for (int i = 0; i < count; ++i) {
        const Span& s = spans[i];
        // Coverage is addressed relative to the mask origin, maskRow bytes per row, so every span
        // must lie inside the mask.
        const uint8_t* cov = coverage + static_cast<intptr_t>(s.mY - maskY) * maskRow + (s.mX - maskX);
        for (int k = 0; k < s.mWidth; ++k) {
            // (cov + 1) * alpha >> 8 maps full coverage at alpha 255 to 256 * 255 >> 8 = 255, and
            // coverage 0 to 0.
            const uint32_t a = ((cov[k] + 1u) * c.a) >> 8;
            PlotAt(dst, f, s.mX + k, s.mY, [&](uint32_t d) {
                uint32_t p = 0;
                for (int ch = 0; ch < 3; ++ch) {
                    const uint32_t m = f.mask[ch];
                    p |= (((d & m) * (256 - a) + (packed & m) * a) >> 8) & m;
                }
                return p;
            });
        }
    }
}

} // namespace Pavo::Surface
