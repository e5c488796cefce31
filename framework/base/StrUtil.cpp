/*
 * Implements the portable half of the string utilities: printf-style formatting into growing
 * buffers, byte and hex conversions, ASCII case folding and comparison, trimming, and path
 * splitting and resolution. Most functions are pure and work on copies. The trim functions edit in
 * place, and the user data folder is the one piece of shared state, read and written under its
 * mutex. Case-insensitive comparison here folds ASCII letters only, and LessNoCase, built on it,
 * orders name-keyed maps elsewhere.
 */
#include "framework/base/StrUtil.h"
#include "framework/base/WideFormat.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <locale>
#include <mutex>
#include <sstream>
#include <vector>

namespace Pavo {

namespace {

constexpr size_t kFirstFormatSize = 160;
constexpr size_t kSecondFormatSize = 320;
constexpr size_t kLastGrowthThreshold = 1000000;

size_t NextFormatSize(size_t size)
{
    // Growth runs 160, 320, 640 and so on up to 1,310,720, the first size of 1,000,000 or more.
    return size == kFirstFormatSize ? kSecondFormatSize : size * 2;
}

std::string FormatNarrow(const char* format, va_list args)
{
    char first[kFirstFormatSize];
    va_list copy;
    // The first vsnprintf consumes its va_list, so it gets a copy and args stays usable for the
    // second pass.
    va_copy(copy, args);
    int needed = std::vsnprintf(first, sizeof first, format, copy);
    va_end(copy);
    // A format error gives an empty string.
    if (needed < 0)
        return std::string();
    if (static_cast<size_t>(needed) < kFirstFormatSize)
        return std::string(first, static_cast<size_t>(needed));
    // The buffer doubles from 320 until the text fits, but stops growing at the first size of
    // 1,000,000 or more; a longer text is cut there.
    size_t size = kSecondFormatSize;
    while (size <= static_cast<size_t>(needed) && size < kLastGrowthThreshold)
        size = NextFormatSize(size);
    // Example: needed 500 grows 320 to 640, and all 500 characters are returned.
    std::vector<char> buffer(size);
    std::vsnprintf(buffer.data(), size, format, args);
    // needed counts the full text, so the min cuts at size - 1 only when the cap was reached.
    return std::string(buffer.data(), std::min(static_cast<size_t>(needed), size - 1));
}

std::wstring FormatWide(const wchar_t* format, va_list args)
{
    // The buffer sizes of the narrow formatter bound the wide one too: 1,310,720 units at most.
    size_t size = kSecondFormatSize;
    while (size < kLastGrowthThreshold)
        size = NextFormatSize(size);
    // The wide formatter always gets the largest size, less one unit, as its limit.
    return FormatWideText(format, args, size - 1);
}

bool IsSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatNarrow(format, args);
    va_end(args);
    return result;
}

std::wstring FormatWideString(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring result = FormatWide(format, args);
    va_end(args);
    return result;
}

std::string FormatStringV(const char* format, va_list args)
{
    return FormatNarrow(format, args);
}

std::wstring FormatWideStringV(const wchar_t* format, va_list args)
{
    return FormatWide(format, args);
}

std::string IntToString(int32_t value)
{
    // Sixteen bytes hold the longest value, -2147483648, plus its terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}

std::string IntegerToText(int32_t value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

std::wstring FormatWithSeparators(int32_t value)
{
    std::wstring digits = std::to_wstring(value);
    std::wstring result;
    // A leading minus sign is copied on its own and kept out of the digit grouping.
    size_t start = (!digits.empty() && digits[0] == L'-') ? 1 : 0;
    result.assign(digits, 0, start);
    for (size_t i = start; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits after it, so -1234567
        // gives -1,234,567.
        if (i > start && (digits.size() - i) % 3 == 0)
            result += L',';
        result += digits[i];
    }
    return result;
}

std::wstring StringToWString(const std::string& text)
{
    std::wstring result(text.size(), L'\0');
    for (size_t i = 0; i < text.size(); ++i)
        result[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    return result;
}

std::string WStringToString(const std::wstring& text)
{
    std::string result(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        if (static_cast<uint32_t>(text[i]) >= 256)
            return std::string();
        result[i] = static_cast<char>(text[i]);
    }
    return result;
}

std::string WStringToHex(const std::wstring& text)
{
    std::string result;
    result.reserve(text.size() * 4);
    char unit[8];
    for (wchar_t c : text) {
        // Only the low 16 bits of each unit are kept, so a wider wchar_t loses its high bits.
        std::snprintf(unit, sizeof unit, "%04x", static_cast<unsigned>(c) & 0xFFFFu);
        result += unit;
    }
    return result;
}

std::wstring HexToWString(const std::string& hex)
{
    // Characters left over after the last full group of four are dropped. Any non-hex character
    // counts as 0 through HexDigitValue.
    std::wstring result(hex.size() / 4, L'\0');
    for (size_t i = 0; i < result.size(); ++i) {
        int unit = 0;
        for (size_t k = 0; k < 4; ++k)
            unit = unit * 16 + HexDigitValue(hex[i * 4 + k]);
        result[i] = static_cast<wchar_t>(unit);
    }
    return result;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

int32_t ParseHex(const std::string& text)
{
    uint32_t result = 0;
    for (char c : text)
        result = result * 16u + static_cast<uint32_t>(HexDigitValue(c));
    return static_cast<int32_t>(result);
}

float StringToFloat(const std::string& text)
{
    std::istringstream in(text);
    // The classic locale fixes '.' as the decimal point whatever the global locale is. Text that
    // does not start with a number leaves 0.
    in.imbue(std::locale::classic());
    float value = 0;
    in >> value;
    return value;
}

int32_t ParseInteger(const std::string& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    int32_t value = 0;
    in >> value;
    return value;
}

std::string LowerCaseString(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        c = AsciiLower(c);
    return result;
}

std::string LowerCaseWithLocale(const std::string& text)
{
    std::string result = text;
    // Unlike LowerCaseString, this folds by the program's current global locale, so results can
    // differ beyond ASCII.
    std::locale locale;
    const auto& ctype = std::use_facet<std::ctype<char>>(locale);
    ctype.tolower(result.data(), result.data() + result.size());
    return result;
}

std::string UpperCaseString(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

void TrimLeadingSpace(std::string& text)
{
    size_t i = 0;
    while (i < text.size() && IsSpaceOrTab(text[i]))
        ++i;
    text.erase(0, i);
}

void TrimTrailingSpace(std::string& text)
{
    size_t n = text.size();
    while (n > 0 && IsSpaceOrTab(text[n - 1]))
        --n;
    text.erase(n);
}

void TrimSpaces(std::string& text)
{
    TrimTrailingSpace(text);
    TrimLeadingSpace(text);
}

std::string Trim(const std::string& text)
{
    const char* space = " \t\n\v\f\r";
    size_t first = text.find_first_not_of(space);
    // Text made only of white space gives an empty string.
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

int CompareNoCase(const std::string& text, size_t count, const std::string& other)
{
    // Each side is limited to count first, so CompareNoCase("abc", 2, "ABD") compares ab with AB
    // and returns 0.
    size_t a = std::min(text.size(), count);
    size_t b = std::min(other.size(), count);
    size_t n = std::min(a, b);
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(AsciiLower(text[i]));
        unsigned char y = static_cast<unsigned char>(AsciiLower(other[i]));
        // Bytes are compared unsigned after ASCII letters are lowered.
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a == b)
        return 0;
    return a < b ? -1 : 1;
}

bool EqualsNoCase(const std::string& text, const std::string& other)
{
    // Sizes are checked first because count limits both sides, so ab against abc alone would
    // compare equal.
    return text.size() == other.size() && CompareNoCase(text, text.size(), other) == 0;
}

int FindNoCase(const std::string& text, const std::string& pattern)
{
    size_t pos = LowerCaseString(text).find(LowerCaseString(pattern));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

bool LessNoCase::operator()(const std::string& a, const std::string& b) const
{
    // npos compares whole strings. Names that differ only in ASCII case become one map key.
    return CompareNoCase(a, std::string::npos, b) < 0;
}

std::string GetPathFolder(const std::string& path)
{
    size_t pos = path.find_last_of("\\/");
    // A path with no separator gives empty, and so does a path whose only separator is its first
    // character.
    return pos == std::string::npos ? std::string() : path.substr(0, pos);
}

std::string StripTrailingSeparator(const std::string& path)
{
    if (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        return path.substr(0, path.size() - 1);
    return path;
}

std::wstring StripTrailingSeparator(const std::wstring& path)
{
    if (!path.empty() && (path.back() == L'\\' || path.back() == L'/'))
        return path.substr(0, path.size() - 1);
    return path;
}

std::string EnsureTrailingSeparator(const std::string& path)
{
    if (path.empty() || path.back() == '\\' || path.back() == '/')
        return path;
    // An empty path stays empty rather than becoming a root.
    return path + '\\';
}

std::string GetFileNameNoExt(const std::string& path)
{
    size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The dot is searched in the name part only, so my.dir\file stays file and a.b.c gives a.b.
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ResolvePath(const std::string& relative, const std::string& base)
{
    auto isSep = [](char c) { return c == '\\' || c == '/'; };
    // A colon as the second character marks a drive path.
    if (relative.size() >= 2 && relative[1] == ':')
        return relative;
    // A host-absolute path names its file whatever the base.
    if (!relative.empty() && relative[0] == '/')
        return relative;

    // Backslash is used when either input contains one; otherwise the result uses '/'.
    char sep =
        (relative.find('\\') != std::string::npos || base.find('\\') != std::string::npos) ? '\\' : '/';

    std::string drive;
    std::string folder = base;
    if (folder.size() >= 2 && folder[1] == ':') {
        drive = folder.substr(0, 2);
        folder.erase(0, 2);
    }
    // A drive alone ("c:") stands for its root; only a base with no text at all is no base.
    if ((!folder.empty() || !drive.empty()) && (folder.empty() || !isSep(folder.back())))
        folder += sep;

    std::string rest = relative;
    // The loop stops once folder is empty, so an empty base, or one emptied by .., leaves the rest
    // as written. For example, base a with ../../x gives ../x.
    while (!folder.empty()) {
        size_t cut = rest.find_first_of("\\/");
        if (cut == std::string::npos)
            break;
        std::string component = rest.substr(0, cut);
        rest.erase(0, cut + 1);
        // An empty component, from a leading or doubled separator, restarts at the root.
        if (component.empty()) {
            folder.assign(1, sep);
            break;
        }
        if (component == ".")
            continue;
        if (component == "..") {
            if (folder.size() == 1)
                continue; // already at the root
            // Searching from size - 2 skips folder's own trailing separator and finds the start of
            // its last component.
            size_t prev = folder.find_last_of("\\/", folder.size() - 2);
            size_t start = prev == std::string::npos ? 0 : prev + 1;
            // When that last component is itself .., as in a relative base such as ../, another ..
            // is appended instead of erasing.
            if (folder.compare(start, folder.size() - 1 - start, "..") == 0)
                folder += std::string("..") + sep;
            else
                folder.erase(start);
            continue;
        }
        folder += component;
        folder += sep;
    }

    std::string result = drive + folder + rest;
    // The final pass rewrites every separator, including those in drive and rest, to sep.
    for (char& c : result)
        if (isSep(c))
            c = sep;
    return result;
}

namespace {
std::mutex gUserDataFolderMutex;
std::wstring gUserDataFolder;
} // namespace

std::wstring GetUserDataFolder()
{
    // Returns a copy made under the lock, so a caller never sees a value half-assigned by
    // SetUserDataFolder.
    std::lock_guard<std::mutex> guard(gUserDataFolderMutex);
    return gUserDataFolder;
}

void SetUserDataFolder(const std::wstring& folder)
{
    std::lock_guard<std::mutex> guard(gUserDataFolderMutex);
    gUserDataFolder = folder;
}

} // namespace Pavo
