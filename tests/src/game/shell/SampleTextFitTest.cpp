// Every text of the sample game's language tables, English and Russian, drawn in its place with the
// game's own fonts and the rule its widget writes by, must keep its ink inside its box: a close-up's
// captions on their plates, the diary's headings and notes on its pages, the dialogs' messages and
// captions, the tutorials and the found-item line in their frame, the tool tips in their box, the
// credits in their picture, the hidden-object board's find list and count on their parchment, the
// title's and the pause's lines on the screen. The ink is found on the pixels: each text is drawn
// alone onto a clear canvas reaching well past its box, so whatever runs over the box shows. Every
// entry of both tables is checked or named with the reason it has no box of its own (words the
// content generator paints into pictures, numerals no row of the sample picture shows). The fonts
// are the manifest's, loaded as start-up loads them, and each notes a character it is asked to draw
// without a glyph for it: every character of every text must be in the fonts that draw it.
#include "framework/graphics/BMFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ImageLib.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/ToolTip.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/GdiTextInternal.h"
#include "src/game/shell/CreditsText.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

const std::string kTextFitGame = std::string(PAVO_GAME_DIR) + "/";

struct Text
{
    std::string section, key;
    std::wstring text;
};

// The entries of a UTF-16LE table with BOM, in file order (comment lines aside).
std::vector<Text> ReadTable(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string bytes = all.str();
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << path;
    std::vector<Text> texts;
    std::wstring line;
    std::string section;
    auto finish = [&] {
        if (!line.empty() && line[0] != L';' && line[0] != L'#') {
            if (line[0] == L'[') {
                section = std::string(line.begin() + 1, line.begin() + static_cast<long>(line.find(L']')));
            } else {
                const size_t equals = line.find(L'=');
                if (equals != std::wstring::npos)
                    texts.push_back({section, std::string(line.begin(), line.begin() + static_cast<long>(equals)),
                                     line.substr(equals + 1)});
            }
        }
        line.clear();
    };
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const wchar_t unit =
            static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (unit == L'\n')
            finish();
        else if (unit != L'\r')
            line += unit;
    }
    finish();
    return texts;
}

// "name=x y w h ..." of a generated layer set.
std::map<std::string, Rect> LayerRects(const std::string& folder)
{
    std::ifstream in(kTextFitGame + folder + "/layers.ini");
    std::map<std::string, Rect> rects;
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '[' || equals == std::string::npos)
            continue;
        std::istringstream numbers(line.substr(equals + 1));
        Rect r;
        numbers >> r.mX >> r.mY >> r.mWidth >> r.mHeight;
        rects[line.substr(0, equals)] = r;
    }
    EXPECT_FALSE(rects.empty()) << folder;
    return rects;
}

// The numbers of a "[Game]" key of the game ini ("key=1,2,3").
std::vector<int32_t> GameIniNumbers(const std::string& key)
{
    std::ifstream in(kTextFitGame + "res/game.ini");
    std::string section;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        if (section != "Game" || line.compare(0, key.size() + 1, key + "=") != 0)
            continue;
        std::vector<int32_t> numbers;
        std::istringstream values(line.substr(key.size() + 1));
        for (std::string value; std::getline(values, value, ',');)
            numbers.push_back(std::stoi(value));
        return numbers;
    }
    ADD_FAILURE() << "no [Game] " << key << " in res/game.ini";
    return {};
}

// The names of each object to find in a hidden-object picture: "name = names,..." of its pic.ini,
// the names split at '/'; scenery has none.
std::vector<std::vector<std::string>> PictureObjects(const std::string& folder)
{
    std::ifstream in(kTextFitGame + folder + "/pic.ini");
    std::vector<std::vector<std::string>> objects;
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '[' || line[0] == ';' || equals == std::string::npos)
            continue;
        std::string names = line.substr(equals + 1);
        names = names.substr(0, names.find(','));
        names.erase(0, names.find_first_not_of(' '));
        std::vector<std::string> object;
        std::istringstream split(names);
        for (std::string name; std::getline(split, name, '/');)
            if (!name.empty())
                object.push_back(name);
        if (!object.empty())
            objects.push_back(object);
    }
    EXPECT_FALSE(objects.empty()) << folder;
    return objects;
}

// "a||b|c|d" split at '|' into five parts, as the find list reads a name and a numeral.
std::vector<std::wstring> Forms(const std::wstring& text)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (int i = 0; i < 5; ++i) {
        if (start > text.size()) {
            parts.emplace_back();
            continue;
        }
        const size_t bar = text.find(L'|', start);
        parts.push_back(text.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
        start = bar == std::wstring::npos ? text.size() + 1 : bar + 1;
    }
    return parts;
}

// A find list row's words for `count` objects left: the name alone up to one, else the numeral (in
// the name's gender) before the name's form for two to four or for five and more.
std::wstring RowText(const std::wstring& name, int count, const std::map<std::string, std::wstring>& keys)
{
    const std::vector<std::wstring> forms = Forms(name);
    if (count <= 1)
        return forms[0] + forms[1];
    const auto numeralText = keys.find("Num_" + std::to_string(count));
    const std::vector<std::wstring> numeral =
        Forms(numeralText == keys.end() ? std::wstring() : numeralText->second);
    const std::wstring& gender = forms[4];
    const std::wstring lead = numeral[0] + (gender == L"w"   ? numeral[2]
                                            : gender == L"o" ? numeral[3]
                                            : gender == L"n" ? numeral[4]
                                                             : numeral[1]);
    return lead + L" " + forms[0] + (count <= 4 ? forms[2] : forms[3]);
}

Rect Union(const Rect& a, const Rect& b)
{
    const int32_t x = std::min(a.mX, b.mX), y = std::min(a.mY, b.mY);
    return Rect(x, y, std::max(a.mX + a.mWidth, b.mX + b.mWidth) - x, std::max(a.mY + a.mHeight, b.mY + b.mHeight) - y);
}

std::string Show(const Rect& r)
{
    return "(" + std::to_string(r.mX) + ", " + std::to_string(r.mY) + ", " + std::to_string(r.mWidth) + " x " +
           std::to_string(r.mHeight) + ")";
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        const uint32_t u = static_cast<uint32_t>(c);
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | u >> 6);
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | u >> 12);
            out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

bool Inside(const Rect& ink, const Rect& box)
{
    return ink.mX >= box.mX && ink.mY >= box.mY && ink.mX + ink.mWidth <= box.mX + box.mWidth &&
           ink.mY + ink.mHeight <= box.mY + box.mHeight;
}

// A font of the manifest drawing on, noting each character it is asked to draw and has no glyph
// for (a bitmap font skips it, a system font draws its face's blank box).
class GlyphCheckedFont : public Font
{
public:
    GlyphCheckedFont(Font* font, std::string id, std::function<bool(wchar_t)> has,
                     std::set<std::string>* missing, size_t* drawn)
        : mFont(font), mId(std::move(id)), mHas(std::move(has)), mMissing(missing), mDrawn(drawn)
    {
        mAscent = font->mAscent;
        mHeight = font->mHeight;
        mLineSpacingOffset = font->mLineSpacingOffset;
        mLoaded = font->IsLoaded();
    }

    Font* Clone() const override { return new GlyphCheckedFont(*this); }
    bool IsLoaded() const override { return mFont->IsLoaded(); }
    int32_t Ascent() const override { return mFont->Ascent(); }
    int32_t Descent() const override { return mFont->Descent(); }
    int32_t Height() const override { return mFont->Height(); }
    int32_t LineAdvance() const override { return mFont->LineAdvance(); }
    int32_t ExtraLineSpacing() const override { return mFont->ExtraLineSpacing(); }
    int32_t WideCharWidth(wchar_t c) override { return mFont->WideCharWidth(c); }
    int32_t CharWidth(char c) override { return mFont->CharWidth(c); }
    int32_t WideCharWidthAfter(wchar_t c, wchar_t previous) override
    {
        return mFont->WideCharWidthAfter(c, previous);
    }
    int32_t CharWidthAfter(char c, char previous) override { return mFont->CharWidthAfter(c, previous); }
    int32_t WideTextWidth(const std::wstring& text, float scaleX, float scaleY, int32_t spacing) override
    {
        return mFont->WideTextWidth(text, scaleX, scaleY, spacing);
    }
    int32_t TextWidth(const std::string& text, float scaleX, float scaleY, int32_t spacing) override
    {
        return mFont->TextWidth(text, scaleX, scaleY, spacing);
    }
    RectF MeasureWideText(const std::wstring& text, float x, float y, float scaleX, float scaleY,
                          int32_t spacing, int32_t horizontal, int32_t vertical) override
    {
        return mFont->MeasureWideText(text, x, y, scaleX, scaleY, spacing, horizontal, vertical);
    }
    RectF MeasureText(const std::string& text, float x, float y, float scaleX, float scaleY, int32_t spacing,
                      int32_t horizontal, int32_t vertical) override
    {
        return mFont->MeasureText(text, x, y, scaleX, scaleY, spacing, horizontal, vertical);
    }
    void DrawWideText(Graphics* graphics, int32_t x, int32_t y, const std::wstring& text, const Color& color,
                      const Rect& clip, float scaleX, float scaleY, int32_t spacing, int32_t horizontal,
                      int32_t vertical) override
    {
        Check(text);
        mFont->DrawWideText(graphics, x, y, text, color, clip, scaleX, scaleY, spacing, horizontal, vertical);
    }
    void DrawText(Graphics* graphics, int32_t x, int32_t y, const std::string& text, const Color& color,
                  const Rect& clip, float scaleX, float scaleY, int32_t spacing, int32_t horizontal,
                  int32_t vertical) override
    {
        Check(ToWideText(text));
        mFont->DrawText(graphics, x, y, text, color, clip, scaleX, scaleY, spacing, horizontal, vertical);
    }

private:
    void Check(const std::wstring& text)
    {
        ++*mDrawn;
        for (wchar_t c : text)
            if (c >= L' ' && !mHas(c)) {
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
                mMissing->insert(mId + " has no " + code + " for \"" + Narrow(text) + "\"");
            }
    }

    Font* mFont;
    std::string mId;
    std::function<bool(wchar_t)> mHas;
    std::set<std::string>* mMissing;
    size_t* mDrawn;
};

// Whether a font file has a glyph for each character, asked of FreeType.
class FontFileGlyphs
{
public:
    explicit FontFileGlyphs(const std::string& file)
    {
        if (FT_Init_FreeType(&mLibrary) == 0 && FT_New_Face(mLibrary, file.c_str(), 0, &mFace) != 0)
            mFace = nullptr;
    }
    ~FontFileGlyphs()
    {
        if (mFace)
            FT_Done_Face(mFace);
        if (mLibrary)
            FT_Done_FreeType(mLibrary);
    }
    FontFileGlyphs(const FontFileGlyphs&) = delete;
    FontFileGlyphs& operator=(const FontFileGlyphs&) = delete;

    bool IsOpen() const { return mFace != nullptr; }
    bool Has(wchar_t c) const { return mFace && FT_Get_Char_Index(mFace, static_cast<FT_ULong>(c)) != 0; }

private:
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
};

class SampleTextFit : public ::testing::Test
{
protected:
    // The canvas reaches this far past the box on every side, so text drawn over its edge shows.
    static constexpr int32_t kMargin = 120;

    void SetUp() override
    {
        // The fonts as start-up makes them from the resource manifest of the program folder: bitmap
        // fonts from their descriptors, system fonts through the platform's font files.
        mResources = std::make_unique<ResourceManager>(nullptr);
        ASSERT_TRUE(mResources->ReadManifestFile(kTextFitGame + "data/properties/resources.xml"))
            << mResources->GetErrorText();
        std::vector<ResourceManager::FontRes*> fonts;
        for (const auto& [id, res] : mResources->mFontMap)
            fonts.push_back(static_cast<ResourceManager::FontRes*>(res));
        // A reference takes the font it names, which loads first.
        std::stable_partition(fonts.begin(), fonts.end(), [](const ResourceManager::FontRes* res) {
            return res->mPath.rfind("!ref:", 0) != 0;
        });
        for (ResourceManager::FontRes* res : fonts) {
            if (!res->mSysFont && res->mPath.rfind("!ref:", 0) != 0)
                res->mPath = kTextFitGame + res->mPath;
            ASSERT_TRUE(mResources->LoadFontResource(res)) << res->mId << ": " << mResources->GetErrorText();
            std::function<bool(wchar_t)> has;
            if (auto* bitmap = dynamic_cast<BMFont*>(res->mFont)) {
                has = [bitmap](wchar_t c) {
                    return bitmap->GetDescriptor().mChars.count(static_cast<int32_t>(c)) != 0;
                };
            } else if (auto* system = dynamic_cast<SysFont*>(res->mFont)) {
                const std::string file = Platform::ResolveFontFile(system->mFace, res->mBold, res->mItalic);
                auto glyphs = std::make_shared<FontFileGlyphs>(file);
                ASSERT_TRUE(glyphs->IsOpen()) << res->mId << ": " << file;
                has = [glyphs](wchar_t c) { return glyphs->Has(c); };
            } else {
                FAIL() << res->mId << ": a font of no kind the test knows";
            }
            mFonts[res->mId] =
                std::make_unique<GlyphCheckedFont>(res->mFont, res->mId, has, &mMissingGlyphs, &mDrawnTexts);
        }
        for (const char* id : {"FONT_BUTTON", "FONT_TEXT", "FONT_HEAD", "FONT_TEXT_BOLD", "FONT_CORBEL"})
            ASSERT_EQ(mFonts.count(id), 1u) << id << " is not in the manifest";
        mWordsFont = std::make_unique<FontFileGlyphs>(PAVO_WORDS_FONT);
        mMovieWordsFont = std::make_unique<FontFileGlyphs>(PAVO_MOVIE_WORDS_FONT);
        ASSERT_TRUE(mWordsFont->IsOpen() && mMovieWordsFont->IsOpen());
    }

    Font* Button() { return mFonts.at("FONT_BUTTON").get(); }
    Font* TextFont() { return mFonts.at("FONT_TEXT").get(); }
    Font* Head() { return mFonts.at("FONT_HEAD").get(); }
    Font* Bold() { return mFonts.at("FONT_TEXT_BOLD").get(); }
    Font* Italic() { return mFonts.at("FONT_CORBEL").get(); }

    // Lays out and checks every text of both tables in its place (the body of the fit test).
    void LayOutEveryText();

    // Notes each character of words painted into pictures that a painting font lacks.
    void CheckPainted(const std::string& what, const std::wstring& text)
    {
        ++mPaintedTexts;
        for (const auto& [file, glyphs] :
             {std::pair<const char*, FontFileGlyphs*>{PAVO_WORDS_FONT, mWordsFont.get()},
              {PAVO_MOVIE_WORDS_FONT, mMovieWordsFont.get()}})
            for (wchar_t c : text)
                if (c >= L' ' && !glyphs->Has(c)) {
                    char code[16];
                    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
                    mMissingGlyphs.insert(std::string(file) + " has no " + code + " for " + what + " \"" +
                                          Narrow(text) + "\"");
                }
    }

    // The bounding box, in screen coordinates, of what `draw` puts on a clear canvas round `box`
    // (empty when nothing). The drawing is given screen coordinates.
    Rect Ink(const Rect& box, const std::function<void(Graphics&)>& draw)
    {
        const int32_t w = box.mWidth + 2 * kMargin, h = box.mHeight + 2 * kMargin;
        MemoryImage canvas;
        std::vector<uint32_t> clear(static_cast<size_t>(w) * h, 0);
        canvas.SetPixels(clear.data(), w, h, true);
        {
            Graphics g(&canvas);
            g.mTransX = static_cast<float>(kMargin - box.mX);
            g.mTransY = static_cast<float>(kMargin - box.mY);
            g.mColor = Color(255, 255, 255, 255);
            draw(g);
        }
        const uint32_t* bits = canvas.GetPixels();
        int32_t x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if ((bits[static_cast<size_t>(y) * w + x] >> 24) > 24) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        if (x1 < 0)
            return Rect();
        return Rect(x0 - kMargin + box.mX, y0 - kMargin + box.mY, x1 - x0 + 1, y1 - y0 + 1);
    }

    // One line centred on a button: x = (width − text width) / 2, baseline = (height − descent +
    // ascent) / 2 of the button's rectangle, as the close-ups' buttons and the shell's captions write.
    Rect Caption(Font* font, const std::wstring& text, const Rect& button)
    {
        return Ink(button, [&](Graphics& g) {
            g.mFont = font;
            const int32_t x = button.mX + static_cast<int32_t>(0.5f * (button.mWidth - g.MeasureTextWidth(text)));
            const int32_t y =
                button.mY + static_cast<int32_t>(0.5f * (button.mHeight - font->Descent() + font->Ascent()));
            g.DrawText(text, x, y);
        });
    }
    // A shell button's label: x = (width − text width) / 2, baseline = (height − ascent / 6 − 1 +
    // ascent) / 2 of the button, which is its face's rectangle.
    Rect ButtonCaption(Font* font, const std::wstring& text, const Rect& face)
    {
        return Ink(face, [&](Graphics& g) {
            g.mFont = font;
            const int32_t width = font->WideTextWidth(text, 1, 1, 0);
            const int32_t ascent = font->Ascent();
            g.DrawText(text, face.mX + (face.mWidth - width) / 2, face.mY + (face.mHeight - ascent / 6 - 1 + ascent) / 2);
        });
    }
    // One line in a rectangle, its baseline at y + (height + ascent − descent) / 2: centred
    // (justification 0), right-aligned (1) or from the left edge (−1).
    Rect LineIn(Font* font, const std::wstring& text, const Rect& rect, int32_t justification)
    {
        return Ink(rect, [&](Graphics& g) {
            g.mFont = font;
            const int32_t width = g.MeasureTextWidth(text);
            const int32_t x = justification < 0 ? rect.mX
                              : justification == 0 ? rect.mX + (rect.mWidth - width) / 2
                                                   : rect.mX + rect.mWidth - width;
            g.DrawText(text, x, rect.mY + (rect.mHeight + font->Ascent() - font->Descent()) / 2);
        });
    }
    Rect Wrapped(Font* font, const std::wstring& text, const Rect& rect, int32_t justification = -1)
    {
        return Ink(rect, [&](Graphics& g) {
            g.mFont = font;
            // The wrapped writer stops at its clip, not at its rectangle: the canvas is the clip.
            g.WriteWrappedText(text, rect, -1, justification, nullptr);
        });
    }
    // The tool tip's box sized to its text (wrapped at 300 pixels), and the text's ink as the tip
    // writes it at (6, 4) in a column of the box's width − 10; the box placed at the origin.
    std::pair<Rect, Rect> ToolTipBox(const std::wstring& text)
    {
        Graphics measure;
        measure.mClipRect = Rect(0, 0, 1024, 768);
        measure.mFont = Italic();
        int32_t widest = 0;
        const int32_t height = measure.MeasureWrappedTextHeight(300, text, -1, &widest);
        const Rect box(0, 0, widest + 12, height + 8);
        const Rect ink = Ink(box, [&](Graphics& g) {
            g.mFont = Italic();
            g.WriteWrappedText(text, Rect(6, 4, box.mWidth - 10, box.mHeight), -1, -1, nullptr);
        });
        return {box, ink};
    }

    // The hidden-object board's find list: each object of a sample picture on one row, under one of
    // its names, as many rows as the game ini lets the list show; the rows sorted by width into
    // columns of "NotepadItemsInCol", the columns spread over the list's width in any order, each row
    // written centred in its column's width at its baseline, in the italic. A row keeps its place as
    // its count goes down, so each of its counts is written there, in its column's first and last
    // slot. Every row must stay inside the list's rectangle. Returns the keys of the "Keys" section
    // the rows showed (names and numerals).
    std::set<std::string> CheckFindList(const std::string& file,
                                        const std::map<std::string, std::wstring>& keys, const Rect& list,
                                        int& checked)
    {
        const std::vector<int32_t> lines = GameIniNumbers("NotepadLines");
        const std::vector<int32_t> inColumn = GameIniNumbers("NotepadItemsInCol");
        const std::vector<int32_t> items = GameIniNumbers("ItemsInHog");
        if (lines.size() < 2 || inColumn.empty() || items.empty())
            return {};
        const size_t perColumn = static_cast<size_t>(std::max(inColumn[0], 1));
        const size_t rowsShown = static_cast<size_t>(std::max(std::min(items[0], lines[0] - 1), 0));
        Font* font = Italic();
        std::set<std::string> shown;
        std::map<std::pair<std::wstring, int32_t>, Rect> inkAtOrigin;

        struct Row
        {
            std::string key;
            int count;
            int32_t width;
        };
        auto layOut = [&](std::vector<Row> rows) {
            std::stable_sort(rows.begin(), rows.end(),
                             [](const Row& a, const Row& b) { return a.width < b.width; });
            std::vector<std::vector<Row>> columns;
            std::vector<int32_t> widths;
            for (size_t i = 0; i < rows.size(); ++i) {
                if (i % perColumn == 0) {
                    columns.emplace_back();
                    widths.push_back(0);
                }
                columns.back().push_back(rows[i]);
                widths.back() = std::max(widths.back(), rows[i].width);
            }
            int32_t gap = 0;
            if (columns.size() > 1) {
                int32_t sum = 0;
                for (int32_t w : widths)
                    sum += w;
                gap = (list.mWidth - sum) / static_cast<int32_t>(columns.size() - 1);
            }
            std::vector<size_t> order(columns.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            do {
                int32_t x = list.mX;
                for (size_t c : order) {
                    for (const Row& row : columns[c])
                        for (int count = row.count; count >= 1; --count) {
                            const std::wstring text = RowText(keys.at(row.key), count, keys);
                            shown.insert(row.key);
                            if (count > 1)
                                shown.insert("Num_" + std::to_string(count));
                            // Written at whole pixels, a row's ink only moves with its place: it is
                            // drawn once per column width, at the origin, and moved.
                            const auto key = std::make_pair(text, widths[c]);
                            if (inkAtOrigin.count(key) == 0)
                                inkAtOrigin[key] = Ink(
                                    Rect(0, -font->Ascent(), widths[c], font->Height()), [&](Graphics& g) {
                                        g.mFont = font;
                                        g.WriteColoredText(text, 0, 0, widths[c], 0, true, 0, -1, -1);
                                    });
                            for (size_t slot : {size_t{0}, columns[c].size() - 1}) {
                                const int32_t y =
                                    list.mY + lines[1] + static_cast<int32_t>(slot) * font->Height();
                                Rect ink = inkAtOrigin[key];
                                ink.mX += x;
                                ink.mY += y;
                                ++checked;
                                EXPECT_GT(ink.mWidth, 0)
                                    << file << " find list row \"" << Narrow(text) << "\"";
                                EXPECT_TRUE(Inside(ink, list))
                                    << file << " find list row \"" << Narrow(text) << "\" (" << row.key
                                    << ", " << count << " left) in column " << c << " of " << columns.size()
                                    << ", slot " << slot << ": ink " << Show(ink) << " outside the list "
                                    << Show(list);
                            }
                        }
                    x += widths[c] + gap;
                }
            } while (std::next_permutation(order.begin(), order.end()));
        };

        // For each hidden-object picture, every choice of a name per object, then every choice of
        // the rows shown among the names.
        std::vector<std::string> pictures;
        for (const auto& entry : std::filesystem::directory_iterator(kTextFitGame + "data/hog"))
            if (std::filesystem::exists(entry.path() / "pic.ini"))
                pictures.push_back("data/hog/" + entry.path().filename().string());
        EXPECT_FALSE(pictures.empty()) << "no hidden-object picture";
        for (const std::string& picture : pictures) {
            const std::vector<std::vector<std::string>> objects = PictureObjects(picture);
            std::vector<size_t> choice(objects.size(), 0);
            for (;;) {
                std::map<std::string, int> groups;
                for (size_t i = 0; i < objects.size(); ++i)
                    if (keys.count(objects[i][choice[i]]) != 0)
                        ++groups[objects[i][choice[i]]];
                const std::vector<std::pair<std::string, int>> names(groups.begin(), groups.end());
                const size_t take = std::min(rowsShown, names.size());
                for (uint32_t mask = 0; mask < (1u << names.size()); ++mask) {
                    if (static_cast<size_t>(__builtin_popcount(mask)) != take)
                        continue;
                    std::vector<Row> rows;
                    for (size_t i = 0; i < names.size(); ++i)
                        if (mask & (1u << i)) {
                            const std::wstring text = RowText(keys.at(names[i].first), names[i].second, keys);
                            rows.push_back(
                                {names[i].first, names[i].second, font->WideTextWidth(text, 1.0f, 1.0f, 0)});
                        }
                    layOut(rows);
                }
                size_t i = 0;
                while (i < objects.size() && ++choice[i] == objects[i].size())
                    choice[i++] = 0;
                if (i == objects.size())
                    break;
            }
        }
        return shown;
    }

    // The credits as the credits board lays them out and writes them (CreditsText.h), with the
    // manifest's bold and text fonts: a picture drawn centred on the screen as it scrolls (here at
    // its top), where what falls outside it is lost. Each heading must stand clear of the paragraph
    // above it, by half a line of the text font at least, so that it does not read as that
    // paragraph's last line. Under them the "to be continued" line in the heading font and the line
    // that leads back, each wrapped and centred on the screen's width. By key, the ink and the box
    // it must keep to.
    std::map<std::string, std::pair<Rect, Rect>> CreditsInk(const std::string& file,
                                                            const std::map<std::string, std::wstring>& texts,
                                                            const Rect& screen)
    {
        std::map<std::string, std::pair<Rect, Rect>> out;
        for (const char* key : {"Head1", "Text1", "Head2", "Text2", "Continue", "Click"})
            if (texts.count(key) == 0) {
                ADD_FAILURE() << "no credits text " << key;
                return out;
            }
        const CreditsText credits = LayOutCreditsText(texts.at("Head1"), texts.at("Text1"), texts.at("Head2"),
                                                      texts.at("Text2"), Bold(), TextFont());
        const Rect image((screen.mWidth - credits.mWidth) / 2, 0, credits.mWidth, credits.mHeight);
        EXPECT_TRUE(Inside(image, screen))
            << "the credits' picture " << Show(image) << " is wider than the screen";
        const char* keys[] = {"Head1", "Text1", "Head2", "Text2"};
        EXPECT_EQ(credits.mPieces.size(), std::size(keys));
        for (size_t i = 0; i < credits.mPieces.size() && i < std::size(keys); ++i) {
            const CreditsPiece& piece = credits.mPieces[i];
            EXPECT_EQ(piece.mText, texts.at(keys[i])) << keys[i];
            out[keys[i]] = {Ink(image,
                                [&](Graphics& g) {
                                    g.mTransX += static_cast<float>(image.mX);
                                    g.mTransY += static_cast<float>(image.mY);
                                    WriteCreditsPiece(g, credits, piece);
                                }),
                            image};
        }
        // From the top, each piece's ink below the one before it; a heading by a blank of half a
        // line of the text font.
        const int32_t headingGap = TextFont()->LineAdvance() / 2;
        for (size_t i = 1; i < std::size(keys); ++i) {
            const Rect& above = out[keys[i - 1]].first;
            const Rect& below = out[keys[i]].first;
            if (above.mWidth <= 0 || below.mWidth <= 0)
                continue;
            const int32_t gap = below.mY - (above.mY + above.mHeight);
            const bool heading = i % 2 == 0;
            EXPECT_GE(gap, heading ? headingGap : 1)
                << file << " [Credits] " << keys[i] << " \"" << Narrow(texts.at(keys[i])) << "\" at "
                << Show(below) << " sits " << gap << " pixels under " << keys[i - 1] << " at " << Show(above);
        }

        auto below = [&](const char* key, Font* font, int32_t top) {
            const Rect rect(0, top, screen.mWidth, screen.mHeight);
            // The canvas need only reach round the lines the text takes.
            Graphics measure;
            measure.mClipRect = screen;
            measure.mFont = font;
            const Rect lines(0, top, screen.mWidth,
                             measure.MeasureWrappedTextHeight(screen.mWidth, texts.at(key), -1, nullptr));
            out[key] = {Ink(lines,
                            [&](Graphics& g) {
                                g.mFont = font;
                                g.WriteWrappedText(texts.at(key), rect, -1, 0, nullptr);
                            }),
                        rect};
        };
        below("Continue", Head(), screen.mHeight / 2 - Head()->Ascent());
        below("Click", Bold(), screen.mHeight / 4);
        return out;
    }

    // What the game's tool tip draws (box, frame and text), settled with the pointer at `pointer`
    // on a screen of `screen`'s size, in screen coordinates.
    Rect PlacedToolTip(const std::wstring& text, const Rect& screen, const Point& pointer,
                       const std::vector<Rect>& keepClear)
    {
        DefaultWidgetHost host;
        WidgetManager manager(&host);
        manager.mWidth = screen.mWidth;
        manager.mHeight = screen.mHeight;
        manager.mLogicalRect = screen;
        manager.mWindowRect = screen;
        host.SetWidgetManager(&manager);
        WidgetHost* const savedHost = GetWidgetHost();
        SetWidgetHost(&host);
        Font* const savedFont = FONT_CORBEL;
        FONT_CORBEL = Italic();
        ToolTip tip;
        manager.AddChild(&tip);
        tip.mKeepClear = keepClear;
        manager.OnMouseMove(pointer.mX, pointer.mY);
        tip.SetText(text, 100.0f);
        // Two seconds of frames: faded in, and glided above the pointer where it goes there.
        for (int frame = 0; frame < 40; ++frame)
            tip.Update(0.05f);
        const Rect at = tip.GetBounds();
        const Rect ink = Ink(at, [&](Graphics& g) {
            g.mTransX += static_cast<float>(at.mX);
            g.mTransY += static_cast<float>(at.mY);
            tip.Draw(g);
        });
        manager.RemoveChild(&tip);
        FONT_CORBEL = savedFont;
        SetWidgetHost(savedHost);
        return ink;
    }

    // The bounding box, in the picture, of the green tick a solved workshop cabinet's picture shows.
    static Rect SolvedTick(const std::string& layer)
    {
        const std::string path = kTextFitGame + "data/scenes/workshop/" + layer + ".png";
        std::unique_ptr<ImageLib::Image> image(ImageLib::ReadImage(path.c_str(), false));
        if (!image) {
            ADD_FAILURE() << "no picture " << path;
            return Rect();
        }
        const int32_t w = image->GetWidth(), h = image->GetHeight();
        int32_t x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t p = image->GetBits()[static_cast<size_t>(y) * w + x];
                const int32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                if (a > 128 && g > r + 24 && g > b + 24) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
            }
        return x1 < 0 ? Rect() : Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    }

    DefaultImageHost mHost;
    std::unique_ptr<ResourceManager> mResources;
    // By manifest id, each drawing with the font the manifest loads.
    std::map<std::string, std::unique_ptr<GlyphCheckedFont>> mFonts;
    // What a font was asked to draw without a glyph for it: font, character, text.
    std::set<std::string> mMissingGlyphs;
    // Texts drawn through those fonts, and painted words looked up.
    size_t mDrawnTexts = 0;
    size_t mPaintedTexts = 0;
    std::unique_ptr<FontFileGlyphs> mWordsFont, mMovieWordsFont;
};

Rect Inset(const Rect& r, int32_t dx, int32_t dy)
{
    return Rect(r.mX + dx, r.mY + dy, r.mWidth - 2 * dx, r.mHeight - 2 * dy);
}

} // namespace

void SampleTextFit::LayOutEveryText()
{
    const auto ramka = LayerRects("data/gui/ramka");
    const auto book = LayerRects("data/gui/notebook");
    const auto dialog = LayerRects("data/gui/dialog");
    const auto trash = LayerRects("data/gui/closeup_trash");
    const auto exitScreen = LayerRects("data/gui/exit");
    const auto menu = LayerRects("data/gui/ingamemenu");
    const auto options = LayerRects("data/gui/options");
    const auto profiles = LayerRects("data/gui/profiles");
    const auto hall = LayerRects("data/scenes/hall");
    const auto workshop = LayerRects("data/scenes/workshop");
    const auto credits = LayerRects("data/gui/credits");
    const auto hog = LayerRects("data/gui/hog_interface");
    const auto hud = LayerRects("data/gui/interface");
    // The screen, which the credits' backdrop covers: the boards that write over the whole of it
    // (the title, the credits, the pause) keep their words on it.
    const Rect screen = credits.at("back");
    // The find list's rectangle and the count's baseline, from the game ini.
    const std::vector<int32_t> listNumbers = GameIniNumbers("NotepadPosition");
    ASSERT_EQ(listNumbers.size(), 4u);
    const Rect list(listNumbers[0], listNumbers[1], listNumbers[2], listNumbers[3]);
    const std::vector<int32_t> countAt = GameIniNumbers("GameItemsLeftPos");
    ASSERT_EQ(countAt.size(), 2u);
    const std::vector<int32_t> rowLines = GameIniNumbers("NotepadLines"),
                               items = GameIniNumbers("ItemsInHog");
    ASSERT_FALSE(rowLines.empty() || items.empty());
    const int rowsShown = std::min(items[0], rowLines[0] - 1);
    // Where a shell text is written, by its Interface key: a line (font, rectangle, justification),
    // wrapped text, or a button's caption.
    struct ShellPlace
    {
        enum Kind { Line, Wrap, Button } kind;
        Font* font;
        Rect rect;
        int32_t justification = 0;
    };
    const Rect entry = profiles.at("profiles/profile0/profile_in");
    const std::map<std::string, ShellPlace> shell = {
        {"ExitConfirm", {ShellPlace::Wrap, Head(), exitScreen.at("text"), 0}},
        {"Yes", {ShellPlace::Button, Button(), exitScreen.at("buttons/yes/yes_in")}},
        {"No", {ShellPlace::Button, Button(), exitScreen.at("buttons/no/no_in")}},
        {"Resume", {ShellPlace::Button, Button(), menu.at("resume/resume_in")}},
        {"Options", {ShellPlace::Button, Button(), menu.at("options/options_in")}},
        {"MainMenu", {ShellPlace::Button, Button(), menu.at("mainmenu/mainmenu_in")}},
        {"Menu", {ShellPlace::Line, Head(), menu.at("menu"), 0}},
        {"OptionsHead", {ShellPlace::Line, Head(), options.at("placeholders/options"), 1}},
        {"OptionsSfx", {ShellPlace::Line, Bold(), options.at("placeholders/sound"), 0}},
        {"OptionsMusic", {ShellPlace::Line, Bold(), options.at("placeholders/music"), 0}},
        {"OptionsAmbient", {ShellPlace::Line, Bold(), options.at("placeholders/ambient"), 0}},
        {"OptionsCustomCursors", {ShellPlace::Line, Bold(), options.at("placeholders/cursor"), -1}},
        {"OptionsChangeMode", {ShellPlace::Wrap, TextFont(), options.at("placeholders/changemode"), -1}},
        {"OptionsBack", {ShellPlace::Button, Button(), options.at("buttons/close/close_in")}},
        {"OptionsWindowed", {ShellPlace::Button, Button(), options.at("buttons/changemode/changemode_in")}},
        {"OptionsFullScreen", {ShellPlace::Button, Button(), options.at("buttons/changemode/changemode_in")}},
        {"ProfileHead", {ShellPlace::Line, Head(), profiles.at("placeholders/profile"), 1}},
        {"ProfileText", {ShellPlace::Line, Bold(), profiles.at("placeholders/select"), 0}},
        {"ProfileCreate", {ShellPlace::Button, Button(), profiles.at("buttons/create/create_in")}},
        {"ProfileDelete", {ShellPlace::Button, Button(), profiles.at("buttons/delete/delete_in")}},
        {"ProfileRename", {ShellPlace::Button, Button(), profiles.at("buttons/rename/rename_in")}},
        {"ProfileBack", {ShellPlace::Button, Button(), profiles.at("buttons/close/close_in")}},
        // A free entry's text, where a player's name goes.
        {"EmptyProfileText",
         {ShellPlace::Wrap, Bold(), Rect(entry.mX + 38, entry.mY + 15, entry.mWidth - 70, entry.mHeight - 40),
          -1}},
    };
    // A close-up's button is the union of its plate and its three faces; its caption keeps 4 pixels
    // inside the face.
    const Rect closeButton = Union(Union(ramka.at("bottom"), ramka.at("close/close_in")),
                                   Union(ramka.at("close/close_ac"), ramka.at("close/close_dn")));
    const Rect skipButton = Union(Union(ramka.at("up"), ramka.at("skip/skip_in")),
                                  Union(ramka.at("skip/skip_ac"), ramka.at("skip/skip_dn")));
    // The diary's first note has a picture: its text starts 10 pixels below it.
    const Rect noteText = book.at("text_left");
    const Rect picture = book.at("book_new/records/note_01");
    const int32_t belowPicture = picture.mY + picture.mHeight + 10;
    const Rect firstNoteText(noteText.mX, belowPicture, noteText.mWidth,
                             noteText.mHeight - (belowPicture - noteText.mY));
    // A name as long as the dialog takes (ten letters), with descenders, for the messages that name
    // a player.
    const std::wstring name = L"Gwendolynn";

    // Texts with no box of their own, and why.
    const std::map<std::string, std::string> noBox = {
        {"MainMenu", "painted into the main menu's button pictures by the content generator"},
        {"Letter",
         "painted into the letter's pictures (the chest's letter, the letter movie's sheet) by the content "
         "generator"},
        {"Notes", "painted into the workshop's note picture by the content generator"},
        {"Credits/Studio", "painted into the studio's logo picture by the content generator"},
        {"Keys/Num_0", "a finished row names its object alone"},
        {"Keys/Num_1", "a row of one object names it alone"},
        {"Keys/Num_N", "no name has that many objects in the sample picture"},
    };
    // Of those, the words the content generator paints with its fonts.
    const std::set<std::string> painted = {"MainMenu", "Letter", "Notes", "Credits/Studio"};
    for (const std::string& place : painted)
        ASSERT_EQ(noBox.count(place), 1u) << place;
    std::set<std::string> named;
    auto noBoxFor = [&](const std::string& section, const std::string& key) {
        auto reason = noBox.find(section + "/" + key);
        if (reason == noBox.end())
            reason = noBox.find(section);
        if (reason == noBox.end())
            return false;
        named.insert(reason->first);
        return true;
    };

    int checked = 0;
    std::set<std::string> unplaced;
    for (const char* file : {"lang.ini", "lang_ru.ini"}) {
        const std::vector<Text> texts = ReadTable(kTextFitGame + "res/" + file);
        ASSERT_GT(texts.size(), 100u) << file;
        std::map<std::string, std::wstring> trashNames, keys, creditTexts;
        for (const Text& t : texts) {
            if (t.section == "TrashDialog")
                trashNames[t.key] = t.text;
            else if (t.section == "Keys")
                keys[t.key] = t.text;
            else if (t.section == "Credits")
                creditTexts[t.key] = t.text;
        }
        const std::set<std::string> listed = CheckFindList(file, keys, list, checked);
        const std::map<std::string, std::pair<Rect, Rect>> creditInk = CreditsInk(file, creditTexts, screen);
        for (const Text& t : texts) {
            const std::string what = std::string(file) + " [" + t.section + "] " + t.key + " \"" + Narrow(t.text) + "\"";
            Rect ink, box;
            auto expectInside = [&](const Rect& i, const Rect& b) {
                ++checked;
                EXPECT_GT(i.mWidth, 0) << what << ": nothing drawn";
                EXPECT_TRUE(Inside(i, b)) << what << ": ink " << Show(i) << " outside its box " << Show(b);
            };
            const std::string& s = t.section;
            const std::string& k = t.key;
            const auto shellPlace = s == "Interface" ? shell.find(k) : shell.end();
            if (shellPlace != shell.end()) {
                const ShellPlace& p = shellPlace->second;
                if (p.kind == ShellPlace::Button)
                    expectInside(ButtonCaption(p.font, t.text, p.rect), Inset(p.rect, 4, 0));
                else if (p.kind == ShellPlace::Line)
                    expectInside(LineIn(p.font, t.text, p.rect, p.justification), p.rect);
                else
                    expectInside(Wrapped(p.font, t.text, p.rect, p.justification), p.rect);
            } else if (s == "Interface" && k == "FieldClose") {
                expectInside(Caption(Button(), t.text, closeButton), Inset(ramka.at("close/close_in"), 4, 0));
            } else if (s == "Interface" && k == "FieldSkip") {
                expectInside(Caption(Button(), t.text, skipButton), Inset(ramka.at("skip/skip_in"), 4, 0));
            } else if (s == "Interface" && k == "close") {
                expectInside(ButtonCaption(Button(), t.text, book.at("buttons/close/close_in")),
                             Inset(book.at("buttons/close/close_in"), 4, 0));
                expectInside(ButtonCaption(Button(), t.text, trash.at("close/close_in")),
                             Inset(trash.at("close/close_in"), 4, 0));
            } else if (s == "book_new" && k.rfind("head", 0) == 0) {
                expectInside(LineIn(Bold(), t.text, book.at("date_left"), 0), book.at("date_left"));
            } else if (s == "book_new" && k.rfind("rec", 0) == 0) {
                const bool first = k == "rec01";
                const Rect rect = first ? firstNoteText : noteText;
                expectInside(Wrapped(TextFont(), t.text, rect), rect);
            } else if (s == "Interface" && std::regex_match(k, std::regex("ProfDlg.*Text"))) {
                std::wstring text = t.text;
                const size_t at = text.find(L"%s");
                if (at != std::wstring::npos)
                    text = text.substr(0, at) + name + text.substr(at + 2);
                expectInside(LineIn(Head(), text, dialog.at("dialog"), 0), dialog.at("dialog"));
            } else if (s == "Interface" && std::regex_match(k, std::regex("ProfDlg.*"))) {
                for (const char* face : {"buttons/ok/ok_in", "buttons/close/close_in"})
                    expectInside(ButtonCaption(Button(), t.text, dialog.at(face)), Inset(dialog.at(face), 4, 0));
            } else if (s == "Tutor" || (s == "Interface" && k == "TrashDialog")) {
                std::vector<std::wstring> lines;
                if (s == "Tutor") {
                    lines.push_back(t.text);
                } else {
                    for (const auto& [item, found] : trashNames) {
                        std::wstring text = t.text;
                        const size_t at = text.find(L"%s");
                        lines.push_back(at == std::wstring::npos ? text
                                                                 : text.substr(0, at) + found + text.substr(at + 2));
                    }
                }
                for (const std::wstring& line : lines)
                    expectInside(Wrapped(Bold(), line, trash.at("placeholders/text")),
                                 trash.at("placeholders/text"));
            } else if ((s == "Interface" && (k == "HintToolTip" || k == "NoMoreHints")) || s == "PoolItems" ||
                       s == "Hint") {
                const auto [tip, tipInk] = ToolTipBox(t.text);
                expectInside(tipInk, tip);
                EXPECT_LE(tip.mWidth, 312) << what << ": a word longer than the tip's column";
                if (k == "HintToolTip") {
                    // The compass's own tip, placed by the tip itself with the pointer on either
                    // board's compass (the quest board's keeps its progress bar clear), stays on
                    // the screen.
                    const Rect bar = hud.at("progress/progress_empty");
                    for (const auto& [compass, keepClear] :
                         {std::pair(hud.at("compass/back"), std::vector<Rect>{bar}),
                          std::pair(hog.at("compass/back"), std::vector<Rect>{})})
                        for (const Point& at :
                             {Point(compass.mX, compass.mY),
                              Point(compass.mX + compass.mWidth / 2, compass.mY + compass.mHeight / 2),
                              Point(compass.mX + compass.mWidth - 1, compass.mY + compass.mHeight - 1)}) {
                            const Rect placed = PlacedToolTip(t.text, screen, at, keepClear);
                            ++checked;
                            EXPECT_TRUE(Inside(placed, screen))
                                << what << " with the pointer at (" << at.mX << ", " << at.mY
                                << "): the tip drawn at " << Show(placed) << ", off the screen "
                                << Show(screen);
                        }
                }
            } else if (s == "MsgBubble" || s == "Movie") {
                // The bubble grows round its text in a 300-pixel column: only a word can overflow.
                const auto [tip, tipInk] = ToolTipBox(t.text);
                EXPECT_LE(tipInk.mWidth, 300) << what << ": a word longer than the bubble's column";
                ++checked;
            } else if (s == "TrashDialog") {
                // The found item's name, checked in its sentence above.
            } else if (s == "TextLayers") {
                // A text layer writes centred and wrapped from the top of its picture: a cabinet's
                // name on the plate along the picture's top, at most two lines (46 pixels) high and
                // 4 pixels in from its sides; the hall's sign on its board.
                const bool sign = k == "hall_sign";
                const std::string layer = sign ? "room/sign" : "room/" + k.substr(k.find('_') + 1);
                const Rect picture = (sign ? hall : workshop).at(layer);
                const Rect plate = sign ? picture : Rect(picture.mX + 4, picture.mY, picture.mWidth - 8, 46);
                const Rect ink = Wrapped(TextFont(), t.text, picture, 0);
                expectInside(ink, plate);
                // A solved cabinet's tick (its green pixels) stays clear of the name written over it.
                if (!sign) {
                    const Rect tick = SolvedTick(layer + "_done");
                    EXPECT_GT(tick.mWidth, 0) << what << ": no tick on the solved cabinet";
                    const Rect overlap = Rect::Intersect(
                        ink, Rect(picture.mX + tick.mX, picture.mY + tick.mY, tick.mWidth, tick.mHeight));
                    EXPECT_TRUE(overlap.mWidth <= 0 || overlap.mHeight <= 0)
                        << what << ": ink " << Show(ink) << " runs into the solved cabinet's tick at "
                        << Show(overlap);
                }
            } else if (s == "Scenes") {
                // Exit labels, in the bold system font: their place is
                // SampleSceneTest.EveryExitShowsTheDoorAndItsLabelAboveTheHud, both tables; drawn here
                // for their glyphs.
                Ink(Rect(0, 0, screen.mWidth, Bold()->Height()), [&](Graphics& g) {
                    g.mFont = Bold();
                    g.DrawText(t.text, 0, Bold()->Ascent());
                });
            } else if (s == "Interface" && k == "Skip") {
                // The title's line, centred on the screen's width at baseline 750.
                expectInside(Ink(Rect(0, 750 - Bold()->Ascent(), screen.mWidth, Bold()->Height()),
                                 [&](Graphics& g) {
                                     g.mFont = Bold();
                                     g.WriteColoredText(t.text, 0, 750, screen.mWidth, 0, true, 0, -1, -1);
                                 }),
                             screen);
            } else if (s == "Interface" && k == "Pause") {
                // Centred on the paused board, its baseline an ascent above the middle, with a
                // pixel's shadow on the four diagonals.
                expectInside(Ink(Rect(0, screen.mHeight / 2 - 2 * Italic()->Ascent(), screen.mWidth,
                                      Italic()->Height()),
                                 [&](Graphics& g) {
                                     g.mFont = Italic();
                                     const int32_t x = (screen.mWidth - g.MeasureTextWidth(t.text)) / 2;
                                     const int32_t y = screen.mHeight / 2 - Italic()->Ascent();
                                     for (const int32_t dx : {-1, 1})
                                         for (const int32_t dy : {-1, 1})
                                             g.DrawText(t.text, x + dx, y + dy);
                                     g.DrawText(t.text, x, y);
                                 }),
                             screen);
            } else if (s == "Interface" && k == "NotepadTitle") {
                // The list's header, centred on its width with its baseline on its top edge: on
                // the parchment above the rows.
                expectInside(Ink(list,
                                 [&](Graphics& g) {
                                     g.mFont = Italic();
                                     g.WriteColoredText(t.text, list.mX, list.mY, list.mWidth, 0, true, 0, -1,
                                                        -1);
                                 }),
                             hog.at("notepad"));
            } else if (s == "Interface" && k == "GameItemsLeft") {
                // The count of objects left, centred in a 120-pixel box at the game ini's place:
                // on the counter's parchment, for every count the sample's one picture can leave.
                const Rect counter = hog.at("counter");
                for (int count = 0; count <= rowsShown; ++count) {
                    std::wstring text = t.text;
                    const size_t at = text.find(L"%d");
                    if (at != std::wstring::npos)
                        text = text.substr(0, at) + std::to_wstring(count) + text.substr(at + 2);
                    const Rect ink = Ink(counter, [&](Graphics& g) {
                        g.mFont = Italic();
                        g.WriteColoredText(text, countAt[0], countAt[1], 120, 0, true, 0, -1, -1);
                    });
                    EXPECT_TRUE(Inside(ink, counter)) << what << " for " << count << ": ink " << Show(ink)
                                                      << " outside the counter " << Show(counter);
                }
                ++checked;
            } else if (s == "Credits" && creditInk.count(k) != 0) {
                const auto& [ink, box] = creditInk.at(k);
                expectInside(ink, box);
            } else if (s == "Keys" && listed.count(k) != 0) {
                // Checked in its rows above.
                ++checked;
            } else if (s == "Keys" && std::regex_match(k, std::regex("Num_([2-9]|[1-9][0-9]+)"))) {
                noBoxFor(s, "Num_N");
                // A picture with that many of a name shows it in the find list's italic.
                Ink(Rect(0, 0, screen.mWidth, Italic()->Height()), [&](Graphics& g) {
                    g.mFont = Italic();
                    g.DrawText(t.text, 0, Italic()->Ascent());
                });
            } else if (noBoxFor(s, k)) {
                if (painted.count(s) != 0 || painted.count(s + "/" + k) != 0)
                    CheckPainted(file + (" [" + s + "] " + k), t.text);
            } else {
                unplaced.insert(s + "/" + k);
            }
        }
    }
    EXPECT_GT(checked, 100);
    for (const auto& [place, reason] : noBox)
        if (named.count(place) != 0)
            std::cout << "no box of its own: " << place << ": " << reason << "\n";
    // Every entry of both tables is checked in its place or named above with its reason.
    std::string rest;
    for (const std::string& place : unplaced)
        rest += " " + place;
    EXPECT_TRUE(unplaced.empty()) << "not laid out here:" << rest;
}

TEST_F(SampleTextFit, EveryTextOfTheLanguageTablesFitsItsBox)
{
    LayOutEveryText();
}

// Every character of every text of both tables has a glyph in each font that draws it: the fonts
// of the manifest as start-up loads them draw each text in its place as above, and the words
// painted into pictures are looked up in the content generator's fonts (the letter's in both, as
// the chest's picture and the letter movie paint it). A bitmap font skips a character it lacks, so
// a missing glyph would be lost from the screen unseen. Whether the texts fit is the test above's.
TEST_F(SampleTextFit, EveryCharacterOfEveryTextHasAGlyphInTheFontsThatDrawIt)
{
    {
        ::testing::TestPartResultArray fitResults;
        ::testing::ScopedFakeTestPartResultReporter quiet(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &fitResults);
        LayOutEveryText();
    }
    // The pass went through both tables (a fit failure that ended it early is not shown here).
    EXPECT_GT(mDrawnTexts, 500u) << "both tables";
    EXPECT_GT(mPaintedTexts, 20u) << "both tables";
    std::cout << mDrawnTexts << " texts drawn, " << mPaintedTexts << " painted ones looked up\n";
    std::string missing;
    for (const std::string& line : mMissingGlyphs)
        missing += "\n  " + line;
    EXPECT_TRUE(mMissingGlyphs.empty()) << "characters drawn without a glyph:" << missing;
}
