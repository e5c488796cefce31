/*
 * Builds one language's texts from the UTF-8 ini parts in `<sourceFolder>/<language>` and either
 * writes them as a UTF-16LE table with a byte-order mark or reads them back into a map. Both entry
 * points go through MergeLanguage, which gathers the folder's .ini files in sorted order, checks
 * each one as UTF-8 and passes them to MergeIniText. WriteLangTable then escapes comment and
 * escape characters inside values before converting. ReadLangTexts splits the merged CRLF lines
 * into "section.key" entries. Utf8ToUtf16le serves both to check and to encode.
 */
#include "tools/contentgen/LangTable.h"

#include "tools/contentgen/Files.h"
#include "tools/contentgen/IniMerge.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace ContentGen {

namespace {

// Appends one 16-bit unit, low byte first: 0x20AC goes out as 0xAC, 0x20.
void PutUnit(std::string& out, uint32_t unit)
{
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

} // namespace

// Appends to `out` without clearing it, so a failure leaves the units of every code point before
// the bad one in place; `badOffset` is the index of the sequence's lead byte, even when a
// continuation byte is at fault.
bool Utf8ToUtf16le(const std::string& text, std::string& out, size_t& badOffset)
{
    for (size_t i = 0; i < text.size();) {
        const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = byte(i);
        int extra = 0;
        uint32_t code = 0;
        // The lead byte's high bits give the count of continuation bytes, and the mask keeps its
        // payload bits: 0xC3 is 110 00011, so one continuation byte and payload 3.
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
        } else {
            // A continuation byte (10xxxxxx) or any byte from 0xF8 up cannot start a character.
            badOffset = i;
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            // A sequence cut short by the end of the text, or by a byte that is not 10xxxxxx,
            // fails at its lead byte.
            if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) {
                badOffset = i;
                return false;
            }
            // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            code = (code << 6) | (byte(i + k) & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not UTF-8.
        static const uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // kMinimum is indexed by the number of continuation bytes: E0 80 80 decodes to 0, which is
        // below 0x800 and so is overlong.
        if (code < kMinimum[extra] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            badOffset = i;
            return false;
        }
        // Code points above the BMP become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
        // which gives 0xD83D (0xD800 | 0x3D) and then 0xDE00 (0xDC00 | 0x200).
        if (code >= 0x10000) {
            code -= 0x10000;
            PutUnit(out, 0xD800 | (code >> 10));
            PutUnit(out, 0xDC00 | (code & 0x3FF));
        } else {
            PutUnit(out, code);
        }
        i += extra + 1;
    }
    return true;
}

namespace {

// The language's parts, checked to be UTF-8 and merged (IniMerge.h).
bool MergeLanguage(const std::string& sourceFolder, const std::string& language, std::string& merged)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(sourceFolder) / language;
    std::vector<std::string> parts;
    std::error_code error;
    // With the error_code form, a missing folder stops the loop without throwing and is then
    // reported as having no sources.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".ini")
            parts.push_back(it->path().string());
    if (parts.empty()) {
        std::fprintf(stderr, "pavo_contentgen: no language sources in %s\n", folder.c_str());
        return false;
    }
    // Sorting the full paths fixes the merge order, whatever order the directory listing returns.
    std::sort(parts.begin(), parts.end());
    // Each part is checked on its own, so a bad byte is reported with its file and line.
    for (const std::string& part : parts) {
        std::string text;
        if (!ReadWholeFile(part, text))
            return false;
        std::string ignored;
        size_t bad = 0;
        // The converted text is thrown away; only the check matters here.
        if (!Utf8ToUtf16le(text, ignored, bad)) {
            const long line = 1 + std::count(text.begin(), text.begin() + bad, '\n');
            std::fprintf(stderr, "%s:%ld: not UTF-8\n", part.c_str(), line);
            return false;
        }
    }
    return MergeIniText(parts, merged);
}

} // namespace

bool WriteLangTable(const std::string& sourceFolder, const std::string& language, const std::string& outPath)
{
    std::string merged;
    if (!MergeLanguage(sourceFolder, language, merged))
        return false;
    // The game's ini reader takes ';', '#', "//" and "/*" for the start of a comment and '\\' for an
    // escape anywhere in a line: in a text they go out escaped, so a sentence reads back whole.
    std::string escaped;
    // A line's first '=' starts its value; section headers and keys are never escaped, and a later
    // '=' stays inside the value.
    bool inValue = false;
    for (size_t i = 0; i < merged.size(); ++i) {
        const char c = merged[i];
        const char next = i + 1 < merged.size() ? merged[i + 1] : '\0';
        if (c == '\r' || c == '\n')
            inValue = false;
        else if (c == '=' && !inValue)
            inValue = true;
        else if (inValue && (c == ';' || c == '#' || c == '\\' || (c == '/' && (next == '/' || next == '*'))))
            escaped += '\\';
        escaped += c;
    }
    merged.swap(escaped);
    // The BOM FF FE comes first, and the conversion appends after it.
    std::string wide = "\xFF\xFE";
    size_t bad = 0;
    // The result is not checked: each part was checked as UTF-8 in MergeLanguage, and the escaping
    // adds only ASCII backslashes.
    Utf8ToUtf16le(merged, wide, bad);
    return WriteWholeFile(outPath, wide);
}

bool ReadLangTexts(const std::string& sourceFolder, const std::string& language,
                   std::map<std::string, std::string>& texts)
{
    std::string merged;
    if (!MergeLanguage(sourceFolder, language, merged))
        return false;
    // The merge wrote "[section]" and "key=value" lines only, each ending in CRLF.
    std::string section;
    for (size_t at = 0; at < merged.size();) {
        const size_t end = merged.find("\r\n", at);
        const std::string line = merged.substr(at, end - at);
        at = end + 2;
        if (line.front() == '[') {
            // Drops the brackets, so "[menu]" gives section "menu".
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t equals = line.find('=');
        auto trim = [](const std::string& text) {
            const size_t begin = text.find_first_not_of(" \t");
            return begin == std::string::npos ? std::string()
                                              : text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
        };
        // Keys and values are trimmed of spaces and tabs, and values stay unescaped. A key that
        // comes again overwrites the earlier value, and a key before any section is stored as
        // ".key".
        texts[section + "." + trim(line.substr(0, equals))] = trim(line.substr(equals + 1));
    }
    return true;
}

} // namespace ContentGen
