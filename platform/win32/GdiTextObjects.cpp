// GDI objects and DC state for text: stock objects, selection, memory DCs with DIB sections, fills,
// modes, the world transform and the clip.
#include "platform/win32/GdiTextInternal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace Pavo::Platform {

namespace {

// Guards selection counts, the memory DC set and the stock object map. Functions that take it must
// not call GetStockObject while holding it.
std::mutex gObjectsLock;
// Only DCs made by CreateCompatibleDC accept a bitmap.
std::set<HDC> gMemoryDCs;

// Device coordinates of a logical point under the DC's transform.
void ToDevice(const DeviceContext& dc, double x, double y, double& outX, double& outY)
{
    // The transform is stored as eM11, eM12, eM21, eM22, eDx, eDy. Compatible mode maps logical
    // points to device points unchanged.
    if (dc.graphicsMode == GM_ADVANCED) {
        outX = dc.transform[0] * x + dc.transform[2] * y + dc.transform[4];
        outY = dc.transform[1] * x + dc.transform[3] * y + dc.transform[5];
    } else {
        outX = x;
        outY = y;
    }
}

// A null or empty bitmap leaves the DC with a default-constructed target.
void PointTargetAt(DeviceContext& dc, const std::shared_ptr<GdiBitmap>& bitmap)
{
    PavoDCTarget target;
    if (bitmap && !bitmap->pixels.empty()) {
        target.width = bitmap->width;
        target.height = bitmap->height;
        target.bitsPerPixel = 32;
        target.redMask = 0xFF0000;
        target.greenMask = 0xFF00;
        target.blueMask = 0xFF;
        uint32_t* first = bitmap->pixels.data();
        target.pitch = bitmap->width * 4;
        // For a bottom-up bitmap the bits start at the last stored row and the pitch is negative,
        // so row 0 is still the top. Example: width 10, height 4 starts at pixel 30 with pitch
        // -40.
        if (!bitmap->topDown) {
            first += static_cast<size_t>(bitmap->height - 1) * bitmap->width;
            target.pitch = -target.pitch;
        }
        target.bits = first;
    }
    dc.target = target;
}

// The 1 x 1 bitmap a new memory DC starts with, so a selected section can be selected out again.
HGDIOBJ StockBitmap()
{
    // Made once and marked stock, so DeleteObject never removes it.
    static HGDIOBJ stock = [] {
        auto bitmap = std::make_shared<GdiBitmap>();
        bitmap->stock = true;
        bitmap->width = bitmap->height = 1;
        bitmap->pixels.assign(1, 0u);
        return AddHandle(bitmap);
    }();
    return stock;
}

} // namespace

} // namespace Pavo::Platform

using namespace Pavo::Platform;

// Stock objects are made on first request and cached by index under gObjectsLock. Later requests
// return the same handle.
HGDIOBJ GetStockObject(int index)
{
    std::lock_guard<std::mutex> guard(gObjectsLock);
    static std::map<int, HGDIOBJ> stock;
    if (auto it = stock.find(index); it != stock.end())
        return it->second;
    std::shared_ptr<GdiObject> made;
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH) {
        // Indexed by the stock index itself: WHITE_BRUSH is 0 through NULL_BRUSH at 5.
        static const COLORREF colors[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                          RGB(64, 64, 64), RGB(0, 0, 0), 0};
        auto brush = std::make_shared<GdiBrush>();
        brush->color = colors[index];
        brush->hollow = index == NULL_BRUSH;
        made = brush;
    } else if (index == DEFAULT_GUI_FONT) {
        LOGFONTA lf{};
        lf.lfHeight = -12;
        lf.lfWeight = FW_NORMAL;
        // A failed font is not cached, so a later call tries again.
        HFONT font = CreateFontIndirectA(&lf);
        if (!font)
            return nullptr;
        auto object = FindHandleAs<GdiFont>(font);
        // Marked stock so that DeleteObject leaves it alone.
        object->stock = true;
        stock[index] = font;
        return font;
    } else {
        return nullptr;
    }
    made->stock = true;
    HGDIOBJ handle = AddHandle(made);
    stock[index] = handle;
    return handle;
}

// Only fonts are described. A null buffer asks for the size, and a buffer smaller than LOGFONTA
// gives 0 without copying.
int GetObjectA(HGDIOBJ object, int size, LPVOID out)
{
    auto font = FindHandleAs<GdiFont>(object);
    if (!font)
        return 0;
    if (!out)
        return static_cast<int>(sizeof(LOGFONTA));
    if (size < static_cast<int>(sizeof(LOGFONTA)))
        return 0;
    std::memcpy(out, &font->logFont, sizeof(LOGFONTA));
    return static_cast<int>(sizeof(LOGFONTA));
}

// Deleting a stock object reports success but removes nothing. An object still selected into a DC
// is refused.
BOOL DeleteObject(HGDIOBJ object)
{
    auto found = FindHandleAs<GdiObject>(object);
    if (!found)
        return FALSE;
    if (found->stock)
        return TRUE;
    std::lock_guard<std::mutex> guard(gObjectsLock);
    // The count is read under the lock that SelectObject and DeleteDC change it under.
    if (found->selectedCount > 0)
        return FALSE;
    return RemoveHandle(object) ? TRUE : FALSE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    auto dc = FindDeviceContext(hdc);
    auto found = FindHandleAs<GdiObject>(object);
    if (!dc || !found)
        return nullptr;
    // A region is not held by the DC: a copy of it becomes the clip.
    if (std::dynamic_pointer_cast<GdiRegion>(found))
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(object))));
    // A DC that never had a font hands back the stock one, so the caller can select it back.
    const bool isFont = std::dynamic_pointer_cast<GdiFont>(found) != nullptr;
    // Fetched before gObjectsLock is taken, because GetStockObject locks the same non-recursive
    // mutex.
    HGDIOBJ stockFont = isFont && !dc->font ? GetStockObject(DEFAULT_GUI_FONT) : nullptr;
    HGDIOBJ stockBitmap = StockBitmap();
    std::lock_guard<std::mutex> guard(gObjectsLock);
    HGDIOBJ* slot = nullptr;
    if (isFont) {
        slot = &dc->font;
    } else if (auto bitmap = std::dynamic_pointer_cast<GdiBitmap>(found)) {
        // Only memory DCs take a bitmap; any other DC gets null back and no change.
        if (gMemoryDCs.count(hdc) == 0)
            return nullptr;
        slot = &dc->bitmap;
        // The DC's pixel target follows the newly selected bitmap.
        PointTargetAt(*dc, bitmap);
    } else {
        // Brushes are passed to FillRect directly; selecting one changes nothing we draw.
        return object;
    }
    // The count moves from the old object to the new one. Reselecting the same object leaves its
    // count unchanged.
    HGDIOBJ previous = *slot;
    if (auto old = FindHandleAs<GdiObject>(previous))
        --old->selectedCount;
    ++found->selectedCount;
    *slot = object;
    // On a DC's first selection the stock font or the stock bitmap is returned, so the caller can
    // select it back later.
    if (previous)
        return previous;
    return isFont ? stockFont : stockBitmap;
}

// The source DC is ignored. The new DC has no bitmap until one is selected.
HDC CreateCompatibleDC(HDC)
{
    auto dc = std::make_shared<DeviceContext>();
    HDC handle = AddDeviceContext(dc);
    std::lock_guard<std::mutex> guard(gObjectsLock);
    gMemoryDCs.insert(handle);
    return handle;
}

BOOL DeleteDC(HDC hdc)
{
    auto dc = FindDeviceContext(hdc);
    if (!dc)
        return FALSE;
    {
        std::lock_guard<std::mutex> guard(gObjectsLock);
        // Selection counts are released so these objects can be deleted after the DC is gone.
        for (HGDIOBJ selected : {dc->font, dc->bitmap})
            if (auto object = FindHandleAs<GdiObject>(selected))
                --object->selectedCount;
        dc->font = nullptr;
        dc->bitmap = nullptr;
        gMemoryDCs.erase(hdc);
    }
    return RemoveHandle(hdc) ? TRUE : FALSE;
}

// Accepts only 32-bit BI_RGB with DIB_RGB_COLORS and no file mapping, at most 2^26 pixels. The
// height is widened before negating so that biHeight INT_MIN cannot overflow. Pixels start zeroed,
// and bits points into the bitmap's own storage.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    if (bits)
        *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section)
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biWidth <= 0 || height <= 0 ||
        static_cast<int64_t>(h.biWidth) * height > (int64_t(1) << 26))
        return nullptr;
    auto bitmap = std::make_shared<GdiBitmap>();
    bitmap->width = h.biWidth;
    bitmap->height = static_cast<int>(height);
    bitmap->topDown = h.biHeight < 0;
    bitmap->pixels.assign(static_cast<size_t>(bitmap->width) * bitmap->height, 0u);
    if (bits)
        *bits = bitmap->pixels.data();
    return static_cast<HBITMAP>(AddHandle(std::move(bitmap)));
}

// A hollow brush, or a target without bits, reports success and draws nothing.
int FillRect(HDC hdc, const RECT* rect, HBRUSH hbrush)
{
    auto dc = FindDeviceContext(hdc);
    auto brush = FindHandleAs<GdiBrush>(hbrush);
    if (!dc || !brush || !rect)
        return 0;
    const PavoDCTarget& t = dc->target;
    if (brush->hollow || !t.bits)
        return 1;
    // Clamped to the target and then to the clip, with right and bottom exclusive. An empty result
    // leaves the loops with nothing to do.
    int left = std::max<int>(rect->left, 0);
    int top = std::max<int>(rect->top, 0);
    int right = std::min<int>(rect->right, t.width);
    int bottom = std::min<int>(rect->bottom, t.height);
    if (dc->hasClip) {
        left = std::max<int>(left, dc->clip.left);
        top = std::max<int>(top, dc->clip.top);
        right = std::min<int>(right, dc->clip.right);
        bottom = std::min<int>(bottom, dc->clip.bottom);
    }
    const uint32_t r = GetRValue(brush->color), g = GetGValue(brush->color), b = GetBValue(brush->color);
    for (int y = top; y < bottom; ++y) {
        // The signed pitch makes the same indexing work for bottom-up bitmaps.
        uint8_t* row = static_cast<uint8_t*>(t.bits) + static_cast<ptrdiff_t>(y) * t.pitch;
        for (int x = left; x < right; ++x) {
            if (t.bitsPerPixel == 32) {
                reinterpret_cast<uint32_t*>(row)[x] = (r << 16) | (g << 8) | b;
            } else if (t.bitsPerPixel == 16) {
                // Keeps the top bits of each 8-bit channel. Example: a red mask of 0xF800 has
                // shift 11 and 5 bits, so 255 becomes 31 << 11 = 0xF800. Depths other than 32 and
                // 16 are left untouched.
                auto pack = [](uint32_t v, uint32_t mask) -> uint32_t {
                    if (!mask)
                        return 0;
                    const int shift = __builtin_ctz(mask);
                    const int bitCount = __builtin_popcount(mask);
                    return ((v >> (8 - bitCount)) << shift) & mask;
                };
                reinterpret_cast<uint16_t*>(row)[x] =
                    static_cast<uint16_t>(pack(r, t.redMask) | pack(g, t.greenMask) | pack(b, t.blueMask));
            }
        }
    }
    return 1;
}

int SetBkMode(HDC hdc, int mode)
{
    auto dc = FindDeviceContext(hdc);
    // An unknown mode leaves the DC unchanged and returns 0.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    const int previous = dc->backgroundMode;
    dc->backgroundMode = mode;
    return previous;
}

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    auto dc = FindDeviceContext(hdc);
    if (!dc)
        return 0xFFFFFFFFu; // CLR_INVALID
    const COLORREF previous = dc->textColor;
    // The top byte is dropped, so the stored colour is plain RGB.
    dc->textColor = color & 0xFFFFFFu;
    return previous;
}

int SetGraphicsMode(HDC hdc, int mode)
{
    auto dc = FindDeviceContext(hdc);
    if (!dc || (mode != GM_COMPATIBLE && mode != GM_ADVANCED))
        return 0;
    const int previous = dc->graphicsMode;
    dc->graphicsMode = mode;
    return previous;
}

// Works only in advanced mode. Non-finite values and a zero determinant are rejected. Example:
// eM11 2, eM22 0 with no shear has determinant 0.
BOOL SetWorldTransform(HDC hdc, const XFORM* x)
{
    auto dc = FindDeviceContext(hdc);
    if (!dc || !x || dc->graphicsMode != GM_ADVANCED)
        return FALSE;
    const float values[6] = {x->eM11, x->eM12, x->eM21, x->eM22, x->eDx, x->eDy};
    for (float v : values)
        if (!std::isfinite(v))
            return FALSE;
    // A transform that collapses the plane cannot be inverted.
    if (x->eM11 * x->eM22 - x->eM12 * x->eM21 == 0)
        return FALSE;
    std::memcpy(dc->transform, values, sizeof values);
    return TRUE;
}

// Only the two given corners are transformed, and the new clip is the rounded box they span. It is
// intersected with any existing clip, so the clip can only shrink.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    auto dc = FindDeviceContext(hdc);
    if (!dc)
        return RGN_ERROR;
    double x0, y0, x1, y1;
    ToDevice(*dc, left, top, x0, y0);
    ToDevice(*dc, right, bottom, x1, y1);
    RECT r{static_cast<LONG>(std::lround(std::min(x0, x1))), static_cast<LONG>(std::lround(std::min(y0, y1))),
           static_cast<LONG>(std::lround(std::max(x0, x1))), static_cast<LONG>(std::lround(std::max(y0, y1)))};
    if (dc->hasClip) {
        r.left = std::max(r.left, dc->clip.left);
        r.top = std::max(r.top, dc->clip.top);
        r.right = std::min(r.right, dc->clip.right);
        r.bottom = std::min(r.bottom, dc->clip.bottom);
    }
    // An empty intersection collapses to a zero-size rect, so later intersections stay empty and
    // FillRect draws nothing.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    dc->clip = r;
    dc->hasClip = true;
    return r.right > r.left && r.bottom > r.top ? SIMPLEREGION : NULLREGION;
}
