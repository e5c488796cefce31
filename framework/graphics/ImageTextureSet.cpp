// Texture sets: piece planning, format choice, upload with repeated edges, read-back, and the
// drawing of a set's pieces at a position or through a matrix.
#include "framework/graphics/ImageTextureSet.h"

#include "framework/graphics/D3DInterface.h"
#include "framework/images/MemoryImage.h"

#include <algorithm>
#include <cstring>

namespace Pavo {

// Builds the DirectDraw pixel format for one TEXFMT value. Any other value leaves the struct zero
// apart from dwSize. IdentifyTextureFormat compares against exactly these flags and masks, so a
// change here changes which device formats are recognised.
void FillTexturePixelFormat(int32_t format, DDPIXELFORMAT& pf)
{
    std::memset(&pf, 0, sizeof(pf));
    pf.dwSize = sizeof(pf);
    switch (format) {
    case TEXFMT_A8R8G8B8:
        pf.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
        pf.dwRGBBitCount = 32;
        pf.dwRGBAlphaBitMask = 0xFF000000;
        pf.dwRBitMask = 0x00FF0000;
        pf.dwGBitMask = 0x0000FF00;
        pf.dwBBitMask = 0x000000FF;
        break;
    case TEXFMT_A4R4G4B4:
        pf.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
        pf.dwRGBBitCount = 16;
        pf.dwRGBAlphaBitMask = 0xF000;
        pf.dwRBitMask = 0x0F00;
        pf.dwGBitMask = 0x00F0;
        pf.dwBBitMask = 0x000F;
        break;
    case TEXFMT_R5G6B5:
        pf.dwFlags = DDPF_RGB;
        pf.dwRGBBitCount = 16;
        pf.dwRBitMask = 0xF800;
        pf.dwGBitMask = 0x07E0;
        pf.dwBBitMask = 0x001F;
        break;
    case TEXFMT_PALETTE8:
        pf.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
        pf.dwRGBBitCount = 8;
        break;
    default:
        break;
    }
}

// The palette format is matched on flags and bit count alone. The other three must match every
// compared field, so a 32-bit format without DDPF_ALPHAPIXELS, for instance, is not taken for
// A8R8G8B8.
int32_t IdentifyTextureFormat(const DDPIXELFORMAT& pf)
{
    if (pf.dwFlags == (DDPF_RGB | DDPF_PALETTEINDEXED8) && pf.dwRGBBitCount == 8)
        return TEXFMT_PALETTE8;
    for (int32_t format : {TEXFMT_A8R8G8B8, TEXFMT_A4R4G4B4, TEXFMT_R5G6B5}) {
        DDPIXELFORMAT want;
        FillTexturePixelFormat(format, want);
        if (pf.dwFlags == want.dwFlags && pf.dwRGBBitCount == want.dwRGBBitCount &&
            pf.dwRGBAlphaBitMask == want.dwRGBAlphaBitMask && pf.dwRBitMask == want.dwRBitMask &&
            pf.dwGBitMask == want.dwGBitMask && pf.dwBBitMask == want.dwBBitMask)
            return format;
    }
    return TEXFMT_NONE;
}

// The format values are distinct bits (1, 2, 4, 8), so ORing each enumerated format into the mask
// builds the set of usable formats. Refresh later tests that set bit by bit; an unrecognised
// format adds 0.
HRESULT AccumulateTextureFormat(LPDDPIXELFORMAT pf, LPVOID context)
{
    if (pf && context)
        *static_cast<uint32_t*>(context) |= uint32_t(IdentifyTextureFormat(*pf));
    return D3DENUMRET_OK;
}

// Keeps the top four bits of each channel: 0xFF8040C0 gives A=F, R=8, G=4, B=C, which is 0xF84C.
uint16_t ToA4R4G4B4(uint32_t c)
{
    return uint16_t((c >> 28) << 12 | ((c >> 20) & 0xF) << 8 | ((c >> 12) & 0xF) << 4 | ((c >> 4) & 0xF));
}

// Drops alpha and keeps the top 5, 6 and 5 bits of red, green and blue: 0xFF8040C0 gives 16, 16
// and 24, packed as 0x8218.
uint16_t ToR5G6B5(uint32_t c)
{
    return uint16_t(((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F));
}

// Each nibble goes to the top of its byte with a zero low nibble, so 0xF84C reads back as
// 0xF08040C0, not as the 0xFF8040C0 it came from.
uint32_t FromA4R4G4B4(uint16_t t)
{
    return uint32_t(t >> 12) << 28 | uint32_t((t >> 8) & 0xF) << 20 | uint32_t((t >> 4) & 0xF) << 12 |
           uint32_t(t & 0xF) << 4;
}

// Alpha is always 0xFF because the texel has none. 0x8218 reads back as 0xFF8040C0 because that
// colour's dropped low bits were already zero.
uint32_t FromR5G6B5(uint16_t t)
{
    return 0xFF000000u | uint32_t(t >> 11) << 19 | uint32_t((t >> 5) & 0x3F) << 10 | uint32_t(t & 0x1F) << 3;
}

// With the small-pieces hint the device limits are not consulted. Otherwise each side is rounded
// up to a power of two, capped at the device maximum and raised to its minimum. With maximum 256,
// minimum 1 and aspect 8, a 300 x 10 request becomes 256 x 16, then 256 x 32 once the short side
// doubles.
void ChooseTexturePieceSize(int32_t& width, int32_t& height, uint32_t hints)
{
    if (hints & TEXHINT_SMALL_PIECES) {
        width = height = 64;
        return;
    }
    const D3DRendererState& s = D3DState();
    auto fit = [](int32_t want, int32_t maximum) {
        if (want >= maximum)
            return maximum;
        int32_t p = 1;
        while (p < want)
            p <<= 1;
        return p;
    };
    int32_t tw = std::max(fit(width, s.mMaxTextureWidth), s.mMinTextureWidth);
    int32_t th = std::max(fit(height, s.mMaxTextureHeight), s.mMinTextureHeight);
    const int64_t aspect = s.mMaxTextureAspectRatio;
    // The short side grows to the aspect limit; where the maximum stops it, the long side shrinks
    // instead (more pieces rather than a texture the device refuses).
    if (th < tw) {
        while (tw > th * aspect) {
            if (th * 2 <= s.mMaxTextureHeight)
                th *= 2;
            else
                tw /= 2;
        }
    } else if (tw < th) {
        while (th > tw * aspect) {
            if (tw * 2 <= s.mMaxTextureWidth)
                tw *= 2;
            else
                th /= 2;
        }
    }
    width = tw;
    height = th;
}

ImageTextureSet::~ImageTextureSet()
{
    ReleasePieces();
}

// The main piece size is fitted to the whole image. The last column and the last row are fitted
// again to the leftover pixels, and the corner to the last column's width and the last row's
// height. For a 300 x 100 image with a 256 maximum and a loose aspect limit, the main piece is 256
// x 128 and the right piece is 64 x 128 (from 44), in a 2 x 1 grid.
void ImageTextureSet::CreatePieces(const MemoryImage& image)
{
    int32_t pw = image.mWidth, ph = image.mHeight;
    ChooseTexturePieceSize(pw, ph, mTextureHints);
    mPieceWidth = pw;
    mPieceHeight = ph;
    int32_t rightW = pw, rightH = ph, bottomW = pw, bottomH = ph;
    if (image.mWidth % pw > 0) {
        rightW = image.mWidth % pw;
        rightH = ph;
        ChooseTexturePieceSize(rightW, rightH, mTextureHints);
    }
    if (image.mHeight % ph > 0) {
        bottomW = pw;
        bottomH = image.mHeight % ph;
        ChooseTexturePieceSize(bottomW, bottomH, mTextureHints);
    }
    int32_t cornerW = rightW, cornerH = bottomH;
    ChooseTexturePieceSize(cornerW, cornerH, mTextureHints);

    mColumns = (image.mWidth + pw - 1) / pw;
    mRows = (image.mHeight + ph - 1) / ph;
    mPieces.assign(size_t(mColumns) * size_t(mRows), TexturePiece{nullptr, pw, ph});
    // The last-row loop runs after the last-column loop, so the bottom size wins on the last row,
    // and the corner is assigned last of all.
    for (int32_t r = 0; r < mRows; ++r)
        mPieces[size_t(r) * mColumns + mColumns - 1] = TexturePiece{nullptr, rightW, rightH};
    for (int32_t c = 0; c < mColumns; ++c)
        mPieces[size_t(mRows - 1) * mColumns + c] = TexturePiece{nullptr, bottomW, bottomH};
    // A zero-size image gives 0 columns, 0 rows and an empty vector, on which back() must not be
    // called.
    if (!mPieces.empty())
        mPieces.back() = TexturePiece{nullptr, cornerW, cornerH};
    mCoverageX = float(image.mWidth) / float(pw);
    mCoverageY = float(image.mHeight) / float(ph);
}

// Releases every texture and the palette and resets the byte count. The grid counts and piece
// sizes are left as they were. It runs from the destructor and before Refresh rebuilds.
void ImageTextureSet::ReleasePieces()
{
    for (TexturePiece& p : mPieces)
        if (p.mTexture)
            p.mTexture->Release();
    mPieces.clear();
    mTextureBytes = 0;
    if (mPalette) {
        mPalette->Release();
        mPalette = nullptr;
    }
}

namespace {

// Stage 0 is unbound before the surface is created, and if CheckD3DResult flags that call, no
// texture is made. A null result makes Refresh give up on the whole set.
IDirectDrawSurface7* CreateTexture(IDirectDraw7* dd, IDirect3DDevice7* device, int32_t width, int32_t height,
                                   int32_t format)
{
    if (CheckD3DResult("SetTexture NULL", device->SetTexture(0, nullptr)))
        return nullptr;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.dwWidth = DWORD(width);
    desc.dwHeight = DWORD(height);
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    desc.ddsCaps.dwCaps2 = DDSCAPS2_D3DTEXTUREMANAGE;
    FillTexturePixelFormat(format, desc.ddpfPixelFormat);
    IDirectDrawSurface7* texture = nullptr;
    if (FAILED(dd->CreateSurface(&desc, &texture, nullptr)))
        return nullptr;
    return texture;
}

// The image's colour at index i: its pixels, else its palette.
struct SourcePixels
{
    // Non-null for 32-bit pixel data; when null, the palette and the row-major indices are read
    // instead.
    const uint32_t* bits;
    const uint32_t* palette;
    const uint8_t* indices;
    uint32_t At(size_t i) const { return bits ? bits[i] : palette[indices[i]]; }
};

// Copies the image rectangle at (x, y), cut to the image, into the texture's top-left and converts
// it to the texture's format. For a 64-wide texture at x = 256 in a 300-wide image, 44 texels per
// row are copied and texel 43 is repeated into texel 44; texels 45 to 63 are not written.
void UploadTexturePiece(int32_t y, const MemoryImage& image, const SourcePixels& src, IDirectDrawSurface7* texture,
                        int32_t x, int32_t textureWidth, int32_t textureHeight, int32_t format)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    if (CheckD3DResult("Lock Texture", texture->Lock(nullptr, &desc, DDLOCK_WRITEONLY | DDLOCK_WAIT, nullptr)))
        return;
    const int32_t w = std::min(textureWidth, image.mWidth - x);
    const int32_t h = std::min(textureHeight, image.mHeight - y);
    auto* base = static_cast<uint8_t*>(desc.lpSurface);
    const int32_t pitch = desc.lPitch;
    if (w > 0 && h > 0) {
        const int32_t bytes = format == TEXFMT_PALETTE8 ? 1 : (format == TEXFMT_A8R8G8B8 ? 4 : 2);
        for (int32_t row = 0; row < h; ++row) {
            uint8_t* out = base + size_t(row) * pitch;
            const size_t at = size_t(y + row) * image.mWidth + x;
            switch (format) {
            case TEXFMT_PALETTE8:
                // Indices are copied unchanged; their colours come from the palette attached to
                // each texture.
                std::memcpy(out, src.indices + at, size_t(w));
                break;
            case TEXFMT_A8R8G8B8:
                if (src.bits) {
                    std::memcpy(out, src.bits + at, size_t(w) * 4);
                } else {
                    for (int32_t i = 0; i < w; ++i)
                        reinterpret_cast<uint32_t*>(out)[i] = src.At(at + i);
                }
                break;
            case TEXFMT_A4R4G4B4:
                for (int32_t i = 0; i < w; ++i)
                    reinterpret_cast<uint16_t*>(out)[i] = ToA4R4G4B4(src.At(at + i));
                break;
            default:
                for (int32_t i = 0; i < w; ++i)
                    reinterpret_cast<uint16_t*>(out)[i] = ToR5G6B5(src.At(at + i));
                break;
            }
            // One repeated texel and row keep filtered sampling at the edge off undefined memory.
            if (w < textureWidth)
                std::memcpy(out + size_t(w) * bytes, out + size_t(w - 1) * bytes, size_t(bytes));
        }
        // The whole pitch of the last written row is copied, including its repeated texel.
        if (h < textureHeight)
            std::memcpy(base + size_t(h) * pitch, base + size_t(h - 1) * pitch, size_t(pitch));
    }
    CheckD3DResult("Texture Unlock", texture->Unlock(nullptr));
}

} // namespace

// Chooses a format, rebuilds the pieces only when the image size, the format or the hints differ
// or no pieces exist, then uploads every piece. On a failed texture it returns TEXFMT_NONE and
// sets mFormat to it; no chosen format equals TEXFMT_NONE, so the next call rebuilds.
int32_t ImageTextureSet::Refresh(MemoryImage& image, IDirect3DDevice7* device, IDirectDraw7* dd)
{
    image.DeleteDerivedBuffers();
    image.UpdateAlphaFlags();
    D3DRendererState& state = D3DState();
    const uint32_t hints = image.mTextureHints;

    // A8R8G8B8 is the default, and R5G6B5 is used for opaque images the device and hints allow.
    // The palette overrides either for palettised images. A4R4G4B4 is used when the 16-bit alpha
    // hint asks for it, or as the fallback when A8R8G8B8 is not in the mask.
    int32_t format = TEXFMT_A8R8G8B8;
    IDirectDrawPalette* palette = nullptr;
    if (!image.mHasAlpha && !image.mHasTrans && (state.mTextureFormats & TEXFMT_R5G6B5) && !(hints & TEXHINT_NO_565))
        format = TEXFMT_R5G6B5;
    if (image.IsPalettized() && (state.mTextureFormats & TEXFMT_PALETTE8)) {
        PALETTEENTRY entries[256];
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = image.mPalette[i];
            // PALETTEENTRY is red, green, blue, flags, so the colour's alpha goes into peFlags;
            // CopyToPixels reads it from there.
            entries[i] = PALETTEENTRY{BYTE(c >> 16), BYTE(c >> 8), BYTE(c), BYTE(c >> 24)};
        }
        if (SUCCEEDED(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries, &palette, nullptr)))
            format = TEXFMT_PALETTE8;
        else
            state.mTextureFormats &= ~uint32_t(TEXFMT_PALETTE8);
    }
    if (format == TEXFMT_A8R8G8B8 && (hints & TEXHINT_16BIT_ALPHA) && (state.mTextureFormats & TEXFMT_A4R4G4B4))
        format = TEXFMT_A4R4G4B4;
    if (format == TEXFMT_A8R8G8B8 && !(state.mTextureFormats & TEXFMT_A8R8G8B8))
        format = TEXFMT_A4R4G4B4;

    const bool rebuild = !(image.mWidth == mImageWidth && image.mHeight == mImageHeight && format == mFormat &&
                           hints == mTextureHints && !mPieces.empty());
    if (rebuild) {
        ReleasePieces();
        mFormat = format;
        mTextureHints = hints;
        CreatePieces(image);
    } else if (palette) {
        // The pieces keep the palette they were made with; its entries follow the image's.
        PALETTEENTRY entries[256];
        palette->GetEntries(0, 0, 256, entries);
        if (mPalette)
            mPalette->SetEntries(0, 0, 256, entries);
        palette->Release();
        palette = nullptr;
    }
    // mPalette now owns the palette made above, and ReleasePieces frees it. 1024 is 256 entries of
    // four-byte PALETTEENTRY.
    if (rebuild) {
        mPalette = palette;
        if (mPalette)
            mTextureBytes += 1024;
    }
    const int32_t bytesPerTexel = format == TEXFMT_PALETTE8 ? 1 : (format == TEXFMT_A8R8G8B8 ? 4 : 2);

    // Palettised images without 32-bit pixels are read through the palette and the indices. Other
    // images get their pixels from GetPixels when mBits is null.
    const uint32_t* bits = image.mBits;
    if (!bits && !image.IsPalettized())
        bits = image.GetPixels();
    const SourcePixels src{bits, image.mPalette, image.mPaletteIndices};
    for (int32_t r = 0; r < mRows; ++r) {
        for (int32_t c = 0; c < mColumns; ++c) {
            TexturePiece& p = mPieces[size_t(r) * mColumns + c];
            if (rebuild) {
                p.mTexture = CreateTexture(dd, device, p.mTextureWidth, p.mTextureHeight, format);
                if (!p.mTexture) {
                    // Pieces created so far stay in mPieces and are released by the next rebuild.
                    // The image size and the change count are not recorded.
                    mFormat = TEXFMT_NONE;
                    return mFormat;
                }
                if (mPalette)
                    p.mTexture->SetPalette(mPalette);
                // Counts the full texture, not just the image part: a 256 x 128 A8R8G8B8 piece
                // adds 131072 bytes.
                mTextureBytes += p.mTextureWidth * bytesPerTexel * p.mTextureHeight;
            }
            // Piece origins step by the main piece size even where an edge texture has a different
            // size, matching how WalkParts maps image positions to pieces.
            UploadTexturePiece(r * mPieceHeight, image, src, p.mTexture, c * mPieceWidth, p.mTextureWidth,
                               p.mTextureHeight, format);
        }
    }
    mImageWidth = image.mWidth;
    mImageHeight = image.mHeight;
    mChangeCount = image.mChangeCount;
    mFormat = format;
    return mFormat;
}

// Reads every piece back into pixels, which must hold mImageWidth x mImageHeight colours. A4R4G4B4
// data comes back with zero low nibbles. It returns false only when a palette format has no
// readable palette. Missing pieces and failed locks are skipped, and those pixels keep their old
// values.
bool ImageTextureSet::CopyToPixels(uint32_t* pixels) const
{
    PALETTEENTRY entries[256] = {};
    if (mFormat == TEXFMT_PALETTE8 && (!mPalette || FAILED(mPalette->GetEntries(0, 0, 256, entries))))
        return false;
    for (int32_t r = 0; r < mRows; ++r) {
        for (int32_t c = 0; c < mColumns; ++c) {
            const TexturePiece& p = Piece(c, r);
            if (!p.mTexture)
                continue;
            DDSURFACEDESC2 desc{};
            desc.dwSize = sizeof(desc);
            if (CheckD3DResult("Lock Texture",
                               p.mTexture->Lock(nullptr, &desc, DDLOCK_READONLY | DDLOCK_WAIT, nullptr)))
                continue;
            const int32_t x0 = c * mPieceWidth, y0 = r * mPieceHeight;
            // Only the image part is read, never the repeated edge texel or row.
            const int32_t w = std::min(p.mTextureWidth, mImageWidth - x0);
            const int32_t h = std::min(p.mTextureHeight, mImageHeight - y0);
            const auto* base = static_cast<const uint8_t*>(desc.lpSurface);
            for (int32_t y = 0; y < h; ++y) {
                const uint8_t* in = base + size_t(y) * desc.lPitch;
                uint32_t* out = pixels + size_t(y0 + y) * mImageWidth + x0;
                for (int32_t x = 0; x < w; ++x) {
                    switch (mFormat) {
                    case TEXFMT_A8R8G8B8: out[x] = reinterpret_cast<const uint32_t*>(in)[x]; break;
                    case TEXFMT_A4R4G4B4: out[x] = FromA4R4G4B4(reinterpret_cast<const uint16_t*>(in)[x]); break;
                    case TEXFMT_R5G6B5: out[x] = FromR5G6B5(reinterpret_cast<const uint16_t*>(in)[x]); break;
                    default: {
                        const PALETTEENTRY& e = entries[in[x]];
                        out[x] = uint32_t(e.peFlags) << 24 | uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 |
                                 e.peBlue;
                    }
                    }
                }
            }
            CheckD3DResult("Texture Unlock", p.mTexture->Unlock(nullptr));
        }
    }
    return true;
}

// Splits src into one part per piece it crosses, band by band and left to right. For each part it
// passes the piece, the part's offset from src's corner, its position inside the piece and its
// size. For 256-wide pieces and src at x = 200 with width 100, the parts are 56 wide at px 200 and
// 44 wide at px 0, at offset 56.
template <class Visit> void ImageTextureSet::WalkParts(const Rect& src, Visit visit) const
{
    if (mPieces.empty() || mPieceWidth <= 0 || mPieceHeight <= 0)
        return;
    const int32_t right = src.mX + src.mWidth, bottom = src.mY + src.mHeight;
    for (int32_t sy = src.mY; sy < bottom;) {
        const int32_t row = sy / mPieceHeight, py = sy % mPieceHeight;
        // A src reaching past the last row or column is cut there.
        if (row < 0 || row >= mRows)
            return;
        int32_t bandHeight = 0;
        for (int32_t sx = src.mX; sx < right;) {
            const int32_t column = sx / mPieceWidth, px = sx % mPieceWidth;
            if (column < 0 || column >= mColumns)
                break;
            const TexturePiece& p = Piece(column, row);
            // A piece covers pieceW x pieceH image pixels however large its texture is.
            const int32_t endX = std::min({p.mTextureWidth, mPieceWidth, px + right - sx});
            const int32_t endY = std::min({p.mTextureHeight, mPieceHeight, py + bottom - sy});
            // An empty part ends the walk; otherwise sx or sy would never advance.
            if (endX <= px || endY <= py)
                return;
            visit(p, sx - src.mX, sy - src.mY, px, py, endX - px, endY - py);
            // The band advances by the height of the last part in the row.
            bandHeight = endY - py;
            sx += endX - px;
        }
        // Reached with 0 when src has no width or starts past the last column, and the walk stops.
        if (bandHeight <= 0)
            return;
        sy += bandHeight;
    }
}

// Draws each part as a screen-space quad. Texture coordinates divide by the piece's texture size,
// not the piece size: a 44-wide part in a 64-wide texture runs u from 0 to 0.6875.
void ImageTextureSet::DrawAt(IDirect3DDevice7* device, float x, float y, const Rect& src, const Color& color) const
{
    const uint32_t diffuse = PackD3DColor(color);
    WalkParts(src, [&](const TexturePiece& p, int32_t ox, int32_t oy, int32_t px, int32_t py, int32_t w, int32_t h) {
        // The half-pixel shift lines texel centres up with pixel centres for pretransformed
        // Direct3D vertices.
        const float x0 = x - 0.5f + float(ox), y0 = y - 0.5f + float(oy);
        const float u0 = float(px) / float(p.mTextureWidth), v0 = float(py) / float(p.mTextureHeight);
        const float u1 = float(px + w) / float(p.mTextureWidth), v1 = float(py + h) / float(p.mTextureHeight);
        D3DVertex v[4];
        // The order top-left, bottom-left, top-right, bottom-right gives the strip its two
        // triangles.
        v[0] = D3DVertex{x0, y0, 0, 1, diffuse, 0, u0, v0};
        v[1] = D3DVertex{x0, y0 + float(h), 0, 1, diffuse, 0, u0, v1};
        v[2] = D3DVertex{x0 + float(w), y0, 0, 1, diffuse, 0, u1, v0};
        v[3] = D3DVertex{x0 + float(w), y0 + float(h), 0, 1, diffuse, 0, u1, v1};
        CheckD3DResult("SetTexture gTexture", device->SetTexture(0, p.mTexture));
        CheckD3DResult("DrawPrimitive (Tri) 1", device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0));
    });
}

// Places each part relative to src's top-left, or to its centre when centred. It maps the part
// through the first two rows of m and adds (tx, ty). When clip is given and any corner falls
// outside it, the clipped polygon is drawn instead of the strip.
void ImageTextureSet::DrawTransformed(const Matrix3x3& m, const Color& color, IDirect3DDevice7* device,
                                      const Rect& src, const Rect* clip, float tx, float ty, bool centred) const
{
    const uint32_t diffuse = PackD3DColor(color);
    // Centred, a 100 x 50 src spans local coordinates from (-50, -25) to (50, 25).
    const float startX = centred ? -float(src.mWidth) / 2.0f : 0.0f;
    const float startY = centred ? -float(src.mHeight) / 2.0f : 0.0f;
    const float s = centred ? 0.0f : 0.5f;
    WalkParts(src, [&](const TexturePiece& p, int32_t ox, int32_t oy, int32_t px, int32_t py, int32_t w, int32_t h) {
        const float lx0 = startX + float(ox), ly0 = startY + float(oy);
        const float u0 = float(px) / float(p.mTextureWidth), v0 = float(py) / float(p.mTextureHeight);
        const float u1 = float(px + w) / float(p.mTextureWidth), v1 = float(py + h) / float(p.mTextureHeight);
        auto corner = [&](float lx, float ly, float u, float v) {
            D3DVertex out;
            out.x = m.m[0][0] * lx + m.m[0][1] * ly + m.m[0][2] + tx - s;
            out.y = m.m[1][0] * lx + m.m[1][1] * ly + m.m[1][2] + ty - s;
            out.diffuse = diffuse;
            out.u = u;
            out.v = v;
            return out;
        };
        // Loop order: top-left, bottom-left, bottom-right, top-right.
        const D3DVertex tl = corner(lx0, ly0, u0, v0), bl = corner(lx0, ly0 + float(h), u0, v1),
                        br = corner(lx0 + float(w), ly0 + float(h), u1, v1), tr = corner(lx0 + float(w), ly0, u1, v0);
        CheckD3DResult("SetTexture gTexture", device->SetTexture(0, p.mTexture));
        bool outside = false;
        if (clip) {
            // Left and top clip edges are inclusive and right and bottom edges exclusive; a single
            // corner outside is enough.
            for (const D3DVertex* c : {&tl, &bl, &br, &tr})
                outside = outside || c->x < float(clip->mX) || c->x >= float(clip->mX + clip->mWidth) ||
                          c->y < float(clip->mY) || c->y >= float(clip->mY + clip->mHeight);
        }
        if (outside) {
            // A fan needs the corners in loop order, so they are appended as tl, bl, br, tr.
            D3DVertexList list;
            for (const D3DVertex* c : {&tl, &bl, &br, &tr})
                list.Append(*c);
            ClipPolygonToRect(list, *clip);
            if (list.Count() >= 3)
                CheckD3DResult("DrawPrimitive (Tri) 2", device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX,
                                                                              list.Data(), DWORD(list.Count()), 0));
        } else {
            D3DVertex strip[4] = {tl, bl, tr, br};
            CheckD3DResult("DrawPrimitive (Tri) 3",
                           device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, strip, 4, 0));
        }
    });
}

} // namespace Pavo
