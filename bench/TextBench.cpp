// Text drawing with the generated DejaVu bitmap font: the already-wrapped lines of a paragraph drawn
// through Graphics::DrawText, side by side with pixman compositing the same glyph images at the same
// places; and the whole wrapped paragraph, layout included.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/BMFont.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/DDImage.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"
#include "platform/win32/WinWindow.h"

#include "BenchWindow.h"

using namespace Pavo;

namespace {

constexpr int kW = 1024, kH = 768;
// Lines are wrapped to at most 940 pixels, starting 40 pixels in, so a full line ends by x = 980,
// inside the 1024-pixel frame.
constexpr int kLeft = 40, kTop = 30, kWrapWidth = 940;
const Color kInk(40, 70, 160, 255);

// Repeats the English and Russian sentences until there are at least 2000 characters, then cuts to
// exactly 2000, which can end mid-word.
std::wstring Paragraph()
{
    const std::wstring english =
        L"The lantern swung over the moor as the night wind rose, and the old keeper counted the steps "
        L"back to the tower: seven stones, a broken gate, the well with its iron lid. ";
    // Adds character codes above the ASCII range, looked up in the same character map as the rest.
    const std::wstring russian = L"Фонарь качался над болотом, и старый смотритель считал шаги до башни. ";
    std::wstring text;
    while (text.size() < 2000)
        text += english + russian;
    return text.substr(0, 2000);
}

struct TextSetup
{
    DefaultImageHost host;
    std::unique_ptr<BMFont> font;
    std::wstring paragraph = Paragraph();
    std::vector<std::wstring> lines;
    std::vector<uint32_t> background;

    TextSetup()
    {
        SetImageHost(&host);
        font = std::make_unique<BMFont>(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
        // Greedy word wrap, done once: the benchmark draws finished lines.
        std::wstring line, word;
        // Runs one past the end with a sentinel space so the last, possibly cut, word is flushed.
        // Each word keeps its trailing space, and that space is included when the line is
        // measured.
        for (size_t i = 0; i <= paragraph.size(); ++i) {
            const wchar_t c = i < paragraph.size() ? paragraph[i] : L' ';
            word += c;
            if (c != L' ')
                continue;
            // The line.empty() test always places the first word on a line, even if it alone is
            // wider than kWrapWidth, so a word is never split.
            if (!line.empty() && font->WideTextWidth(line + word, 1, 1, 0) > kWrapWidth) {
                lines.push_back(line);
                line.clear();
            }
            line += word;
            word.clear();
        }
        if (!line.empty())
            lines.push_back(line);
        // Every pixel gets the same value, with alpha 0xFF in the top byte, so the background is
        // opaque.
        background.assign(size_t(kW) * kH, 0xFF204030u);
    }
    int Baseline(size_t line) const { return kTop + font->Ascent() + static_cast<int>(line) * font->LineAdvance(); }
};

TextSetup& Setup()
{
    // Built once, on first use, and shared by every text benchmark, so the font loads and the
    // wrapping runs only once.
    static TextSetup setup;
    return setup;
}

// A fresh destination over the shared background for each benchmark. The timed loops draw onto it
// repeatedly without resetting it.
std::unique_ptr<MemoryImage> MakeDest(TextSetup& s)
{
    auto image = std::make_unique<MemoryImage>(&s.host);
    image->SetPixels(s.background.data(), kW, kH, true);
    return image;
}

size_t CountGlyphs(const TextSetup& s)
{
    size_t n = 0;
    for (const std::wstring& line : s.lines)
        for (wchar_t c : line) {
            auto it = s.font->GetDescriptor().mChars.find(c);
            // Counts only characters the font defines with positive width; the bool adds 0 or 1.
            n += it != s.font->GetDescriptor().mChars.end() && it->second.mWidth > 0;
        }
    return n;
}

void TextGlyphs_pavo(benchmark::State& state)
{
    TextSetup& s = Setup();
    auto dest = MakeDest(s);
    Graphics g(dest.get());
    g.mFont = s.font.get();
    g.mColor = kInk;
    for (auto _ : state) {
        for (size_t i = 0; i < s.lines.size(); ++i)
            g.DrawText(s.lines[i], kLeft, s.Baseline(i));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * CountGlyphs(s)));
}

// The font's glyphs as pixman a8 images, placed where the font places them.
struct PixmanText
{
    // Created with the object and destroyed in the destructor. Copying is deleted so two objects
    // never destroy one cache.
    pixman_glyph_cache_t* cache = pixman_glyph_cache_create();
    std::vector<pixman_glyph_t> glyphs;
    // The union of all placed glyph boxes, computed once and used as the composite rectangle.
    pixman_box32_t extents{};

    explicit PixmanText(TextSetup& s)
    {
        const BMFontDescriptor& d = s.font->GetDescriptor();
        Image* page = s.font->GetPages()[0];
        const uint32_t* pagePixels = static_cast<MemoryImage*>(page)->GetPixels();
        std::map<int32_t, const void*> glyphOf;
        // pixman requires the glyph cache to be frozen while glyphs are inserted; it is thawed
        // once all are in.
        pixman_glyph_cache_freeze(cache);
        for (const auto& [code, c] : d.mChars) {
            if (c.mWidth <= 0 || c.mHeight <= 0)
                continue;
            // With null bits pixman allocates the buffer itself. Its row stride may be wider than
            // the glyph, so rows are addressed through stride, not width.
            pixman_image_t* a8 = pixman_image_create_bits(PIXMAN_a8, c.mWidth, c.mHeight, nullptr, 0);
            auto* bits = reinterpret_cast<uint8_t*>(pixman_image_get_data(a8));
            const int stride = pixman_image_get_stride(a8);
            for (int y = 0; y < c.mHeight; ++y)
                for (int x = 0; x < c.mWidth; ++x)
                    bits[y * stride + x] =
                        static_cast<uint8_t>(pagePixels[(c.mY + y) * page->mWidth + c.mX + x] >> 24);
            // The glyph is keyed by its character code cast to a pointer, with a null font key.
            // The returned handle is what each pixman_glyph_t later names.
            glyphOf[code] =
                pixman_glyph_cache_insert(cache, nullptr, reinterpret_cast<void*>(intptr_t(code)), 0, 0, a8);
            pixman_image_unref(a8);
        }
        pixman_glyph_cache_thaw(cache);

        // The same placement the font uses: pen, kerning, offsets, baseline.
        for (size_t i = 0; i < s.lines.size(); ++i) {
            int pen = kLeft;
            int32_t previous = 0;
            const int top = s.Baseline(i) - s.font->Ascent();
            for (wchar_t wc : s.lines[i]) {
                const int32_t code = static_cast<int32_t>(wc);
                auto it = d.mChars.find(code);
                if (it == d.mChars.end()) {
                    // A character missing from the font draws nothing but moves the pen back one
                    // pixel, and still becomes the previous code for kerning.
                    pen -= 1;
                    previous = code;
                    continue;
                }
                const BMFontChar& c = it->second;
                auto k = c.mKerning.find(previous);
                // Kerning is looked up in the current character's table under the previous code,
                // and never for the first character of a line. It shifts both the glyph and the
                // pen: with pen 40, x offset 1 and kerning -2, the glyph lands at 39 and the pen
                // advances by mXAdvance - 2.
                const int kerning = previous != 0 && k != c.mKerning.end() ? k->second : 0;
                if (c.mWidth > 0 && c.mHeight > 0)
                    glyphs.push_back(pixman_glyph_t{pen + c.mXOffset + kerning, top + c.mYOffset, glyphOf[code]});
                pen += c.mXAdvance + kerning;
                previous = code;
            }
        }
        pixman_glyph_get_extents(cache, static_cast<int>(glyphs.size()), glyphs.data(), &extents);
    }
    ~PixmanText() { pixman_glyph_cache_destroy(cache); }
    PixmanText(const PixmanText&) = delete;
    PixmanText& operator=(const PixmanText&) = delete;

    void Run(benchmark::State& state, pixman_image_t* dst)
    {
        // Each 8-bit channel is widened with * 257. kInk is fully opaque, so straight and
        // premultiplied values agree.
        pixman_color_t ink = {uint16_t(kInk.mRed * 257), uint16_t(kInk.mGreen * 257), uint16_t(kInk.mBlue * 257),
                              uint16_t(kInk.mAlpha * 257)};
        pixman_image_t* src = pixman_image_create_solid_fill(&ink);
        for (auto _ : state) {
            // The mask and destination origins are both the extents' top left, so only the box
            // covering the placed glyphs is composited.
            pixman_composite_glyphs(PIXMAN_OP_OVER, src, dst, PIXMAN_a8, 0, 0, extents.x1, extents.y1, extents.x1,
                                    extents.y1, extents.x2 - extents.x1, extents.y2 - extents.y1, cache,
                                    static_cast<int>(glyphs.size()), glyphs.data());
            benchmark::ClobberMemory();
        }
        pixman_image_unref(src);
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * glyphs.size()));
    }
};

void TextGlyphs_pixman(benchmark::State& state)
{
    TextSetup& s = Setup();
    PixmanText text(s);
    auto dest = MakeDest(s);
    // pixman wraps the destination image's own pixels, so both TextGlyphs cases write into the
    // same kind of buffer.
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, dest->GetPixels(), kW * 4);
    text.Run(state, dst);
    pixman_image_unref(dst);
}

// A 16-bit (5-6-5) full-screen display and an opaque surface image of the background on it.
struct SurfaceText
{
    DisplayOwnerDefaults owner;
    std::unique_ptr<DDInterface> dd;
    std::unique_ptr<DDImage> image;

    explicit SurfaceText(TextSetup& s)
    {
        // The window is created once per process and reused by both Arg runs of TextGlyphs565.
        static HWND window = PavoBench::MakeBenchWindow(L"TextBench", kW, kH);
        owner.mFullscreenBits = 16;
        dd = std::make_unique<DDInterface>(&owner);
        // If the display cannot be set up, image stays null and the benchmark skips with an error.
        if (dd->InitDisplay(window, false) != DDInterface::RESULT_OK)
            return;
        image = std::make_unique<DDImage>(dd.get());
        image->SetPixels(s.background.data(), kW, kH, true);
        image->CreateSurfaceFromPixels();
    }
    ~SurfaceText()
    {
        // The image is released before the interface it was created on. Reverse member destruction
        // gives the same order; this makes it explicit.
        image.reset();
        dd.reset();
    }
};

void TextGlyphs565_pavo(benchmark::State& state)
{
    TextSetup& s = Setup();
    SurfaceText surface(s);
    if (!surface.image) {
        state.SkipWithError("no 16-bit display");
        return;
    }
    Graphics g(surface.image.get());
    g.mFont = s.font.get();
    g.mColor = kInk;
    // 0 or 1 from the Arg values registered below.
    g.mFastStretch = state.range(0) != 0;
    for (auto _ : state) {
        for (size_t i = 0; i < s.lines.size(); ++i)
            g.DrawText(s.lines[i], kLeft, s.Baseline(i));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * CountGlyphs(s)));
}

void TextGlyphs565_pixman(benchmark::State& state)
{
    TextSetup& s = Setup();
    PixmanText text(s);
    std::vector<uint16_t> pixels(size_t(kW) * kH, 0x2206);
    // pixman takes a uint32_t pointer even for 16-bit formats; the stride is 2048 bytes. This
    // target is filled with a constant, not with the shared background image.
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH, reinterpret_cast<uint32_t*>(pixels.data()),
                                                   kW * 2);
    text.Run(state, dst);
    pixman_image_unref(dst);
}

void TextParagraph_pavo(benchmark::State& state)
{
    TextSetup& s = Setup();
    auto dest = MakeDest(s);
    Graphics g(dest.get());
    g.mFont = s.font.get();
    g.mColor = kInk;
    for (auto _ : state) {
        // Wrapping runs on every call, so this time includes layout as well as drawing. No item
        // count is set.
        g.WriteWrappedText(s.paragraph, Rect(kLeft, kTop, kWrapWidth, kH - kTop), -1, -1, nullptr);
        benchmark::ClobberMemory();
    }
}

// The layout share of TextParagraph: the same call into a Graphics without an image, which measures
// and walks every line but draws no pixel.
void TextParagraph_layout(benchmark::State& state)
{
    TextSetup& s = Setup();
    Graphics g;
    g.mFont = s.font.get();
    g.mColor = kInk;
    // Clipped to the full frame, matching the size of the image-backed case.
    g.SetClip(0, 0, kW, kH);
    for (auto _ : state) {
        g.WriteWrappedText(s.paragraph, Rect(kLeft, kTop, kWrapWidth, kH - kTop), -1, -1, nullptr);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(TextGlyphs_pavo)->Name("TextGlyphs/pavo")->Unit(benchmark::kMicrosecond);
BENCHMARK(TextGlyphs_pixman)->Name("TextGlyphs/pixman")->Unit(benchmark::kMicrosecond);
// Onto a 5-6-5 surface image, with the Graphics stretch flag clear (0) and set (1).
BENCHMARK(TextGlyphs565_pavo)->Name("TextGlyphs565/pavo")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextGlyphs565_pixman)->Name("TextGlyphs565/pixman")->Unit(benchmark::kMicrosecond);
BENCHMARK(TextParagraph_pavo)->Name("TextParagraph/pavo")->Unit(benchmark::kMicrosecond);
BENCHMARK(TextParagraph_layout)->Name("TextParagraph/layout")->Unit(benchmark::kMicrosecond);
