// Reading bitmap-font descriptors: lines, tokens and the tags the font uses.
#include "framework/graphics/BMFont.h"

#include "framework/log/ProcessLog.h"
#include "framework/resources/PakInterface.h"

#include <cstdio>
#include <cstdlib>
#include <set>

namespace Pavo {

// Reads one line of at most LINE_CHUNK characters into line and drops the LF, CR or CR LF that
// ends it. It returns false only when end of file comes before any byte. A blank line returns true
// with line empty, which ends ReadDescriptor's loop. A longer line is returned in LINE_CHUNK-sized
// pieces, and the rest comes back on the next call.
bool BMFont::ReadDescriptorLine(std::string& line, PakFile* file)
{
    line.clear();
    bool readAny = false;
    while (line.size() < LINE_CHUNK) {
        const int c = PakGetC(file);
        if (c == EOF)
            return readAny;
        readAny = true;
        if (c == '\n')
            return true;
        if (c == '\r') {
            // A CR LF pair ends one line; a lone CR keeps the byte after it.
            const int next = PakGetC(file);
            if (next != '\n' && next != EOF)
                PakUnGetC(next, file);
            return true;
        }
        line += static_cast<char>(c);
    }
    return true;
}

// Splits a line into its leading tag word and key=value pairs, stripping the quotes around a
// value. For example, `info face="My Font" size=32` gives tag "info", face → My Font and size →
// 32. Spaces, tabs and NUL bytes separate tokens, but not inside quotes.
std::string BMFont::TokenizeLine(const std::string& line, std::map<std::string, std::string>& pairs)
{
    auto isSeparator = [](char c) { return c == ' ' || c == '\t' || c == '\0'; };
    const size_t n = line.size();
    size_t i = 0;
    while (i < n && isSeparator(line[i]))
        ++i;
    std::string tag;
    while (i < n && !isSeparator(line[i]))
        tag += line[i++];

    while (i < n) {
        while (i < n && isSeparator(line[i]))
            ++i;
        if (i >= n)
            break;
        std::string key;
        // Only '=' ends the key, so a key can hold spaces: "a b=1" gives the key "a b".
        while (i < n && line[i] != '=')
            key += line[i++];
        if (i >= n)
            break; // a key without "=" at the end of the line
        ++i;
        std::string value;
        bool closed = true;
        while (i < n && !isSeparator(line[i])) {
            // A quoted value ends at its closing quote even when more text follows before a
            // separator; that text then starts the next key.
            if (line[i] == '"') {
                ++i;
                closed = false;
                while (i < n && line[i] != '"')
                    value += line[i++];
                if (i < n) {
                    closed = true;
                    ++i;
                }
                break;
            }
            value += line[i++];
        }
        if (!closed)
            break; // an unclosed quote at the end of the line
        // emplace keeps the first value when a key repeats on a line. Pairs parsed before one of
        // the stopping breaks stay in pairs.
        pairs.emplace(key, value);
    }
    return tag;
}

namespace {

using Pairs = std::map<std::string, std::string>;

// A missing key gives an empty string, which GetInt turns into 0 through atoi, so absent fields
// read as zero.
std::string Get(const Pairs& pairs, const char* key)
{
    auto it = pairs.find(key);
    return it == pairs.end() ? std::string() : it->second;
}

int32_t GetInt(const Pairs& pairs, const char* key)
{
    return static_cast<int32_t>(std::atoi(Get(pairs, key).c_str()));
}

void ReadInfo(BMFontDescriptor& d, const Pairs& pairs)
{
    d.mFace = Get(pairs, "face");
    d.mSize = GetInt(pairs, "size");
    d.mBold = GetInt(pairs, "bold") != 0;
    d.mItalic = GetInt(pairs, "italic") != 0;
    d.mCharset = Get(pairs, "charset");
    d.mUnicode = GetInt(pairs, "unicode") != 0;
    d.mStretchH = GetInt(pairs, "stretchH");
    d.mSmooth = GetInt(pairs, "smooth") != 0;
    d.mAA = GetInt(pairs, "aa");
    int padding[4] = {0, 0, 0, 0};
    int spacing[2] = {0, 0};
    // Any part that sscanf cannot read keeps 0, so "padding=1,2" gives 1,2,0,0 and a missing key
    // gives all zeros.
    std::sscanf(Get(pairs, "padding").c_str(), "%d,%d,%d,%d", &padding[0], &padding[1], &padding[2], &padding[3]);
    std::sscanf(Get(pairs, "spacing").c_str(), "%d,%d", &spacing[0], &spacing[1]);
    for (int k = 0; k < 4; ++k)
        d.mPadding[k] = padding[k];
    d.mSpacing[0] = spacing[0];
    d.mSpacing[1] = spacing[1];
}

void ReadChar(BMFontChar& c, const Pairs& pairs)
{
    c.mX = GetInt(pairs, "x");
    c.mY = GetInt(pairs, "y");
    c.mWidth = GetInt(pairs, "width");
    c.mHeight = GetInt(pairs, "height");
    c.mXOffset = GetInt(pairs, "xoffset");
    c.mYOffset = GetInt(pairs, "yoffset");
    c.mXAdvance = GetInt(pairs, "xadvance");
    c.mPage = GetInt(pairs, "page");
    c.mChnl = GetInt(pairs, "chnl");
}

} // namespace

// Fills d line by line until end of file or the first empty line. It returns false on an unknown
// tag or an out-of-range page count, keeping everything read before that. Page lines are checked
// against the count the common line set, so a page line that comes before common is logged and
// ignored.
bool BMFont::ReadDescriptor(BMFontDescriptor& d, PakFile* file, const std::string& name)
{
    bool result = true;
    // Characters a char line defined; kerning may name a character before its char line.
    std::set<int32_t> defined;
    std::string line;
    while (ReadDescriptorLine(line, file) && !line.empty()) {
        Pairs pairs;
        const std::string tag = TokenizeLine(line, pairs);
        if (tag == "info") {
            ReadInfo(d, pairs);
        } else if (tag == "common") {
            d.mLineHeight = GetInt(pairs, "lineHeight");
            d.mBase = GetInt(pairs, "base");
            d.mScaleW = GetInt(pairs, "scaleW");
            d.mScaleH = GetInt(pairs, "scaleH");
            d.mPacked = GetInt(pairs, "packed");
            const int32_t pages = GetInt(pairs, "pages");
            if (pages < 0 || pages > MAX_PAGES) {
                PLOG_ERROR("BMFont: %s declares %d pages (at most %d); reading stopped", name.c_str(),
                           static_cast<int>(pages), static_cast<int>(MAX_PAGES));
                result = false;
                break;
            }
            d.mPageNames.resize(static_cast<size_t>(pages));
        } else if (tag == "page") {
            const int32_t id = GetInt(pairs, "id");
            if (id < 0 || static_cast<size_t>(id) >= d.mPageNames.size()) {
                PLOG_ERROR("BMFont: %s names page %d of %d; line ignored", name.c_str(), static_cast<int>(id),
                           static_cast<int>(d.mPageNames.size()));
                continue;
            }
            d.mPageNames[static_cast<size_t>(id)] = Get(pairs, "file");
        } else if (tag == "chars" || tag == "kernings") {
            // Counts are not needed.
        } else if (tag == "char") {
            const int32_t id = GetInt(pairs, "id");
            // Indexing creates the entry, or reuses one a kerning line already made. ReadChar
            // writes only the metrics, so kerning stored earlier for this id is kept.
            ReadChar(d.mChars[id], pairs);
            defined.insert(id);
        } else if (tag == "kerning") {
            // Kerning is stored on the second character and keyed by the first. Indexing creates
            // an empty entry for a character not yet seen; that entry survives the sweep below
            // only if a char line defines it later.
            d.mChars[GetInt(pairs, "second")].mKerning.emplace(GetInt(pairs, "first"), GetInt(pairs, "amount"));
        } else {
            // Any other tag, such as a stray word, ends reading with false.
            result = false;
            break;
        }
    }
    // A pair whose second character never got a char line would otherwise be an empty glyph.
    for (auto it = d.mChars.begin(); it != d.mChars.end();) {
        // The sweep also runs after a stopping break, so a partial read never leaves undefined
        // glyphs.
        if (defined.count(it->first) == 0) {
            PLOG_ERROR("BMFont: %s has kerning for character %d, which it does not define; dropped", name.c_str(),
                       static_cast<int>(it->first));
            it = d.mChars.erase(it);
        } else {
            ++it;
        }
    }
    return result;
}

} // namespace Pavo
