/*
 * Loads a bitmap font from its text descriptor and page images, and measures and draws text with
 * it. The constructor reads the descriptor, then loads each named page from the descriptor's
 * folder through the installed loader or LoadPageImage. It then builds a direct table from
 * character codes to glyphs. Clones share one reference-counted Shared block, and the last
 * destructor frees the descriptor and pages. Measuring sums advances plus kerning per line;
 * drawing sets colour and clip on Graphics and hands off to DrawGlyphs.
 */
#include "framework/graphics/BMFont.h"

#include "framework/app/PavoAppBase.h"
#include "framework/base/BigBuffers.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/ImageLib.h"
#include "framework/resources/PakInterface.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>

namespace Pavo {

namespace {

Image* LoadPageImage(const std::string& path)
{
    // The application's own loader once it exists (committed, registered with its image set).
    if (gAppBase)
        return gAppBase->GetImage(path, true);
    // Without an application, the file is decoded directly and its pixels are moved into a new
    // MemoryImage.
    std::unique_ptr<ImageLib::Image> decoded(ImageLib::ReadImage(path.c_str(), true));
    if (!decoded || !decoded->mBits)
        return nullptr;
    auto* image = new MemoryImage();
    const int32_t width = decoded->mWidth;
    const int32_t height = decoded->mHeight;
    // After ReleaseBits the decoder no longer owns the pixels, so a failed adopt must free them
    // here.
    uint32_t* bits = decoded->ReleaseBits();
    if (!image->AdoptPixels(bits, width, height, true)) {
        FreeBigBuffer(bits);
        delete image;
        return nullptr;
    }
    image->mFilePath = path;
    return image;
}

// Read with one atomic load per font constructed; null selects LoadPageImage.
std::atomic<BMFontPageLoader> gPageLoader{nullptr};

// The drive and folder of a path, separator included ("" when it has none).
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos)
        return path.substr(0, slash + 1);
    const size_t colon = path.find(':');
    // Examples: "fonts/a.fnt" gives "fonts/", "C:a.fnt" gives "C:", and "a.fnt" gives "".
    return colon != std::string::npos ? path.substr(0, colon + 1) : std::string();
}

} // namespace

void SetBMFontPageLoader(BMFontPageLoader loader)
{
    gPageLoader.store(loader);
}

BMFont::BMFont(const std::string& path) : mShared(new Shared)
{
    mShared->mDescriptor = new BMFontDescriptor;
    BMFontDescriptor& d = *mShared->mDescriptor;
    PakFile* file = PakOpen(path.c_str());
    // mShared and its descriptor exist even when the file cannot be opened, so the destructor and
    // GetDescriptor still work.
    if (!file) {
        PLOG_ERROR("BMFont: cannot open %s", path.c_str());
        mLoaded = false;
        return;
    }
    // Pages are loaded from whatever was read, even when the descriptor read stopped early.
    mLoaded = ReadDescriptor(d, file, path);
    PakClose(file);

    BMFontPageLoader loader = gPageLoader.load();
    if (!loader)
        loader = LoadPageImage;
    const std::string folder = FolderOf(path);
    // One slot per declared page name. An empty name or a failed load leaves null, which drawing
    // skips.
    mShared->mPages.resize(d.mPageNames.size(), nullptr);
    for (size_t i = 0; i < d.mPageNames.size(); ++i) {
        if (d.mPageNames[i].empty())
            continue;
        mShared->mPages[i] = loader(folder + d.mPageNames[i]);
        if (!mShared->mPages[i])
            PLOG_ERROR("BMFont: %s: page %s could not be loaded", path.c_str(), (folder + d.mPageNames[i]).c_str());
    }
    if (!d.mChars.empty()) {
        // The map is ordered, so rbegin holds the highest code. Example: a highest code of 0x20AC
        // gives an 8365-entry table. Codes above 0xFFFF live only in the map.
        const int32_t highest = d.mChars.rbegin()->first;
        if (highest >= 0) {
            mShared->mDirect.assign(static_cast<size_t>(std::min(highest, 0xFFFF)) + 1, nullptr);
            // Pointers into a std::map stay valid while its elements exist, here for as long as
            // the descriptor lives.
            for (const auto& [code, c] : d.mChars)
                if (code >= 0 && code <= 0xFFFF)
                    mShared->mDirect[static_cast<size_t>(code)] = &c;
        }
    }
    mAscent = d.mBase;
    mHeight = d.mSize;
    mLineSpacingOffset = 0;
}

BMFont::BMFont(const BMFont& other) : Font(other), mShared(other.mShared)
{
    mShared->mRefCount.fetch_add(1);
}

BMFont::~BMFont()
{
    // fetch_sub returns the count before the decrement, so only the holder that takes it from 1 to
    // 0 frees the shared data.
    if (mShared->mRefCount.fetch_sub(1) != 1)
        return;
    delete mShared->mDescriptor;
    for (Image* page : mShared->mPages)
        delete page;
    delete mShared;
}

const BMFontChar* BMFont::FindChar(int32_t c) const
{
    // Codes inside the table are answered from it, with null meaning absent. Negative codes, codes
    // beyond the table, and every code when the font has no characters fall back to the map.
    if (c >= 0 && static_cast<size_t>(c) < mShared->mDirect.size())
        return mShared->mDirect[static_cast<size_t>(c)];
    const auto& chars = mShared->mDescriptor->mChars;
    auto it = chars.find(c);
    return it == chars.end() ? nullptr : &it->second;
}

Font* BMFont::Clone() const
{
    return new BMFont(*this);
}

int32_t BMFont::GetAdvance(const BMFontDescriptor& descriptor, int32_t c, int32_t previous)
{
    auto it = descriptor.mChars.find(c);
    if (it == descriptor.mChars.end())
        return -1;
    // Widened to 64 bits so advance plus kerning cannot overflow before the clamp. Example:
    // INT32_MAX plus 5 saturates to INT32_MAX.
    int64_t advance = it->second.mXAdvance;
    if (previous != 0) {
        auto k = it->second.mKerning.find(previous);
        if (k != it->second.mKerning.end())
            advance += k->second;
    }
    // Descriptor values are outside input: a sum past the int range saturates.
    return static_cast<int32_t>(std::clamp<int64_t>(advance, INT32_MIN, INT32_MAX));
}

RectF BMFont::MeasureWideText(const std::wstring& text, float x, float y, float scaleX, float scaleY,
                              int32_t spacing, int32_t horizontal, int32_t vertical)
{
    const BMFontDescriptor& d = *mShared->mDescriptor;
    int32_t lines = 1;
    const float lineHeight = static_cast<float>(d.mLineHeight) * scaleY;
    float width = 0;
    float widest = 0;
    int32_t previous = 0;
    for (wchar_t wc : text) {
        const int32_t c = static_cast<int32_t>(wc);
        if (c == L'\n') {
            ++lines;
            if (width > widest)
                widest = width;
            width = 0;
            previous = 0;
            continue;
        }
        // A missing character adds spacing minus 1, because GetAdvance returns -1.
        width += scaleX * (static_cast<float>(spacing) + static_cast<float>(GetAdvance(d, c, previous)));
        previous = c;
    }
    // The last line has no newline after it, so it is compared with the widest here. The height is
    // the line count times the scaled line height.
    RectF r(x, y, width > widest ? width : widest, static_cast<float>(lines) * lineHeight);
    if (horizontal == FONT_ANCHOR_RIGHT)
        r.mX -= r.mWidth;
    else if (horizontal == FONT_ANCHOR_CENTER)
        r.mX -= r.mWidth / 2;
    if (vertical == FONT_ANCHOR_MIDDLE)
        r.mY -= r.mHeight / 2;
    else if (vertical == FONT_ANCHOR_BOTTOM)
        r.mY -= r.mHeight;
    return r;
}

void BMFont::DrawWideText(Graphics* graphics, int32_t x, int32_t y, const std::wstring& text, const Color& color,
                          const Rect& clip, float scaleX, float scaleY, int32_t spacing, int32_t horizontal,
                          int32_t vertical)
{
    // Colour and clip are set on Graphics for the glyph blits. The clip is restored afterwards,
    // and colorizing is switched off.
    graphics->mColorizeImages = true;
    graphics->mColor = color;
    const Rect savedClip = graphics->mClipRect;
    graphics->mClipRect = clip;
    // Baseline anchoring moves y up by the ascent so the glyphs' line top lands there, and layout
    // then proceeds as top-anchored.
    if (vertical == FONT_ANCHOR_BASELINE) {
        y -= mAscent;
        vertical = FONT_ANCHOR_TOP;
    }
    DrawGlyphs(graphics, text, static_cast<float>(x), static_cast<float>(y), scaleX, scaleY, spacing, horizontal,
               vertical);
    graphics->mClipRect = savedClip;
    graphics->mColorizeImages = false;
}

} // namespace Pavo
