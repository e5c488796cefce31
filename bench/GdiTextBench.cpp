// The labels of a board as the system font draws them every frame: the list of a hidden-object
// picture's names and a counter, through TextOutW into a 32-bit section, with the glyphs the font
// keeps (GdiText/kept) and with every glyph rendered afresh by FreeType on every draw (GdiText/fresh).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/win32/GdiTextInternal.h"
#include "platform/win32/WinGdiText.h"

namespace {

constexpr int kW = 300, kH = 260;

void DrawLabels(benchmark::State& state, bool kept)
{
    const std::vector<std::wstring> labels = {L"Brass key", L"Old book", L"Goblet",      L"Globe",
                                              L"Feather",   L"Scroll",   L"Carved mask", L"Found: 3 of 12"};
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kW;
    info.bmiHeader.biHeight = -kH;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, section);
    HFONT font = CreateFontA(-22, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(60, 40, 20));
    Pavo::Platform::SetGlyphCacheEnabled(kept);
    for (auto _ : state) {
        int y = 4;
        for (const std::wstring& label : labels) {
            TextOutW(dc, 8, y, label.data(), static_cast<int>(label.size()));
            y += 30;
        }
        benchmark::DoNotOptimize(bits);
    }
    Pavo::Platform::SetGlyphCacheEnabled(true);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteObject(section);
    DeleteDC(dc);
}

void GdiText_kept(benchmark::State& state)
{
    DrawLabels(state, true);
}

void GdiText_fresh(benchmark::State& state)
{
    DrawLabels(state, false);
}

} // namespace

BENCHMARK(GdiText_kept)->Name("GdiText/kept")->Unit(benchmark::kMicrosecond);
BENCHMARK(GdiText_fresh)->Name("GdiText/fresh")->Unit(benchmark::kMicrosecond);
