// Laying out and drawing bitmap-font glyphs.
#include "framework/graphics/BMFont.h"

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/DDImage.h"
#include "framework/images/MemoryImage.h"

#include <vector>

namespace Pavo {

namespace {

bool InDeviceRange(float v)
{
    return v > -1e9f && v < 1e9f;
}

} // namespace

void BMFont::DrawGlyphs(Graphics* g, const std::wstring& text, float x, float y, float scaleX, float scaleY,
                        int32_t spacing, int32_t horizontal, int32_t vertical)
{
    const BMFontDescriptor& d = *mShared->mDescriptor;
    const std::vector<Image*>& pages = mShared->mPages;
    const float lineHeight = static_cast<float>(d.mLineHeight) * scaleY;

    std::vector<float> lineWidths;
    if (horizontal != 0) {
        float width = 0;
        int32_t previous = 0;
        for (wchar_t wc : text) {
            const int32_t c = static_cast<int32_t>(wc);
            if (c == L'\n') {
                lineWidths.push_back(width);
                width = 0;
                previous = 0;
                continue;
            }
            width += (static_cast<float>(GetAdvance(d, c, previous)) + static_cast<float>(spacing)) * scaleX;
            previous = c;
        }
        lineWidths.push_back(width);
    }
    int32_t lines = 1;
    if (vertical != 0)
        for (wchar_t wc : text)
            lines += wc == L'\n';

    // An unscaled glyph into memory pixels reads the same texels with either stretch, and only the
    // nearest-pixel one takes the colour and the draw mode.
    // Where the filtered stretch would draw into memory pixels: a memory image, or a surface image
    // that draws in software. Glyphs drawn straight onto a surface keep the Graphics flag.
    bool memoryDest = false;
    // Into a plain memory image an unscaled glyph's nearest stretch is the tinted blit of the same
    // texels, which skips the per-pixel source stepping.
    bool blitUnscaled = false;
    // A surface image whose glyphs go onto its surface: locked once for the whole text (the
    // surface routines keep a held lock), and sent unscaled glyphs of the filtered stretch as blits
    // of the prepared page.
    DDImage* surfaceDest = nullptr;
    bool locked = false;
    if (auto* surfaceImage = dynamic_cast<DDImage*>(g->mDestImage)) {
        surfaceImage->UpdateAlphaFlags();
        memoryDest = !surfaceImage->DrawsIn3D() && surfaceImage->SoftwareBound();
        if (!surfaceImage->DrawsIn3D() && !memoryDest)
            surfaceDest = surfaceImage;
    } else {
        blitUnscaled = memoryDest = dynamic_cast<MemoryImage*>(g->mDestImage) != nullptr;
    }
    const bool graphicsScaled = g->mScaleX != 1 || g->mScaleY != 1;
    const float originX = g->mScaleOrigX - g->mTransX;
    const float originY = g->mScaleOrigY - g->mTransY;
    const Color& color = g->GetImageColor();
    // The unscaled glyphs blitted into a plain memory image, drawn together (in order) whenever
    // another kind of draw comes and at the end.
    thread_local std::vector<MemoryImage::ImagePart> parts;
    parts.clear();
    auto drawParts = [&] {
        if (!parts.empty())
            static_cast<MemoryImage*>(g->mDestImage)->BlitImageParts(parts.data(), parts.size(), color);
        parts.clear();
    };

    int32_t line = 0;
    bool lineStart = true;
    float penX = x;
    float top = y;
    int32_t previous = 0;
    for (wchar_t wc : text) {
        const int32_t c = static_cast<int32_t>(wc);
        if (lineStart) {
            const float width = horizontal != 0 ? lineWidths[static_cast<size_t>(line)] : 0;
            penX = horizontal == FONT_ANCHOR_RIGHT ? x - width : horizontal == FONT_ANCHOR_CENTER ? x - width / 2 : x;
            if (vertical == FONT_ANCHOR_MIDDLE)
                top = static_cast<float>(line - lines / 2) * lineHeight + y;
            else if (vertical == FONT_ANCHOR_BOTTOM)
                top = static_cast<float>(line - lines) * lineHeight + y;
            else
                top = static_cast<float>(line) * lineHeight + y;
            lineStart = false;
        }
        if (c == L'\n') {
            ++line;
            lineStart = true;
            previous = 0;
            continue;
        }
        const BMFontChar* found = FindChar(c);
        if (!found) {
            penX += static_cast<float>(spacing - 1) * scaleX;
            previous = c;
            continue;
        }
        const BMFontChar& glyph = *found;
        int32_t kerning = 0;
        if (previous != 0) {
            auto k = glyph.mKerning.find(previous);
            if (k != glyph.mKerning.end())
                kerning = k->second;
        }
        float left = (static_cast<float>(glyph.mXOffset) + static_cast<float>(kerning)) * scaleX + penX;
        float glyphTop = static_cast<float>(glyph.mYOffset) * scaleY + top;
        float width = static_cast<float>(glyph.mWidth) * scaleX;
        float height = static_cast<float>(glyph.mHeight) * scaleY;
        penX += (static_cast<float>(spacing) + static_cast<float>(kerning) + static_cast<float>(glyph.mXAdvance)) *
                scaleX;
        previous = c;

        if (glyph.mWidth == 0 || glyph.mHeight == 0)
            continue;
        // A glyph on a page that is missing or failed to load draws nothing but still advances.
        if (glyph.mPage < 0 || static_cast<size_t>(glyph.mPage) >= pages.size() || !pages[static_cast<size_t>(glyph.mPage)])
            continue;
        Image* page = pages[static_cast<size_t>(glyph.mPage)];
        if ((scaleX != 1 || scaleY != 1) && DDImage::ImageDrawsIn3D(g->mDestImage)) {
            // A scaled glyph in 3-D keeps its fractional place and size through the renderer.
            Matrix3x3 m;
            Matrix3x3::PreScale(m, width / static_cast<float>(glyph.mWidth), height / static_cast<float>(glyph.mHeight));
            Matrix3x3::PreTranslate(m, left, glyphTop);
            if (graphicsScaled) {
                Matrix3x3::PreTranslate(m, -originX, -originY);
                Matrix3x3::PreScale(m, g->mScaleX, g->mScaleY);
                Matrix3x3::PreTranslate(m, originX, originY);
            }
            Matrix3x3::PreTranslate(m, g->mTransX, g->mTransY);
            static_cast<DDImage*>(g->mDestImage)
                ->mDDInterface->mD3DInterface->DrawImagePartWithMatrix(
                    color, Rect(glyph.mX, glyph.mY, glyph.mWidth, glyph.mHeight), page, &g->mClipRect,
                    g->mDrawMode, m, true, 0.0f, 0.0f, false);
            continue;
        }
        if (graphicsScaled) {
            left = (left - originX) * g->mScaleX + originX;
            width *= g->mScaleX;
            glyphTop = (glyphTop - originY) * g->mScaleY + originY;
            height *= g->mScaleY;
        }
        // Descriptor values are outside input: a glyph placed beyond any device coordinate is skipped
        // rather than converted out of the int range.
        if (!InDeviceRange(left + g->mTransX) || !InDeviceRange(glyphTop + g->mTransY) || !InDeviceRange(width) ||
            !InDeviceRange(height))
            continue;
        const int32_t iw = static_cast<int32_t>(width);
        const int32_t ih = static_cast<int32_t>(height);
        const Rect dest(static_cast<int32_t>(g->mTransX + static_cast<float>(static_cast<int32_t>(left))),
                        static_cast<int32_t>(g->mTransY + static_cast<float>(static_cast<int32_t>(glyphTop))), iw, ih);
        const Rect glyphRect(glyph.mX, glyph.mY, glyph.mWidth, glyph.mHeight);
        const bool unscaled = iw == glyph.mWidth && ih == glyph.mHeight;
        if (blitUnscaled && unscaled && g->mDrawMode == DRAWMODE_NORMAL) {
            const Rect visible = Rect::Intersect(dest, g->mClipRect);
            if (visible.mWidth > 0 && visible.mHeight > 0)
                parts.push_back({page, visible.mX, visible.mY,
                                 Rect(glyph.mX + visible.mX - dest.mX, glyph.mY + visible.mY - dest.mY,
                                      visible.mWidth, visible.mHeight)});
            continue;
        }
        drawParts();
        if (surfaceDest && !locked)
            locked = surfaceDest->LockDrawSurface();
        if (surfaceDest && unscaled && !g->mFastStretch) {
            if (MemoryImage* prepared = UnscaledPage(static_cast<size_t>(glyph.mPage))) {
                const Rect visible =
                    Rect::Intersect(dest, Rect::Intersect(g->mClipRect, Rect(0, 0, surfaceDest->mWidth, surfaceDest->mHeight)));
                page->mDrawn = true;
                if (visible.mWidth > 0 && visible.mHeight > 0)
                    surfaceDest->BlitImage(prepared, visible.mX, visible.mY,
                                           Rect(glyph.mX + visible.mX - dest.mX, glyph.mY + visible.mY - dest.mY,
                                                visible.mWidth, visible.mHeight),
                                           color, g->mDrawMode);
                continue;
            }
        }
        const bool fast = g->mFastStretch || (memoryDest && unscaled);
        g->mDestImage->BlitImageStretched(page, dest, glyphRect, g->mClipRect, color, g->mDrawMode, fast);
    }
    drawParts();
    if (locked)
        surfaceDest->UnlockDrawSurface();
}

MemoryImage* BMFont::UnscaledPage(size_t index)
{
    std::vector<std::unique_ptr<MemoryImage>>& prepared = mShared->mUnscaledPages;
    if (prepared.size() != mShared->mPages.size())
        prepared.resize(mShared->mPages.size());
    if (!prepared[index]) {
        auto* page = dynamic_cast<MemoryImage*>(mShared->mPages[index]);
        auto copy = std::make_unique<MemoryImage>();
        if (!page || !DDImage::MakeUnscaledFilteredCopy(*page, *copy))
            return nullptr;
        prepared[index] = std::move(copy);
    }
    return prepared[index].get();
}

} // namespace Pavo
