// An image's grid of power-of-two textures for the 3-D renderer: pieces sized to the device's
// limits, uploaded in the cheapest format that keeps the picture (5-6-5 for opaque images, 8-bit
// with an alpha palette for palettised ones), re-uploaded only when the image's pixels change, and
// readable back when the image dropped its own pixel copy.
#pragma once

#include "framework/graphics/Color.h"
#include "framework/graphics/Matrix3x3.h"
#include "framework/graphics/Rect.h"
#include "platform/ddraw/D3D.h"

#include <cstdint>
#include <vector>

namespace Pavo {

class D3DInterface;
class MemoryImage;

// Texture formats (also the bits of the renderer's format mask).
enum TextureFormat : int32_t
{
    TEXFMT_NONE = 0,
    TEXFMT_A8R8G8B8 = 1,
    TEXFMT_A4R4G4B4 = 2,
    TEXFMT_R5G6B5 = 4,
    TEXFMT_PALETTE8 = 8,
};

// Texture hints of an image.
enum TextureHint : uint32_t
{
    TEXHINT_SMALL_PIECES = 2,  // always 64 x 64 pieces
    TEXHINT_16BIT_ALPHA = 4,   // A4R4G4B4 instead of A8R8G8B8
    TEXHINT_NO_565 = 8,        // never R5G6B5
};

void FillTexturePixelFormat(int32_t format, DDPIXELFORMAT& pf);
// The format a reported pixel format is exactly, or 0.
int32_t IdentifyTextureFormat(const DDPIXELFORMAT& pf);
// EnumTextureFormats callback: ORs the format into the uint32_t mask at context; always goes on.
HRESULT AccumulateTextureFormat(LPDDPIXELFORMAT pf, LPVOID context);

// Texel of an 0xAARRGGBB colour, and the colour read back from a texel.
uint16_t ToA4R4G4B4(uint32_t argb);
uint16_t ToR5G6B5(uint32_t argb);
uint32_t FromA4R4G4B4(uint16_t texel);
uint32_t FromR5G6B5(uint16_t texel);

// Fits a texture size to the device: powers of two within the limits and the aspect ratio.
void ChooseTexturePieceSize(int32_t& width, int32_t& height, uint32_t hints);

struct TexturePiece
{
    IDirectDrawSurface7* mTexture = nullptr;
    int32_t mTextureWidth = 0;
    int32_t mTextureHeight = 0;
};

class ImageTextureSet
{
public:
    D3DInterface* mRenderer = nullptr; // the renderer whose image set holds the image
    std::vector<TexturePiece> mPieces; // columns x rows, row order
    IDirectDrawPalette* mPalette = nullptr;
    int32_t mImageWidth = 0;
    int32_t mImageHeight = 0;
    int32_t mColumns = 0;
    int32_t mRows = 0;
    int32_t mPieceWidth = 64;
    int32_t mPieceHeight = 64;
    uint32_t mChangeCount = 0;
    int32_t mTextureBytes = 0;
    float mCoverageX = 0;
    float mCoverageY = 0;
    int32_t mFormat = TEXFMT_NONE;
    uint32_t mTextureHints = 0;

    explicit ImageTextureSet(D3DInterface* renderer) : mRenderer(renderer) {}
    ~ImageTextureSet();
    ImageTextureSet(const ImageTextureSet&) = delete;
    ImageTextureSet& operator=(const ImageTextureSet&) = delete;

    void CreatePieces(const MemoryImage& image);
    int32_t Refresh(MemoryImage& image, IDirect3DDevice7* device, IDirectDraw7* dd);
    void ReleasePieces();
    const TexturePiece& Piece(int32_t column, int32_t row) const { return mPieces[size_t(row) * mColumns + column]; }

    void DrawAt(IDirect3DDevice7* device, float x, float y, const Rect& src, const Color& color) const;
    void DrawTransformed(const Matrix3x3& m, const Color& color, IDirect3DDevice7* device, const Rect& src,
                         const Rect* clip, float tx, float ty, bool centred) const;
    // Writes every piece's covered part into pixels (image width x height, 0xAARRGGBB).
    bool CopyToPixels(uint32_t* pixels) const;

private:
    // The parts of src, one per piece it crosses: image position and the piece.
    template <class Visit> void WalkParts(const Rect& src, Visit visit) const;
};

} // namespace Pavo
