/*
 * Implements the Win32 text conversion calls with iconv and hand-written UTF-8 code. Single-byte
 * code pages become a pair of lookup tables, byte to code point and code point to byte, built on
 * first use and cached by page number under a mutex. The process ANSI page is an atomic number
 * that CP_ACP and CP_THREAD_ACP resolve to. MultiByteToWideChar and WideCharToMultiByte check
 * their arguments, convert into a temporary string through either the UTF-8 coder or a table, and
 * then FinishCopy applies the size-query and short-buffer rules. The Pavo::Platform helpers use
 * the same pieces without the Win32 error contract.
 */
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <iconv.h>

#include "platform/win32/WinError.h"
#include "platform/win32/WinText.h"

namespace {

// Marks a byte with no mapping; it lies above U+10FFFF, so no real code point can equal it.
constexpr uint32_t kNoChar = 0xFFFFFFFFu;
constexpr char16_t kReplacement = 0xFFFD;

// A single-byte code page as two tables, built once through iconv.
struct CodePageTable
{
    UINT codePage = 0;
    std::array<uint32_t, 256> toUnicode{}; // kNoChar where the byte is undefined
    // Indexed by a code point in U+0000..U+FFFF; each entry holds a byte value 0..255, which is
    // why int16_t is wide enough.
    std::vector<int16_t> fromUnicode;      // 65536 entries, -1 where not representable
};

// Tries the "CP<n>" name and then the "WINDOWS-<n>" name, and converts each byte on its own.
// Returns null when iconv knows neither name or when fewer than 200 bytes decode to a single
// character.
std::unique_ptr<CodePageTable> BuildTable(UINT codePage)
{
    std::string names[] = {"CP" + std::to_string(codePage), "WINDOWS-" + std::to_string(codePage)};
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    for (const std::string& n : names) {
        cd = iconv_open("UTF-32LE", n.c_str());
        if (cd != reinterpret_cast<iconv_t>(-1))
            break;
    }
    if (cd == reinterpret_cast<iconv_t>(-1))
        return nullptr;

    auto table = std::make_unique<CodePageTable>();
    table->codePage = codePage;
    table->fromUnicode.assign(65536, -1);
    int defined = 0;
    for (int b = 0; b < 256; ++b) {
        // Resets the conversion state before each byte, so shift state or leftover input from the
        // previous byte cannot change how this one decodes.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char in = static_cast<char>(b);
        char* inPtr = &in;
        size_t inLeft = 1;
        unsigned char out[16];
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof out;
        size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        table->toUnicode[b] = kNoChar;
        // Exactly one byte in and one character out, or the page is not single-byte here.
        if (r != static_cast<size_t>(-1) && inLeft == 0 && sizeof out - outLeft == 4) {
            // Assembles little-endian UTF-32. For example, output bytes AC 20 00 00 give U+20AC.
            uint32_t cp = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24);
            table->toUnicode[b] = cp;
            ++defined;
        }
    }
    iconv_close(cd);
    // A double-byte page leaves most high bytes undefined; refuse it rather than mangle text.
    if (defined < 200)
        return nullptr;
    // Walks downward, so when two bytes decode to the same code point the lowest byte is written
    // last and wins. The test against 0x10000 also skips kNoChar.
    for (int b = 255; b >= 0; --b) {
        uint32_t cp = table->toUnicode[b];
        if (cp < 0x10000)
            table->fromUnicode[cp] = static_cast<int16_t>(b);
    }
    // Undefined bytes read as the control code of the same value; that code writes back as the
    // byte, so every byte survives a round trip.
    for (int b = 0; b < 256; ++b) {
        // The check on fromUnicode leaves a control code that a defined byte already claimed with
        // that byte. For example, if byte 0x81 is undefined and no byte decodes to U+0081, then
        // U+0081 encodes to 0x81.
        if (table->toUnicode[b] == kNoChar && table->fromUnicode[b] < 0)
            table->fromUnicode[b] = static_cast<int16_t>(b);
    }
    return table;
}

std::mutex g_tableMutex;
// Failed builds are stored as null too, so an unknown page is not passed to iconv again. Entries
// are only added, never erased, so pointers handed out stay valid.
std::map<UINT, std::unique_ptr<CodePageTable>> g_tables;
// Atomic so that GetACP and the converters read it without taking a lock.
std::atomic<UINT> g_ansiCodePage{1251};

// Holds the mutex while BuildTable runs, so two threads that ask for a new page at the same time
// build it only once.
const CodePageTable* TableFor(UINT codePage)
{
    std::lock_guard<std::mutex> lock(g_tableMutex);
    auto it = g_tables.find(codePage);
    if (it == g_tables.end())
        it = g_tables.emplace(codePage, BuildTable(codePage)).first;
    return it->second.get();
}

// Only the two ANSI aliases are remapped; every other value is passed through unchanged.
UINT ActualCodePage(UINT codePage)
{
    if (codePage == CP_ACP || codePage == CP_THREAD_ACP)
        return g_ansiCodePage.load();
    return codePage;
}

// Decodes UTF-8 into UTF-16 units.  Invalid sequences (overlong forms, surrogates, values beyond
// U+10FFFF, truncated sequences) become U+FFFD per offending byte, or fail when strict.
bool DecodeUtf8(const unsigned char* s, size_t n, std::u16string& out, bool strict)
{
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            out += static_cast<char16_t>(c);
            ++i;
            continue;
        }
        // Lead bytes 0x80..0xBF and 0xF8..0xFF match no branch and leave len at 0, which marks
        // them invalid.
        int len = 0;
        uint32_t cp = 0, min = 0;
        if ((c & 0xE0) == 0xC0) {
            len = 2, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, cp = c & 0x07, min = 0x10000;
        }
        // A sequence that would run past n counts as truncated and is invalid.
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // min rejects overlong forms. For example, C0 80 decodes to 0, which is below 0x80.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            if (strict)
                return false;
            out += kReplacement;
            // Only the lead byte is consumed. Its continuation bytes are then read as invalid lead
            // bytes, so each one yields its own U+FFFD.
            ++i;
            continue;
        }
        // For example, U+1F600 leaves 0xF600 after the subtraction, giving a high unit of
        // 0xD800+0x3D = 0xD83D and a low unit of 0xDC00+0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return true;
}

// Writes the shortest UTF-8 form. For example, U+20AC gives E2 82 AC. Callers pass values no
// higher than U+10FFFF.
void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Encodes UTF-16 units as UTF-8; a lone surrogate becomes U+FFFD, or fails when strict.  A wchar_t
// holding a whole code point above U+FFFF (a wide literal compiled here) is taken as that character,
// never cut to 16 bits.
bool EncodeUtf8(const wchar_t* s, size_t n, std::string& out, bool strict)
{
    for (size_t i = 0; i < n; ++i) {
        uint32_t u = static_cast<uint32_t>(s[i]);
        if (u > 0xFFFF) {
            if (u > 0x10FFFF) {
                if (strict)
                    return false;
                u = kReplacement;
            }
            AppendUtf8(out, u);
            continue;
        }
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
            uint32_t lo = static_cast<uint32_t>(s[i + 1]) & 0xFFFF;
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            if (strict)
                return false;
            u = kReplacement;
        }
        AppendUtf8(out, u);
    }
    return true;
}

// A dstSize of 0 is a size query that returns the needed count. A buffer that is too small is
// filled as far as it goes, and the call then fails. A count above INT_MAX cannot be returned as
// an int and is rejected.
template <typename T> int FinishCopy(const T* data, size_t count, T* dst, int dstSize)
{
    if (count > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (dstSize == 0)
        return static_cast<int>(count);
    if (count > static_cast<size_t>(dstSize)) {
        std::memcpy(dst, data, static_cast<size_t>(dstSize) * sizeof(T));
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, data, count * sizeof(T));
    return static_cast<int>(count);
}

} // namespace

// Reports the page set through PavoSetAnsiCodePage, not the host's locale.
UINT GetACP()
{
    return g_ansiCodePage.load();
}

// UTF-8 and any page that cannot be built as a single-byte table are refused, and the current page
// stays in place.
BOOL PavoSetAnsiCodePage(UINT codePage)
{
    if (codePage == CP_UTF8 || !TableFor(codePage))
        return FALSE;
    g_ansiCodePage.store(codePage);
    return TRUE;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcBytes, LPWSTR dst, int dstUnits)
{
    // srcBytes of -1 means NUL-terminated. A length of 0 is an error. The overlap test only
    // catches buffers that start at the same address.
    if (!src || srcBytes == 0 || srcBytes < -1 || dstUnits < 0 || (dstUnits > 0 && !dst) ||
        (dst && static_cast<const void*>(dst) == static_cast<const void*>(src))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the terminator is counted and converted, so the result includes the wide NUL.
    size_t n = srcBytes == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcBytes);
    const auto* bytes = reinterpret_cast<const unsigned char*>(src);
    bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    std::u16string units;
    // Each byte yields at most one unit (four UTF-8 bytes give two), so n units is enough.
    units.reserve(n);

    if (codePage == CP_UTF8) {
        // MB_ERR_INVALID_CHARS is the only flag accepted for UTF-8.
        if (flags & ~MB_ERR_INVALID_CHARS) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
        if (!DecodeUtf8(bytes, n, units, strict)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else {
        // Either flag on its own is accepted, but neither changes the table lookup below.
        if ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE)) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
        const CodePageTable* table = TableFor(ActualCodePage(codePage));
        if (!table) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        for (size_t i = 0; i < n; ++i) {
            uint32_t cp = table->toUnicode[bytes[i]];
            if (cp == kNoChar) {
                if (strict) {
                    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                    return 0;
                }
                cp = bytes[i]; // undefined bytes pass through as the control code of that value
            }
            units += static_cast<char16_t>(cp);
        }
    }
    // Widens unit by unit, so a surrogate pair stays two units even where wchar_t is 32 bits.
    std::wstring wide(units.begin(), units.end());
    return FinishCopy(wide.data(), wide.size(), dst, dstUnits);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcUnits, LPSTR dst, int dstBytes,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar)
{
    if (!src || srcUnits == 0 || srcUnits < -1 || dstBytes < 0 || (dstBytes > 0 && !dst) ||
        (dst && static_cast<const void*>(dst) == static_cast<const void*>(src))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n = srcUnits == -1 ? std::wcslen(src) + 1 : static_cast<size_t>(srcUnits);
    std::string out;
    out.reserve(n);

    if (codePage == CP_UTF8) {
        // UTF-8 has no default character, so passing either argument is an error.
        if (defaultChar || usedDefaultChar) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (flags & ~WC_ERR_INVALID_CHARS) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
        if (!EncodeUtf8(src, n, out, (flags & WC_ERR_INVALID_CHARS) != 0)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else {
        const CodePageTable* table = TableFor(ActualCodePage(codePage));
        if (!table) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Only the first byte of defaultChar is used; without it, '?' stands in.
        char fallback = defaultChar ? defaultChar[0] : '?';
        bool used = false;
        for (size_t i = 0; i < n; ++i) {
            uint32_t u = static_cast<uint32_t>(src[i]);
            // Units above 0xFFFF, possible with a 32-bit wchar_t, have no table entry and take the
            // default character.
            int b = u <= 0xFFFF ? table->fromUnicode[u] : -1;
            if (b < 0) {
                used = true;
                out += fallback;
                // A surrogate pair is one character: one default character stands for it.
                if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
                    uint32_t lo = static_cast<uint32_t>(src[i + 1]) & 0xFFFF;
                    if (lo >= 0xDC00 && lo <= 0xDFFF)
                        ++i;
                }
            } else {
                out += static_cast<char>(b);
            }
        }
        // Written only on the code page path; the UTF-8 path has already refused the pointer.
        if (usedDefaultChar)
            *usedDefaultChar = used ? TRUE : FALSE;
    }
    return FinishCopy(out.data(), out.size(), dst, dstBytes);
}

namespace Pavo::Platform {

// Decodes with the current ANSI table and never reports errors. Without a table, and for undefined
// bytes, each byte becomes the code point of the same value.
std::string AnsiToUtf8(const std::string& ansi)
{
    std::string out;
    const CodePageTable* table = TableFor(g_ansiCodePage.load());
    for (unsigned char c : ansi) {
        uint32_t cp = table ? table->toUnicode[c] : c;
        AppendUtf8(out, cp == kNoChar ? c : cp);
    }
    return out;
}

std::string Utf8ToAnsi(const std::string& utf8)
{
    std::wstring wide = Utf8ToWide(utf8);
    // An empty input would fail WideCharToMultiByte's zero-length check, so it returns early.
    if (wide.empty())
        return {};
    // The table path emits at most one byte per UTF-16 unit (a pair gives one default character),
    // so wide.size() bytes always suffice.
    std::string out(wide.size(), '\0');
    int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(),
                                static_cast<int>(out.size()), nullptr, nullptr);
    // When the conversion fails, for example because there is no ANSI table, n is 0 and the result
    // is empty.
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::string WideToUtf8(const std::wstring& utf16)
{
    std::string out;
    // Lenient mode: bad units become U+FFFD and the call cannot fail, so its result is ignored.
    EncodeUtf8(utf16.data(), utf16.size(), out, false);
    return out;
}

std::wstring Utf8ToWide(const std::string& utf8)
{
    std::u16string units;
    DecodeUtf8(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), units, false);
    return std::wstring(units.begin(), units.end());
}

} // namespace Pavo::Platform
