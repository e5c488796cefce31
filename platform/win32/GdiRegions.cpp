// Solid brushes and rectangular clip regions.
#include "platform/win32/GdiTextInternal.h"

#include <algorithm>

using namespace Pavo::Platform;

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto brush = std::make_shared<GdiBrush>();
    // Only the low 24 bits, the red, green and blue bytes, are kept.
    brush->color = color & 0xFFFFFFu;
    return static_cast<HBRUSH>(AddHandle(std::move(brush)));
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto region = std::make_shared<GdiRegion>();
    // Corners are put in order, so (10, 5, 0, 0) becomes {0, 0, 10, 5}.
    region->rect = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    return static_cast<HRGN>(AddHandle(std::move(region)));
}

int SelectClipRgn(HDC hdc, HRGN hregion)
{
    auto dc = FindDeviceContext(hdc);
    if (!dc)
        return RGN_ERROR;
    // A null region removes the clip. Otherwise the region's rectangle is copied into the DC, and
    // an empty one is reported as NULLREGION.
    if (!hregion) {
        dc->hasClip = false;
        return SIMPLEREGION;
    }
    auto region = FindHandleAs<GdiRegion>(hregion);
    if (!region)
        return RGN_ERROR;
    dc->clip = region->rect;
    dc->hasClip = true;
    const RECT& r = region->rect;
    return r.right > r.left && r.bottom > r.top ? SIMPLEREGION : NULLREGION;
}
