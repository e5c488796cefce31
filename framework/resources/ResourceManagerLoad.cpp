// The resource manager's loaders: shared images with their alpha merges, sound slots and fonts.
#include "framework/resources/ResourceManager.h"

#include "framework/app/PavoAppBase.h"
#include "framework/base/Profiler.h"
#include "framework/base/StrUtil.h"
#include "framework/audio/SoundManager.h"
#include "framework/graphics/BMFont.h"
#include "framework/graphics/SysFont.h"
#include "framework/images/DDImage.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ImageLib.h"

#include <memory>

namespace Pavo {

namespace {

std::unique_ptr<ImageLib::Image> ReadCompanion(const std::string& path)
{
    PerfSection section("ResourceManager::GetImage");
    // The unique_ptr owns what ImageLib returns, so every early return in the callers frees it.
    return std::unique_ptr<ImageLib::Image>(ImageLib::ReadImage(path.c_str(), true));
}

} // namespace

bool ResourceManager::LoadAlphaImage(ImageRes* res, Image* image)
{
    // Alpha can only be merged into pixels held in memory; any other image type is reported as a
    // failed load.
    auto* memory = dynamic_cast<MemoryImage*>(image);
    std::unique_ptr<ImageLib::Image> alpha = ReadCompanion(res->mAlphaImage);
    if (!alpha || alpha->mBits == nullptr || memory == nullptr)
        return ReportError(FormatString("Failed to load image: %s", res->mAlphaImage.c_str()));
    // The sizes must match exactly because pixels are paired by index.
    if (alpha->mWidth != image->mWidth || alpha->mHeight != image->mHeight)
        return ReportError(FormatString("AlphaImage size mismatch between %s and %s", res->mPath.c_str(),
                                        res->mAlphaImage.c_str()));
    uint32_t* bits = memory->GetPixels();
    const size_t count = static_cast<size_t>(image->mWidth) * static_cast<size_t>(image->mHeight);
    for (size_t i = 0; i < count; ++i)
        bits[i] = (bits[i] & 0x00FFFFFFu) | ((alpha->mBits[i] & 0xFFu) << 24);
    memory->MarkPixelsChanged();
    return true;
}

bool ResourceManager::LoadAlphaGridImage(ImageRes* res, Image* image)
{
    auto* memory = dynamic_cast<MemoryImage*>(image);
    std::unique_ptr<ImageLib::Image> grid = ReadCompanion(res->mAlphaGridImage);
    if (!grid || grid->mBits == nullptr || memory == nullptr)
        return ReportError(FormatString("Failed to load image: %s", res->mAlphaGridImage.c_str()));
    // A grid of no cells would divide by zero; the manifest reader already keeps both at 1 or more.
    const int rows = std::max(1, res->mRows);
    const int cols = std::max(1, res->mCols);
    // Integer division: a 256x128 image with 4 columns and 2 rows gives 64x64 cells, and the grid
    // image must be exactly 64x64. With width 100 and 3 columns the cells are 33 wide, and pixel
    // column 99 keeps its own alpha.
    const int cellWidth = image->mWidth / cols;
    const int cellHeight = image->mHeight / rows;
    if (grid->mWidth != cellWidth || grid->mHeight != cellHeight)
        return ReportError(FormatString("GridAlphaImage size mismatch between %s and %s", res->mPath.c_str(),
                                        res->mAlphaGridImage.c_str()));
    uint32_t* bits = memory->GetPixels();
    const size_t stride = static_cast<size_t>(image->mWidth);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            for (int y = 0; y < cellHeight; ++y) {
                // Start of line y of cell (row, col) in the full image. Every cell reads the same
                // pixels of the grid image.
                uint32_t* dest = bits + (static_cast<size_t>(row) * cellHeight + y) * stride +
                                 static_cast<size_t>(col) * cellWidth;
                const uint32_t* src = grid->mBits + static_cast<size_t>(y) * cellWidth;
                for (int x = 0; x < cellWidth; ++x)
                    dest[x] = (dest[x] & 0x00FFFFFFu) | ((src[x] & 0xFFu) << 24);
            }
    memory->MarkPixelsChanged();
    return true;
}

bool ResourceManager::LoadImageResource(ImageRes* res)
{
    PerfSection section("ResourceManager:GetImage");

    bool isNew = false;
    SharedImageRef ref;
    // The alpha-only colour is per thread, so this never reaches another thread's reads.
    ImageLib::SetAlphaOnlyColor(res->mAlphaColor);
    // Without an application there is no lookup, so ref stays empty and the load fails below.
    if (mApp)
        mApp->LookupSharedImage(ref, res->mPath, res->mVariant, &isNew);
    // Restores the default so later lookups on this thread are not affected.
    ImageLib::SetAlphaOnlyColor(0xFFFFFF);

    Image* image = ref.GetImage();
    if (image == nullptr)
        return ReportError(FormatString("Failed to load image: %s", res->mPath.c_str()));

    // Only the first record of a shared image applies its alpha: later ones would apply it twice.
    if (isNew) {
        // The plain alpha image is merged first, then the grid. Either failure stops the load, and
        // ReportError has already recorded which one.
        if ((!res->mAlphaImage.empty() && !LoadAlphaImage(res, image)) ||
            (!res->mAlphaGridImage.empty() && !LoadAlphaGridImage(res, image))) {
            // A half-made image must not stay shared: a retry would take it as loaded.
            ref.Release();
            if (mApp)
                mApp->DiscardSharedImage(res->mPath, res->mVariant);
            return false;
        }
    }

    // Either cast may give null, and every use below checks for it.
    auto* memory = dynamic_cast<MemoryImage*>(image);
    auto* surfaceImage = dynamic_cast<DDImage*>(image);
    if (memory) {
        // Runs after the alpha merges so the flags describe the final pixels.
        memory->UpdateAlphaFlags();
        // Purging may still be switched on below for surface images without alpha.
        memory->mDiscardPixels = res->mPurgeBits;
    }
    // From here IsLoaded counts the record as loaded.
    res->mImage = ref;

    if (res->mDDSurface && memory) {
        PerfSection surface("ResourceManager:DDSurface");
        memory->UpdateAlphaFlags();
        // Only an image without alpha asks for a surface and has its pixels purged; an image with
        // alpha keeps its pixels.
        if (!memory->mHasAlpha) {
            if (surfaceImage)
                surfaceImage->mWantDDSurface = true;
            memory->mDiscardPixels = true;
        }
    }

    if (res->mPalletize && memory) {
        PerfSection palettise("ResourceManager:Palletize");
        // When a surface already exists the conversion is only flagged, not done here.
        if (surfaceImage && surfaceImage->mSurface != nullptr)
            memory->mPalettize = true;
        else
            memory->ConvertToPalette();
    }

    if (memory) {
        if (res->mA4R4G4B4)
            memory->mTextureHints |= 4;
        if (res->mA8R8G8B8)
            memory->mTextureHints |= 8;
        if (res->mMinimizeSubdivisions)
            memory->mTextureHints |= 1;
    }

    if (res->mAnimInfo.mType != ImageAnimation::ANIM_NONE) {
        // Replaces any earlier animation of the shared image with this record's.
        delete image->mAnimation;
        image->mAnimation = new ImageAnimation(res->mAnimInfo);
    }
    // Never below 1, matching the guard in LoadAlphaGridImage.
    image->mNumRows = std::max(1, res->mRows);
    image->mNumCols = std::max(1, res->mCols);

    // Pixels are discarded last because the alpha merge, the flag update and the palette
    // conversion above all read them.
    if (memory && memory->mDiscardPixels)
        memory->DiscardSourcePixels();

    OnResourceLoaded(res);
    return true;
}

bool ResourceManager::LoadSoundResource(SoundRes* res)
{
    PerfSection section("ResourceManager:LoadSound");
    SoundManager* sounds = GetSoundManager();
    if (sounds == nullptr)
        return ReportError(FormatString("Failed to load sound: %s", res->mPath.c_str()));
    // A negative id means every slot is taken.
    int id = sounds->FindFreeSoundSlot();
    if (id < 0)
        return ReportError("Out of free sound ids");
    if (!sounds->LoadSoundAt(id, res->mPath))
        return ReportError(FormatString("Failed to load sound: %s", res->mPath.c_str()));
    // A negative volume (the default is -1) or a pan of 0 means the manifest set none, so the
    // sound keeps its own default.
    if (res->mVolume >= 0.0)
        sounds->SetDefaultVolume(id, res->mVolume);
    if (res->mPanning != 0)
        sounds->SetDefaultPan(id, res->mPanning);
    // Stored only after a successful load, so a failed load leaves the record unloaded.
    res->mSoundId = id;
    OnResourceLoaded(res);
    return true;
}

bool ResourceManager::LoadFontResource(FontRes* res)
{
    PerfSection section("ResourceManager:DoLoadFont");
    static const std::string kRefPrefix = "!ref:";

    Font* font = nullptr;
    if (res->mSysFont) {
        // Bold is turned off on Win9x.
        font = new SysFont(res->mPath, res->mSize, res->mBold && !IsWin9x(), res->mItalic, res->mUnderline);
    } else if (!res->mImagePath.empty()) {
        // No loader reads a font from an image: the content error shows at start-up.
        font = nullptr;
    } else if (res->mPath.compare(0, kRefPrefix.size(), kRefPrefix) == 0) {
        // e.g. "!ref:FONT_TEXT" gives "FONT_TEXT". The default path was never prepended, because
        // the manifest reader keeps paths starting with '!' unchanged.
        std::string refId = res->mPath.substr(kRefPrefix.size());
        // The referenced font must already be loaded, so it has to come earlier in the load order.
        Font* other = GetFont(refId);
        if (other == nullptr)
            return ReportError("Ref font not found: " + refId);
        // The record owns whatever Clone returns, and DeleteResource deletes it.
        font = other->Clone();
    } else {
        font = new BMFont(res->mPath);
    }

    // A font that fails to load is deleted below rather than stored.
    if (font != nullptr && font->IsLoaded()) {
        res->mFont = font;
        OnResourceLoaded(res);
        return true;
    }
    // Deleting null does nothing, which covers the image-path case.
    delete font;
    return ReportError(FormatString("Failed to load font: %s", res->mPath.c_str()));
}

} // namespace Pavo
