// "j2k-codec.dll" over OpenJPEG. A handle keeps the whole encoded file in memory: the
// header is parsed once at open (size, components, resolution count), and every decode
// runs a fresh OpenJPEG decompressor over those bytes, so a handle can decode more than once.
#include "platform/j2k/J2kCodec.h"

#include "platform/win32/WinCrt.h"

#include <openjpeg.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

thread_local int tLastError = J2K_OK;

// Encoded files larger than this are refused rather than buffered.
constexpr size_t kMaxEncodedSize = 256u * 1024 * 1024;

// Memory the decoder may hold beyond the caller's buffer: pictures whose samples need more are
// decoded an area at a time (bands of rows, cut into columns when a band alone needs more).
constexpr size_t kDecodeBudget = 64u * 1024 * 1024;
// Tests lower it to show banding on pictures a fraction of the size.
std::atomic<size_t> gDecodeBudget{kDecodeBudget};
// Areas are whole multiples of this many rows and columns at the decoded level.
constexpr int kBandUnit = 64;
// Most columns a band is cut into: beyond that each area's fixed cost outweighs what it saves.
constexpr int kMaxBandColumns = 64;
// Bytes OpenJPEG keeps per code-block of a tile whatever the decoded area (its bookkeeping).
constexpr size_t kCodeBlockRecord = 256;

// What an area decode costs for one component: its subsampling and wavelet layout.
struct CompLayout
{
    int dx = 1, dy = 1;
    int resolutions = 1;
    // log2 of the code-block size. Precincts smaller than a code-block shrink the blocks (and so
    // what an area costs); the header info does not report them reliably, so they are not counted.
    int cblkw = 6, cblkh = 6;
    int margin = 2; // samples the inverse filter reads beyond an area, in every sub-band
};

struct J2KHandle
{
    std::vector<uint8_t> data;
    OPJ_CODEC_FORMAT format = OPJ_CODEC_UNKNOWN;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int components = 0;
    int resolutions = 1;
    int tileW = 0, tileH = 0; // the tile size, clipped to the picture
    CompLayout layout[4];
    void* userData = nullptr;
    void (*closeFn)(void*) = nullptr;
};

int Fail(int error)
{
    tLastError = error;
    return error;
}

void* FailNull(int error)
{
    tLastError = error;
    return nullptr;
}

// --- OpenJPEG stream over the handle's bytes ---

struct MemoryStream
{
    const uint8_t* data;
    size_t size;
    size_t pos;
};

OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    if (s->pos >= s->size)
        return static_cast<OPJ_SIZE_T>(-1);
    size_t n = std::min<size_t>(count, s->size - s->pos);
    std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return n;
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    if (count < 0 ? static_cast<size_t>(-count) > s->pos : static_cast<size_t>(count) > s->size - s->pos)
        return -1;
    s->pos = static_cast<size_t>(static_cast<OPJ_OFF_T>(s->pos) + count);
    return count;
}

OPJ_BOOL StreamSeek(OPJ_OFF_T offset, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    if (offset < 0 || static_cast<uint64_t>(offset) > s->size)
        return OPJ_FALSE;
    s->pos = static_cast<size_t>(offset);
    return OPJ_TRUE;
}

void QuietMessage(const char*, void*) {}

// One decompressor with its stream, positioned after the main header.
struct Decoder
{
    MemoryStream mem{};
    opj_stream_t* stream = nullptr;
    opj_codec_t* codec = nullptr;
    opj_image_t* image = nullptr;

    ~Decoder()
    {
        if (image)
            opj_image_destroy(image);
        if (codec)
            opj_destroy_codec(codec);
        if (stream)
            opj_stream_destroy(stream);
    }

    bool Open(const std::vector<uint8_t>& bytes, OPJ_CODEC_FORMAT format)
    {
        mem = MemoryStream{bytes.data(), bytes.size(), 0};
        stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
        codec = opj_create_decompress(format);
        if (!stream || !codec)
            return false;
        opj_stream_set_read_function(stream, StreamRead);
        opj_stream_set_skip_function(stream, StreamSkip);
        opj_stream_set_seek_function(stream, StreamSeek);
        opj_stream_set_user_data(stream, &mem, nullptr);
        opj_stream_set_user_data_length(stream, bytes.size());
        opj_set_error_handler(codec, QuietMessage, nullptr);
        opj_set_warning_handler(codec, QuietMessage, nullptr);
        opj_set_info_handler(codec, QuietMessage, nullptr);
        opj_dparameters_t params;
        opj_set_default_decoder_parameters(&params);
        if (!opj_setup_decoder(codec, &params))
            return false;
        return opj_read_header(stream, codec, &image) && image;
    }
};

OPJ_CODEC_FORMAT DetectFormat(const std::vector<uint8_t>& d)
{
    static const uint8_t kJp2Signature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    if (d.size() >= 4 && d[0] == 0xFF && d[1] == 0x4F && d[2] == 0xFF && d[3] == 0x51)
        return OPJ_CODEC_J2K;
    if (d.size() >= 12 && std::memcmp(d.data(), kJp2Signature, 12) == 0)
        return OPJ_CODEC_JP2;
    return OPJ_CODEC_UNKNOWN;
}

int CeilShift(int v, int shift)
{
    return static_cast<int>((static_cast<long long>(v) + (1LL << shift) - 1) >> shift);
}

void LevelSize(const J2KHandle& h, int level, int* width, int* height)
{
    *width = CeilShift(h.x1, level) - CeilShift(h.x0, level);
    *height = CeilShift(h.y1, level) - CeilShift(h.y0, level);
}

// Reads the header of the buffered bytes into the handle's fields.
int ParseHeader(J2KHandle& h)
{
    h.format = DetectFormat(h.data);
    if (h.format == OPJ_CODEC_UNKNOWN)
        return J2K_ERR_FORMAT;
    Decoder dec;
    if (!dec.Open(h.data, h.format))
        return J2K_ERR_HEADER;
    const opj_image_t* img = dec.image;
    if (img->numcomps == 0 || img->numcomps > 4 || img->x1 <= img->x0 || img->y1 <= img->y0)
        return J2K_ERR_UNSUPPORTED;
    long long w = static_cast<long long>(img->x1) - img->x0;
    long long hgt = static_cast<long long>(img->y1) - img->y0;
    if (img->x1 > 0x7FFFFFFFu || img->y1 > 0x7FFFFFFFu || w > kJ2KMaxSide || hgt > kJ2KMaxSide ||
        w * hgt > kJ2KMaxPixels)
        return J2K_ERR_TOO_LARGE;
    for (OPJ_UINT32 c = 0; c < img->numcomps; ++c)
        if (img->comps[c].prec == 0 || img->comps[c].prec > 31 || img->comps[c].dx == 0 ||
            img->comps[c].dy == 0)
            return J2K_ERR_UNSUPPORTED;
    h.x0 = static_cast<int>(img->x0);
    h.y0 = static_cast<int>(img->y0);
    h.x1 = static_cast<int>(img->x1);
    h.y1 = static_cast<int>(img->y1);
    h.components = static_cast<int>(img->numcomps);
    h.resolutions = 1;
    h.tileW = static_cast<int>(w);
    h.tileH = static_cast<int>(hgt);
    for (int c = 0; c < h.components; ++c) {
        h.layout[c].dx = static_cast<int>(img->comps[c].dx);
        h.layout[c].dy = static_cast<int>(img->comps[c].dy);
    }
    if (opj_codestream_info_v2_t* info = opj_get_cstr_info(dec.codec)) {
        if (info->tdx > 0 && info->tdy > 0) {
            h.tileW = static_cast<int>(std::min<long long>(w, info->tdx));
            h.tileH = static_cast<int>(std::min<long long>(hgt, info->tdy));
        }
        if (const opj_tccp_info_t* tccp = info->m_default_tile_info.tccp_info) {
            h.resolutions = static_cast<int>(tccp[0].numresolutions);
            for (int c = 0; c < h.components && c < static_cast<int>(info->nbcomps); ++c) {
                CompLayout& l = h.layout[c];
                l.resolutions = std::clamp(static_cast<int>(tccp[c].numresolutions), 1, 33);
                l.cblkw = std::clamp(static_cast<int>(tccp[c].cblkw), 2, 10);
                l.cblkh = std::clamp(static_cast<int>(tccp[c].cblkh), 2, 10);
                l.margin = tccp[c].qmfbid == 1 ? 2 : 3;
            }
        }
        opj_destroy_cstr_info(&info);
    }
    h.resolutions = std::clamp(h.resolutions, 1, 33);
    return J2K_OK;
}

// Parses "bpp=N,rl=M" (either may be absent; spaces ignored).
bool ParseOptions(const char* options, int* bpp, int* reduce)
{
    *bpp = 4;
    *reduce = 0;
    if (!options)
        return true;
    const char* p = options;
    while (*p) {
        while (*p == ' ' || *p == ',')
            ++p;
        if (!*p)
            break;
        const char* key = p;
        while (*p && *p != '=' && *p != ',')
            ++p;
        size_t keyLen = static_cast<size_t>(p - key);
        if (*p != '=')
            return false;
        ++p;
        char* end = nullptr;
        long value = std::strtol(p, &end, 10);
        if (end == p || value < 0 || value > 64)
            return false;
        p = end;
        if (keyLen == 3 && std::strncmp(key, "bpp", 3) == 0)
            *bpp = static_cast<int>(value);
        else if (keyLen == 2 && std::strncmp(key, "rl", 2) == 0)
            *reduce = static_cast<int>(value);
        else
            return false;
        while (*p == ' ')
            ++p;
        if (*p && *p != ',')
            return false;
    }
    return *bpp == 1 || *bpp == 3 || *bpp == 4;
}

// A component's sample scaled to 8 bits.
struct Channel
{
    const opj_image_comp_t* comp;
    int offset;
    int prec;
};

inline int To8(const Channel& ch, int raw)
{
    long long v = static_cast<long long>(raw) + ch.offset;
    long long maxv = (1LL << ch.prec) - 1;
    v = std::clamp<long long>(v, 0, maxv);
    if (ch.prec == 8)
        return static_cast<int>(v);
    return static_cast<int>((v * 255 + maxv / 2) / maxv);
}

inline uint8_t Clamp8(double v)
{
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Output rows [first, last) and columns [firstX, lastX) of a picture of width x height (at the
// decoded resolution level) written from a decoded image that holds that area: each component's
// samples start at its column originX and row originY of the whole level's component grid
// (compW x compH in all; 0 when the picture was decoded at once).
struct Band
{
    int first, last, firstX, lastX;
    int width, height;
    int compW[4], compH[4], originX[4], originY[4];
    // A band that no tile of the file reaches decodes to no samples: it reads as zeros, as the
    // missing tiles of a picture decoded at once do.
    bool missingIsZero;
};

int WritePixels(const opj_image_t* img, const Band& band, int bpp, unsigned char* out, int pitch)
{
    int n = static_cast<int>(img->numcomps);
    Channel ch[4];
    for (int c = 0; c < n; ++c) {
        const opj_image_comp_t& comp = img->comps[c];
        if ((!comp.data || comp.w == 0 || comp.h == 0) && !band.missingIsZero)
            return J2K_ERR_DECODE;
        ch[c] = Channel{&comp, comp.sgnd ? static_cast<int>(1u << (comp.prec - 1)) : 0,
                        static_cast<int>(comp.prec)};
    }
    bool colour = n >= 3;
    bool ycc =
        colour && (img->color_space == OPJ_CLRSPC_SYCC ||
                   ((img->color_space == OPJ_CLRSPC_UNKNOWN || img->color_space == OPJ_CLRSPC_UNSPECIFIED) &&
                    (img->comps[1].dx > img->comps[0].dx || img->comps[1].dy > img->comps[0].dy)));
    if (img->color_space == OPJ_CLRSPC_CMYK || img->color_space == OPJ_CLRSPC_EYCC)
        return J2K_ERR_UNSUPPORTED;
    int alphaIndex = (n == 2 || n == 4) ? n - 1 : -1;
    const int width = band.width, height = band.height;

    // The common picture: 8-bit unsigned RGB or RGBA, every component at full size, to 4-byte
    // pixels; the same bytes as the general loop below, a row at a time.
    bool plain = bpp == 4 && colour && !ycc;
    for (int c = 0; c < n && plain; ++c) {
        const opj_image_comp_t& comp = img->comps[c];
        plain = comp.data && comp.prec == 8 && !comp.sgnd && band.compW[c] == width &&
                band.compH[c] == height && band.originX[c] == band.firstX &&
                comp.w == static_cast<OPJ_UINT32>(band.lastX - band.firstX);
    }
    if (plain) {
        for (int y = band.first; y < band.last; ++y) {
            const OPJ_INT32* rows[4] = {};
            for (int c = 0; c < n; ++c)
                rows[c] = img->comps[c].data +
                          std::clamp<long long>(y - band.originY[c], 0, img->comps[c].h - 1) * img->comps[c].w;
            unsigned char* px = out + static_cast<size_t>(y) * static_cast<size_t>(pitch) +
                                static_cast<size_t>(band.firstX) * 4;
            for (int x = 0; x < band.lastX - band.firstX; ++x, px += 4) {
                px[0] = static_cast<unsigned char>(std::clamp(rows[2][x], 0, 255));
                px[1] = static_cast<unsigned char>(std::clamp(rows[1][x], 0, 255));
                px[2] = static_cast<unsigned char>(std::clamp(rows[0][x], 0, 255));
                px[3] = static_cast<unsigned char>(alphaIndex >= 0 ? std::clamp(rows[alphaIndex][x], 0, 255)
                                                                   : 255);
            }
        }
        return J2K_OK;
    }

    auto sample = [&](int c, int x, int y) {
        const opj_image_comp_t& comp = *ch[c].comp;
        if (!comp.data || comp.w == 0 || comp.h == 0)
            return To8(ch[c], 0);
        long long cx = band.compW[c] == width ? x : static_cast<long long>(x) * band.compW[c] / width;
        long long cy = band.compH[c] == height ? y : static_cast<long long>(y) * band.compH[c] / height;
        cx = std::clamp<long long>(cx - band.originX[c], 0, comp.w - 1);
        cy = std::clamp<long long>(cy - band.originY[c], 0, comp.h - 1);
        return To8(ch[c], comp.data[cy * comp.w + cx]);
    };

    for (int y = band.first; y < band.last; ++y) {
        unsigned char* row = out + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for (int x = band.firstX; x < band.lastX; ++x) {
            int r, g, b;
            if (!colour) {
                r = g = b = sample(0, x, y);
            } else if (ycc) {
                double Y = sample(0, x, y), cb = sample(1, x, y) - 128.0, cr = sample(2, x, y) - 128.0;
                r = Clamp8(Y + 1.402 * cr);
                g = Clamp8(Y - 0.344136 * cb - 0.714136 * cr);
                b = Clamp8(Y + 1.772 * cb);
            } else {
                r = sample(0, x, y);
                g = sample(1, x, y);
                b = sample(2, x, y);
            }
            unsigned char* px = row + static_cast<size_t>(x) * bpp;
            if (bpp == 1) {
                px[0] = static_cast<unsigned char>((r * 77 + g * 150 + b * 29 + 128) >> 8);
                continue;
            }
            px[0] = static_cast<unsigned char>(b);
            px[1] = static_cast<unsigned char>(g);
            px[2] = static_cast<unsigned char>(r);
            if (bpp == 4)
                px[3] = static_cast<unsigned char>(alphaIndex >= 0 ? sample(alphaIndex, x, y) : 255);
        }
    }
    return J2K_OK;
}

int CeilDiv(int v, int d)
{
    return static_cast<int>((static_cast<long long>(v) + d - 1) / d);
}

long long CeilDivLL(long long v, long long d)
{
    return (v + d - 1) / d;
}

// Samples of one sub-band that OpenJPEG decodes for an area `window` samples long of a
// component `extent` long: every code-block the area reaches once widened by the inverse
// filter's margin, counted where the area starts just short of a code-block's edge (so it
// reaches one block more on each side than its length alone needs).
long long BandSpan(long long extent, long long window, int scale, int block, int margin)
{
    const long long bandExtent = (extent + (1LL << scale) - 1) >> scale;
    const long long reach = ((window + (1LL << scale) - 1) >> scale) + 1 + 2LL * margin;
    const long long blocks = ((reach + (1LL << block) - 1) >> block) + 1;
    return std::min(bandExtent, blocks << block);
}

// Code-block samples OpenJPEG holds for one component of an area of cols x rows on the
// reference grid decoded at `reduce` levels down. Whole code-blocks are decoded at every level
// the area reaches, so a thin band costs a strip of code-blocks at each level however few rows
// it has. Called with the whole tile, it counts every code-block of the tile.
long long CodeBlockSamples(const CompLayout& l, const J2KHandle& h, long long cols, long long rows, int reduce,
                           long long* blockCount = nullptr)
{
    const long long tileW = CeilDivLL(h.tileW, l.dx), tileH = CeilDivLL(h.tileH, l.dy);
    const long long w = CeilDivLL(cols, l.dx) + 1, hgt = CeilDivLL(rows, l.dy) + 1;
    long long samples = 0;
    for (int r = 0; r < l.resolutions - reduce; ++r) {
        const int scale = r == 0 ? l.resolutions - 1 : l.resolutions - r;
        const int bw = l.cblkw, bh = l.cblkh;
        const int bands = r == 0 ? 1 : 3;
        samples += bands * BandSpan(tileW, w, scale, bw, l.margin) * BandSpan(tileH, hgt, scale, bh, l.margin);
        if (blockCount) {
            const long long bandW = (tileW + (1LL << scale) - 1) >> scale;
            const long long bandH = (tileH + (1LL << scale) - 1) >> scale;
            *blockCount += bands * (((bandW + (1LL << bw) - 1) >> bw) + 1) * (((bandH + (1LL << bh) - 1) >> bh) + 1);
        }
    }
    return samples;
}

// Bytes an area decode of cols x rows (reference grid) holds beyond the output: the decoded
// code-blocks of every component, the wavelet work area of one component at a time (about twice
// its code-blocks), the area's own samples, and the bookkeeping of every code-block of the tile.
size_t AreaCost(const J2KHandle& h, long long cols, long long rows, int reduce)
{
    long long blocks = 0, most = 0, all = 0, own = 0;
    for (int c = 0; c < h.components; ++c) {
        const CompLayout& l = h.layout[c];
        const long long samples = CodeBlockSamples(l, h, cols, rows, reduce);
        CodeBlockSamples(l, h, h.tileW, h.tileH, reduce, &blocks);
        all += samples;
        most = std::max(most, samples);
        own += ((CeilDivLL(cols, l.dx) >> reduce) + 1) * ((CeilDivLL(rows, l.dy) >> reduce) + 1);
    }
    return static_cast<size_t>(4 * (all + 2 * most + own)) + kCodeBlockRecord * static_cast<size_t>(blocks);
}

// Size on the reference grid of the areas a picture too large to decode at once is decoded in:
// the fewest areas whose decode fits the budget (bands of whole rows when they fit, else bands
// cut into columns), whole multiples of kBandUnit rows and columns at the decoded level. When
// no area fits, the cheapest.
struct AreaSize
{
    long long cols, rows;
};

AreaSize PlanAreas(const J2KHandle& h, int reduce)
{
    const long long unit = static_cast<long long>(kBandUnit) << reduce;
    const long long width = h.x1 - h.x0, height = h.y1 - h.y0;
    const size_t budget = gDecodeBudget.load();
    AreaSize best{unit, unit};
    long long bestCount = -1;
    size_t cheapest = SIZE_MAX;
    long long lastCols = 0;
    for (int pieces = 1; pieces <= kMaxBandColumns && lastCols != unit; ++pieces) {
        const long long cols = std::max(unit, CeilDivLL(CeilDivLL(width, pieces), unit) * unit);
        if (cols == lastCols)
            continue;
        lastCols = cols;
        const size_t thinnest = AreaCost(h, cols, unit, reduce);
        if (thinnest > budget) {
            if (bestCount < 0 && thinnest < cheapest) {
                cheapest = thinnest;
                best = AreaSize{cols, unit};
            }
            continue;
        }
        // The tallest band of this width that fits, in units.
        long long lo = 1, hi = CeilDivLL(height, unit);
        while (lo < hi) {
            const long long mid = (lo + hi + 1) / 2;
            if (AreaCost(h, cols, mid * unit, reduce) <= budget)
                lo = mid;
            else
                hi = mid - 1;
        }
        const long long count = CeilDivLL(width, cols) * CeilDivLL(height, lo * unit);
        if (bestCount < 0 || count < bestCount) {
            bestCount = count;
            best = AreaSize{cols, lo * unit};
        }
    }
    return best;
}

int DecodeInto(J2KHandle* h, int width, int height, int reduce, int bpp, unsigned char* buffer, int pitch)
{
    Band band{0, height, 0, width, width, height, {}, {}, {}, {}, false};
    for (int c = 0; c < h->components; ++c) {
        const int dx = h->layout[c].dx, dy = h->layout[c].dy;
        band.compW[c] = CeilShift(CeilDiv(h->x1, dx), reduce) - CeilShift(CeilDiv(h->x0, dx), reduce);
        band.compH[c] = CeilShift(CeilDiv(h->y1, dy), reduce) - CeilShift(CeilDiv(h->y0, dy), reduce);
    }
    // The codec holds every component as 32-bit samples: a picture whose samples exceed the budget
    // is decoded an area at a time, each converted into the output before the next is opened.
    const size_t wholeBytes = static_cast<size_t>(h->components) * 4 * static_cast<size_t>(width) * height;
    if (wholeBytes <= gDecodeBudget.load()) {
        Decoder whole;
        if (!whole.Open(h->data, h->format))
            return J2K_ERR_HEADER;
        if (reduce > 0 && !opj_set_decoded_resolution_factor(whole.codec, static_cast<OPJ_UINT32>(reduce)))
            return J2K_ERR_RESOLUTION;
        if (!opj_decode(whole.codec, whole.stream, whole.image) ||
            !opj_end_decompress(whole.codec, whole.stream))
            return J2K_ERR_DECODE;
        if (whole.image->numcomps != static_cast<OPJ_UINT32>(h->components))
            return J2K_ERR_UNSUPPORTED;
        return WritePixels(whole.image, band, bpp, buffer, pitch);
    }
    const AreaSize area = PlanAreas(*h, reduce);
    band.missingIsZero = true;
    const int levelX0 = CeilShift(h->x0, reduce), levelY0 = CeilShift(h->y0, reduce);
    for (long long top = h->y0; top < h->y1; top += area.rows) {
        const int y0 = static_cast<int>(top);
        const int y1 = static_cast<int>(std::min<long long>(top + area.rows, h->y1));
        band.first = CeilShift(y0, reduce) - levelY0;
        band.last = CeilShift(y1, reduce) - levelY0;
        if (band.first >= band.last)
            continue;
        for (long long left = h->x0; left < h->x1; left += area.cols) {
            const int x0 = static_cast<int>(left);
            const int x1 = static_cast<int>(std::min<long long>(left + area.cols, h->x1));
            band.firstX = CeilShift(x0, reduce) - levelX0;
            band.lastX = CeilShift(x1, reduce) - levelX0;
            if (band.firstX >= band.lastX)
                continue;
            // A fresh decompressor per area: one that decoded an area keeps what it decoded.
            Decoder dec;
            if (!dec.Open(h->data, h->format))
                return J2K_ERR_HEADER;
            if (reduce > 0 &&
                !opj_set_decoded_resolution_factor(dec.codec, static_cast<OPJ_UINT32>(reduce)))
                return J2K_ERR_RESOLUTION;
            if (!opj_set_decode_area(dec.codec, dec.image, x0, y0, x1, y1) ||
                !opj_decode(dec.codec, dec.stream, dec.image) || !opj_end_decompress(dec.codec, dec.stream))
                return J2K_ERR_DECODE;
            if (dec.image->numcomps != static_cast<OPJ_UINT32>(h->components))
                return J2K_ERR_UNSUPPORTED;
            for (int c = 0; c < h->components; ++c) {
                const int dx = static_cast<int>(dec.image->comps[c].dx);
                const int dy = static_cast<int>(dec.image->comps[c].dy);
                band.originX[c] = CeilShift(CeilDiv(x0, dx), reduce) - CeilShift(CeilDiv(h->x0, dx), reduce);
                band.originY[c] = CeilShift(CeilDiv(y0, dy), reduce) - CeilShift(CeilDiv(h->y0, dy), reduce);
            }
            if (int err = WritePixels(dec.image, band, bpp, buffer, pitch))
                return err;
        }
    }
    return J2K_OK;
}

J2KHandle* NewHandle(std::vector<uint8_t>&& data)
{
    auto* h = new (std::nothrow) J2KHandle;
    if (!h)
        return nullptr;
    h->data = std::move(data);
    return h;
}

} // namespace

extern "C" {

int J2K_getVersion()
{
    return kJ2KCodecVersion;
}

void* J2K_OpenCustom(void* userData, const J2K_Callbacks* callbacks)
{
    if (!callbacks || !callbacks->read)
        return FailNull(J2K_ERR_ARGUMENT);
    std::vector<uint8_t> data;
    if (callbacks->seek && callbacks->seek(userData, 0) != 0)
        return FailNull(J2K_ERR_READ);
    constexpr int kChunk = 64 * 1024;
    for (;;) {
        size_t old = data.size();
        if (old + kChunk > kMaxEncodedSize)
            return FailNull(J2K_ERR_TOO_LARGE);
        data.resize(old + kChunk);
        int got = callbacks->read(data.data() + old, kChunk, userData);
        if (got < 0 || got > kChunk)
            return FailNull(J2K_ERR_READ);
        data.resize(old + static_cast<size_t>(got));
        if (got == 0)
            break;
    }
    J2KHandle* h = NewHandle(std::move(data));
    if (!h)
        return FailNull(J2K_ERR_TOO_LARGE);
    if (int err = ParseHeader(*h)) {
        delete h;
        return FailNull(err);
    }
    h->userData = userData;
    h->closeFn = callbacks->close;
    tLastError = J2K_OK;
    return h;
}

void* J2K_OpenFile(const char* fileName)
{
    if (!fileName)
        return FailNull(J2K_ERR_ARGUMENT);
    FILE* f = nullptr;
    if (fopen_s(&f, fileName, "rb") != 0 || !f)
        return FailNull(J2K_ERR_READ);
    J2K_Callbacks cb{
        [](void* file, int offset) { return std::fseek(static_cast<FILE*>(file), offset, SEEK_SET); },
        [](void* buffer, int size, void* file) {
            return static_cast<int>(
                std::fread(buffer, 1, static_cast<size_t>(size), static_cast<FILE*>(file)));
        },
        [](void* file) { std::fclose(static_cast<FILE*>(file)); },
    };
    void* h = J2K_OpenCustom(f, &cb);
    if (!h)
        std::fclose(f);
    return h;
}

void J2K_Close(void* handle)
{
    auto* h = static_cast<J2KHandle*>(handle);
    if (!h)
        return;
    if (h->closeFn)
        h->closeFn(h->userData);
    delete h;
}

int J2K_GetInfo(void* handle, int* width, int* height, int* components)
{
    auto* h = static_cast<J2KHandle*>(handle);
    if (!h)
        return Fail(J2K_ERR_ARGUMENT);
    if (width)
        *width = h->x1 - h->x0;
    if (height)
        *height = h->y1 - h->y0;
    if (components)
        *components = h->components;
    return Fail(J2K_OK);
}

int J2K_GetResolutionDimensions(void* handle, int level, int* width, int* height)
{
    auto* h = static_cast<J2KHandle*>(handle);
    if (!h || !width || !height)
        return Fail(J2K_ERR_ARGUMENT);
    if (level < 0 || level >= h->resolutions)
        return Fail(J2K_ERR_RESOLUTION);
    LevelSize(*h, level, width, height);
    return Fail(J2K_OK);
}

int J2K_Decode(void* handle, unsigned char* buffer, int bufferSize, const char* options, int pitch)
{
    auto* h = static_cast<J2KHandle*>(handle);
    if (!h || !buffer || bufferSize <= 0)
        return Fail(J2K_ERR_ARGUMENT);
    int bpp = 0, reduce = 0;
    if (!ParseOptions(options, &bpp, &reduce))
        return Fail(J2K_ERR_OPTIONS);
    if (reduce >= h->resolutions)
        return Fail(J2K_ERR_RESOLUTION);
    int width = 0, height = 0;
    LevelSize(*h, reduce, &width, &height);
    if (width <= 0 || height <= 0)
        return Fail(J2K_ERR_RESOLUTION);
    if (static_cast<long long>(pitch) < static_cast<long long>(width) * bpp ||
        static_cast<long long>(pitch) * (height - 1) + static_cast<long long>(width) * bpp > bufferSize)
        return Fail(J2K_ERR_BUFFER);

    return Fail(DecodeInto(h, width, height, reduce, bpp, buffer, pitch));
}

int J2K_getLastError()
{
    return tLastError;
}

const char* J2K_getErrorStr(int error)
{
    switch (error) {
    case J2K_OK:
        return "no error";
    case J2K_ERR_ARGUMENT:
        return "invalid argument";
    case J2K_ERR_READ:
        return "cannot read the stream";
    case J2K_ERR_FORMAT:
        return "not a JPEG 2000 file";
    case J2K_ERR_HEADER:
        return "corrupt JPEG 2000 header";
    case J2K_ERR_DECODE:
        return "JPEG 2000 decoding failed";
    case J2K_ERR_TOO_LARGE:
        return "image too large";
    case J2K_ERR_UNSUPPORTED:
        return "unsupported image layout";
    case J2K_ERR_BUFFER:
        return "output buffer too small";
    case J2K_ERR_OPTIONS:
        return "invalid decode options";
    case J2K_ERR_RESOLUTION:
        return "resolution level out of range";
    default:
        return "unknown error";
    }
}

} // extern "C"

namespace Pavo {

void SetJ2KDecodeBudget(size_t bytes)
{
    gDecodeBudget = bytes ? bytes : kDecodeBudget;
}

} // namespace Pavo
