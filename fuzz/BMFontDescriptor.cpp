// fuzz-libs: pavo_graphics
// Bitmap-font descriptors over arbitrary bytes: the read must end, and measuring and drawing any text
// with whatever it read must stay inside the pages and the destination.
#include "ScratchFile.h"

#include "framework/graphics/BMFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

// Page names come from the input: never open them, hand out small opaque pages instead.
Image* FakePage(const std::string&)
{
    auto* page = new MemoryImage();
    std::vector<uint32_t> pixels(16 * 16, 0x80FFFFFFu);
    page->SetPixels(pixels.data(), 16, 16, true);
    return page;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Write(data, size))
        return 0;
    SetBMFontPageLoader(FakePage);
    BMFont font(FuzzScratch::Path());
    std::wstring text;
    for (const auto& entry : font.GetDescriptor().mChars) {
        text += static_cast<wchar_t>(entry.first & 0xFFFF);
        if (text.size() % 7 == 0)
            text += L'\n';
        if (text.size() > 64)
            break;
    }
    text += L"A?\n";
    font.MeasureWideText(text, 3, 4, 1, 1, 1, 6, 6);
    MemoryImage dest;
    dest.CreateBlank(40, 30);
    Graphics g(&dest);
    g.mFont = &font;
    g.DrawText(text, 2, 20);
    font.DrawWideText(&g, 10, 10, text, Color(1, 2, 3), g.mClipRect, 1.5f, 0.5f, 1, 2, 8);
    std::unique_ptr<Font> clone(font.Clone());
    return 0;
}
