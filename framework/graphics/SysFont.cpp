#include "framework/graphics/SysFont.h"

#include "framework/app/PavoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/DDImage.h"
#include "framework/images/MemoryImage.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinGdiText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Pavo {

namespace {

// The main window's device context (the screen's before there is a window), released at the end
// of the scope. Text is measured with it and the screen resolution read from it.
class MainWindowDC
{
public:
    MainWindowDC() : mWindow(gAppBase ? gAppBase->mHWnd : nullptr), mDC(GetDC(mWindow))
    {
        if (!mDC) {
            mWindow = nullptr;
            mDC = GetDC(nullptr);
        }
    }
    ~MainWindowDC()
    {
        if (mDC)
            ReleaseDC(mWindow, mDC);
    }
    MainWindowDC(const MainWindowDC&) = delete;
    MainWindowDC& operator=(const MainWindowDC&) = delete;
    HDC Get() const { return mDC; }

private:
    HWND mWindow;
    HDC mDC;
};

} // namespace

SysFont::SysFont(const std::string& face, int32_t pointSize, int32_t charSet)
{
    Create(false, face, pointSize, charSet, false, false, true);
}

SysFont::SysFont(const std::string& face, int32_t pointSize, bool bold, bool italic, bool underline)
{
    Create(bold, face, pointSize, ANSI_CHARSET, italic, underline, false);
}

SysFont::~SysFont()
{
    if (mHFont)
        DeleteObject(mHFont);
}

void SysFont::Create(bool bold, const std::string& face, int32_t pointSize, int32_t charSet, bool italic,
                     bool underline, bool useScreenResolution)
{
    MainWindowDC dc;
    const int32_t dpi = useScreenResolution ? GetDeviceCaps(dc.Get(), LOGPIXELSY) : 96;
    const int32_t pixels = MulDiv(pointSize, dpi, 72);
    mHFont = CreateFontA(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, underline, 0,
                         static_cast<DWORD>(charSet), OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    HGDIOBJ old = SelectObject(dc.Get(), mHFont);
    TEXTMETRICA tm{};
    if (GetTextMetricsA(dc.Get(), &tm)) {
        mHeight = tm.tmHeight;
        mAscent = tm.tmAscent;
    }
    if (old)
        SelectObject(dc.Get(), old);
    mFace = face;
    mLoaded = true;
}

Font* SysFont::Clone() const
{
    auto* copy = new SysFont();
    LOGFONTA lf{};
    if (GetObjectA(mHFont, sizeof lf, &lf) == static_cast<int>(sizeof lf))
        copy->mHFont = CreateFontIndirectA(&lf);
    copy->mAscent = mAscent;
    copy->mHeight = mHeight;
    copy->mLoaded = mLoaded;
    return copy;
}

RectF SysFont::MeasureWideText(const std::wstring& text, float x, float y, float scaleX, float scaleY, int32_t,
                               int32_t horizontal, int32_t vertical)
{
    MainWindowDC dc;
    HGDIOBJ old = mHFont ? SelectObject(dc.Get(), mHFont) : nullptr;
    RECT r{0, 0, 0, 0};
    std::wstring copy = text;
    DrawTextExW(dc.Get(), copy.data(), static_cast<int>(copy.size()), &r, DT_NOPREFIX | DT_CALCRECT, nullptr);
    if (old)
        SelectObject(dc.Get(), old);
    RectF out(x, y, static_cast<float>(r.right - r.left) * scaleX, static_cast<float>(r.bottom - r.top) * scaleY);
    if (horizontal == FONT_ANCHOR_RIGHT)
        out.mX -= out.mWidth;
    else if (horizontal == FONT_ANCHOR_CENTER)
        out.mX -= out.mWidth / 2;
    if (vertical == FONT_ANCHOR_MIDDLE)
        out.mY -= out.mHeight / 2;
    else if (vertical == FONT_ANCHOR_BOTTOM)
        out.mY -= out.mHeight;
    else if (vertical == FONT_ANCHOR_BASELINE)
        out.mY -= static_cast<float>(mAscent);
    return out;
}

namespace {

// The colour the text rendered off-screen (in its own colour, coverage as alpha) is blended in
// with: the image colour while the Graphics colourises images, which carries the Graphics colour's
// alpha; otherwise white at the text colour's alpha, so translucent text fades as glyphs of a
// bitmap font do.
Color RenderedTextColor(const Graphics* graphics, const Color& color)
{
    if (graphics->mColorizeImages)
        return graphics->mColor;
    return Color(255, 255, 255, color.mAlpha);
}

} // namespace

void SysFont::DrawWideText(Graphics* graphics, int32_t x, int32_t y, const std::wstring& text, const Color& color,
                           const Rect& clip, float scaleX, float scaleY, int32_t spacing, int32_t horizontal,
                           int32_t vertical)
{
    auto* surfaceImage = dynamic_cast<DDImage*>(graphics->mDestImage);
    if (!surfaceImage) {
        // The memory way ignores the anchors, scales and clip argument.
        DrawWideTextToMemory(graphics, x, y, text, color);
        return;
    }
    if (!surfaceImage->DrawsIn3D()) {
        // Text put on the surface would turn translucent pixels into the colour key and drop the
        // memory copy that holds their alpha: such an image takes the text in memory, placed as the
        // surface would place it.
        surfaceImage->UpdateAlphaFlags();
        if (surfaceImage->SoftwareBound()) {
            DrawWideTextPlaced(graphics, x, y, text, color, clip, scaleX, scaleY, spacing, horizontal, vertical,
                               RenderedTextColor(graphics, color));
            return;
        }
    }
    if (color.mAlpha != 255) {
        // GDI draws text opaque in its colour: translucent text is rendered off-screen and blended
        // in at its alpha, where the device context would have put it and in the colour it would
        // have given it.
        if (color.mAlpha != 0)
            DrawWideTextPlaced(graphics, x, y, text, color, clip, scaleX, scaleY, spacing, horizontal, vertical,
                               Color(255, 255, 255, color.mAlpha));
        return;
    }
    IDirectDrawSurface* surface = surfaceImage->GetOrCreateSurface();
    if (!surface)
        return;
    // GDI cannot draw on a locked surface: a held lock is let go for the text and taken again after.
    const bool wasLocked = surfaceImage->mLockCount > 0;
    if (wasLocked)
        surface->Unlock(nullptr);
    HDC dc = nullptr;
    if (surface->GetDC(&dc) == DD_OK && dc) {
        DrawWideTextToDC(dc, x, y, text, color, clip, scaleX, scaleY, spacing, horizontal, vertical,
                         graphics->mTransX, graphics->mTransY);
        surface->ReleaseDC(dc);
        surfaceImage->DiscardMemoryCopies();
    }
    if (wasLocked) {
        std::memset(&surfaceImage->mLockedSurfaceDesc, 0, sizeof(surfaceImage->mLockedSurfaceDesc));
        surfaceImage->mLockedSurfaceDesc.dwSize = sizeof(surfaceImage->mLockedSurfaceDesc);
        surface->Lock(nullptr, &surfaceImage->mLockedSurfaceDesc, DDLOCK_WAIT, nullptr);
    }
}

void SysFont::DrawWideTextToDC(HDC dc, int32_t x, int32_t y, const std::wstring& text, const Color& color,
                               const Rect& clip, float scaleX, float scaleY, int32_t spacing, int32_t horizontal,
                               int32_t vertical, float translateX, float translateY)
{
    DrawWideTextToDCShifted(dc, x, y, text, color, clip, scaleX, scaleY, spacing, horizontal, vertical, translateX,
                            translateY, 0, 0);
}

void SysFont::DrawWideTextToDCShifted(HDC dc, int32_t x, int32_t y, const std::wstring& text, const Color& color,
                                      const Rect& clip, float scaleX, float scaleY, int32_t spacing,
                                      int32_t horizontal, int32_t vertical, float translateX, float translateY,
                                      int32_t shiftX, int32_t shiftY)
{
    HGDIOBJ old = mHFont ? SelectObject(dc, mHFont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    IntersectClipRect(dc, clip.mX - shiftX, clip.mY - shiftY, clip.mX + clip.mWidth - shiftX,
                      clip.mY + clip.mHeight - shiftY);
    const RectF r = MeasureWideText(text, static_cast<float>(x), static_cast<float>(y), scaleX, scaleY, spacing,
                                    horizontal, vertical);
    const int32_t px = static_cast<int32_t>(r.mX);
    const int32_t py = static_cast<int32_t>(r.mY);
    SetGraphicsMode(dc, GM_ADVANCED);
    // Scaled about (px, py); the shift moves the whole picture, after the scaling.
    const XFORM scale{scaleX,
                      0,
                      0,
                      scaleY,
                      static_cast<float>(px) - scaleX * static_cast<float>(px) - static_cast<float>(shiftX),
                      static_cast<float>(py) - scaleY * static_cast<float>(py) - static_cast<float>(shiftY)};
    SetWorldTransform(dc, &scale);
    SetTextColor(dc, RGB(static_cast<BYTE>(color.mRed), static_cast<BYTE>(color.mGreen),
                         static_cast<BYTE>(color.mBlue)));
    TextOutW(dc, static_cast<int>(static_cast<float>(px) + translateX),
             static_cast<int>(static_cast<float>(py) + translateY), text.data(), static_cast<int>(text.size()));
    if (old)
        SelectObject(dc, old);
}

namespace {

// One pixel from its renders on white and on black: the difference is the coverage, the black
// one over the coverage the colour.
uint32_t FromWhiteAndBlack(uint32_t onWhite, uint32_t onBlack)
{
    const uint32_t wp = onWhite & 0xFFFFFFu;
    const uint32_t kp = onBlack & 0xFFFFFFu;
    if (wp == kp)
        return 0xFF000000u | wp;
    if (wp == 0xFFFFFFu && (wp & kp) == 0)
        return 0;
    uint32_t out = 0;
    uint32_t alpha = 255;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int32_t wc = static_cast<int32_t>((wp >> shift) & 0xFF);
        const int32_t kc = static_cast<int32_t>((kp >> shift) & 0xFF);
        const int32_t d = kc - wc + 255;
        // A channel without coverage next to covered ones cannot come from grey antialiasing: read
        // the pixel as transparent rather than divide by zero.
        if (d <= 0)
            return 0;
        const uint32_t value = static_cast<uint32_t>(std::min(255, kc * 255 / d));
        out |= value << shift;
        alpha = std::min(alpha, static_cast<uint32_t>(std::min(d, 255)));
    }
    return out | (alpha << 24);
}

} // namespace

bool SysFont::RenderOffscreen(int32_t w, int32_t h, const Color& color, const std::function<void(HDC)>& draw,
                              MemoryImage& image)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = mHFont ? SelectObject(dc, mHFont) : nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* onWhiteBits = nullptr;
    void* onBlackBits = nullptr;
    HBITMAP onWhite = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &onWhiteBits, nullptr, 0);
    HBITMAP onBlack = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &onBlackBits, nullptr, 0);
    bool made = false;
    if (onWhite && onBlack) {
        const RECT all{0, 0, w, h};
        HGDIOBJ oldBitmap = SelectObject(dc, onWhite);
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(static_cast<BYTE>(color.mRed), static_cast<BYTE>(color.mGreen),
                             static_cast<BYTE>(color.mBlue)));
        draw(dc);
        SelectObject(dc, onBlack);
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        draw(dc);
        SelectObject(dc, oldBitmap);

        const uint32_t* white = static_cast<const uint32_t*>(onWhiteBits);
        const uint32_t* black = static_cast<const uint32_t*>(onBlackBits);
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = FromWhiteAndBlack(white[i], black[i]);
        made = image.SetPixels(pixels.data(), w, h, true);
    }
    if (oldFont)
        SelectObject(dc, oldFont);
    DeleteDC(dc);
    if (onWhite)
        DeleteObject(onWhite);
    if (onBlack)
        DeleteObject(onBlack);
    return made;
}

void SysFont::DrawWideTextToMemory(Graphics* graphics, int32_t x, int32_t y, const std::wstring& text,
                                   const Color& color)
{
    if (graphics->mDestImage == &gEmptyImage || text.empty())
        return;
    const int32_t w = WideTextWidth(text, 1, 1, 0);
    const int32_t h = mHeight;
    if (w <= 0 || h <= 0)
        return;
    const Color imageColor = RenderedTextColor(graphics, color);
    if (imageColor.mAlpha == 0)
        return;
    MemoryImage image;
    if (!RenderOffscreen(w, h, color,
                         [&](HDC dc) { TextOutW(dc, 0, 0, text.data(), static_cast<int>(text.size())); }, image))
        return;
    // Placed as any image the Graphics draws, blended with the colour that carries the alpha.
    const bool colorize = graphics->mColorizeImages;
    const Color saved = graphics->mColor;
    graphics->mColorizeImages = true;
    graphics->mColor = imageColor;
    graphics->DrawImageAt(&image, x, y - mAscent);
    graphics->mColorizeImages = colorize;
    graphics->mColor = saved;
}

void SysFont::DrawWideTextPlaced(Graphics* graphics, int32_t x, int32_t y, const std::wstring& text,
                                 const Color& color, const Rect& clip, float scaleX, float scaleY, int32_t spacing,
                                 int32_t horizontal, int32_t vertical, const Color& imageColor)
{
    Image* dest = graphics->mDestImage;
    if (text.empty())
        return;
    // Where the surface way puts the text: the measured rectangle, scaled about its corner, with the
    // translation scaled too. A margin takes in glyphs that reach past their advance.
    const RectF r = MeasureWideText(text, static_cast<float>(x), static_cast<float>(y), scaleX, scaleY, spacing,
                                    horizontal, vertical);
    const double px = static_cast<int32_t>(r.mX), py = static_cast<int32_t>(r.mY);
    const double left = px + static_cast<double>(scaleX) * static_cast<int32_t>(px + graphics->mTransX) -
                        static_cast<double>(scaleX) * px;
    const double top = py + static_cast<double>(scaleY) * static_cast<int32_t>(py + graphics->mTransY) -
                       static_cast<double>(scaleY) * py;
    const double margin = std::ceil(std::max(std::fabs(scaleX), std::fabs(scaleY)) * mHeight / 2.0) + 2;
    const double x0 = std::min(left, left + r.mWidth) - margin, x1 = std::max(left, left + r.mWidth) + margin;
    const double y0 = std::min(top, top + r.mHeight) - margin, y1 = std::max(top, top + r.mHeight) + margin;
    const Rect limit = Rect::Intersect(clip, Rect(0, 0, dest->mWidth, dest->mHeight));
    const double cx0 = std::max<double>(std::floor(x0), limit.mX);
    const double cy0 = std::max<double>(std::floor(y0), limit.mY);
    const double cx1 = std::min<double>(std::ceil(x1), static_cast<double>(limit.mX) + limit.mWidth);
    const double cy1 = std::min<double>(std::ceil(y1), static_cast<double>(limit.mY) + limit.mHeight);
    if (!(cx1 > cx0) || !(cy1 > cy0))
        return;
    const Rect box(static_cast<int32_t>(cx0), static_cast<int32_t>(cy0), static_cast<int32_t>(cx1 - cx0),
                   static_cast<int32_t>(cy1 - cy0));
    MemoryImage image;
    const auto draw = [&](HDC dc) {
        // Each pass starts untransformed: the clip is set in the coordinates of the transform in force.
        const XFORM identity{1, 0, 0, 1, 0, 0};
        SetWorldTransform(dc, &identity);
        DrawWideTextToDCShifted(dc, x, y, text, color, clip, scaleX, scaleY, spacing, horizontal, vertical,
                                graphics->mTransX, graphics->mTransY, box.mX, box.mY);
    };
    if (RenderOffscreen(box.mWidth, box.mHeight, color, draw, image))
        dest->BlitImage(&image, box.mX, box.mY, Rect(0, 0, box.mWidth, box.mHeight), imageColor,
                        graphics->mDrawMode);
}

} // namespace Pavo
