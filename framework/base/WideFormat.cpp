/*
 * Walks a wide printf format by hand, rebuilding each conversion as its own directive and
 * formatting one argument at a time with swprintf. This lets a narrow %s or %c argument be
 * converted from the ANSI code page first. Flags, width and precision, including * forms taken
 * from the arguments, are copied into the directive as plain digits. The length modifier decides
 * which va_arg type is read. Output is checked against limit as it grows and cut to it at the end.
 */
#include "framework/base/WideFormat.h"

#include "platform/win32/WinText.h"

#include <cstdint>
#include <cwchar>
#include <vector>

namespace Pavo {

namespace {

// Holds a va_copy of the caller's list, so reading arguments here does not advance the caller's
// args.
struct ArgList
{
    va_list ap;
};

std::wstring AnsiText(const char* text, size_t bytes)
{
    if (bytes == 0)
        return std::wstring();
    // With a null buffer this call only returns the number of wide units needed. Zero or less
    // means the bytes cannot be converted, and the result is empty.
    int units = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(bytes), nullptr, 0);
    if (units <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(bytes), wide.data(), units);
    return wide;
}

// Formats one conversion directive (flags, width and precision already written as numbers);
// `room` is enough for everything but the argument's own text.
template <class T> std::wstring One(const std::wstring& directive, T value, size_t room)
{
    // swprintf fails rather than truncates when buffer is too small, so room must cover the whole
    // piece.
    std::vector<wchar_t> buffer(room);
    int n = std::swprintf(buffer.data(), buffer.size(), directive.c_str(), value);
    return n < 0 ? std::wstring() : std::wstring(buffer.data(), static_cast<size_t>(n));
}

} // namespace

std::wstring FormatWideText(const wchar_t* format, va_list args, size_t limit)
{
    ArgList list;
    va_copy(list.ap, args);
    std::wstring out;
    const wchar_t* p = format ? format : L"";
    // The limit is checked only between pieces, so one directive can overshoot it. The resize
    // after the loop trims that overshoot.
    while (*p && out.size() < limit) {
        if (*p != L'%') {
            out += *p++;
            continue;
        }
        const wchar_t* start = p++;
        // %% prints one percent sign and consumes no argument.
        if (*p == L'%') {
            out += L'%';
            ++p;
            continue;
        }
        std::wstring directive = L"%";
        while (*p && std::wcschr(L"-+ #0", *p))
            directive += *p++;
        long width = 0;
        // A * width reads an int and writes it in as digits. A negative value carries its minus
        // sign as the left-justify flag, and width keeps its magnitude for sizing the buffer.
        if (*p == L'*') {
            int w = va_arg(list.ap, int);
            directive += std::to_wstring(w);
            width = w < 0 ? -static_cast<long>(w) : w;
            ++p;
        } else {
            while (*p >= L'0' && *p <= L'9') {
                width = width * 10 + (*p - L'0');
                directive += *p++;
            }
        }
        long precision = -1;
        if (*p == L'.') {
            directive += *p++;
            precision = 0;
            if (*p == L'*') {
                int v = va_arg(list.ap, int);
                precision = v < 0 ? -1 : v;
                directive += std::to_wstring(v < 0 ? 0 : v);
                // The two pops remove the 0 just appended and the '.' before it.
                if (v < 0)
                    directive.pop_back(), directive.pop_back(); // a negative precision counts as none
                ++p;
            } else {
                while (*p >= L'0' && *p <= L'9') {
                    precision = precision * 10 + (*p - L'0');
                    directive += *p++;
                }
            }
        }
        std::wstring length;
        while (*p && std::wcschr(L"hlLqjzt", *p))
            length += *p++;
        // A format that ends inside a directive leaves conversion as 0. That falls to default,
        // which copies the text from the % onward verbatim.
        wchar_t conversion = *p ? *p++ : L'\0';
        bool isLong = length == L"l";
        bool isLongLong = length == L"ll" || length == L"q" || length == L"j";
        bool isSize = length == L"z" || length == L"t";
        // "h" and "hh" narrow a promoted int back to short or char; the C library does that.
        std::wstring narrowing = (length == L"h" || length == L"hh") ? length : std::wstring();
        // Example: %10.3f gives room 64+10+3=77, and the double case below adds 320 more. The cap
        // keeps a huge width from allocating far past limit.
        size_t room = 64 + static_cast<size_t>(width) + static_cast<size_t>(precision > 0 ? precision : 0);
        if (room > limit + 64)
            room = limit + 64;
        switch (conversion) {
        case L'd':
        case L'i':
            if (isLongLong)
                out += One(directive + L"ll" + conversion, va_arg(list.ap, long long), room);
            else if (isLong || isSize)
                out += One(directive + L"l" + conversion, va_arg(list.ap, long), room);
            else
                out += One(directive + narrowing + conversion, va_arg(list.ap, int), room);
            break;
        case L'o':
        case L'u':
        case L'x':
        case L'X':
            if (isLongLong)
                out += One(directive + L"ll" + conversion, va_arg(list.ap, unsigned long long), room);
            else if (isLong || isSize)
                out += One(directive + L"l" + conversion, va_arg(list.ap, unsigned long), room);
            else
                out += One(directive + narrowing + conversion, va_arg(list.ap, unsigned), room);
            break;
        case L'f':
        case L'F':
        case L'e':
        case L'E':
        case L'g':
        case L'G':
        case L'a':
        case L'A':
            if (length == L"L")
                out += One(directive + L"L" + conversion, va_arg(list.ap, long double), room + 4960);
            else
                out += One(directive + conversion, va_arg(list.ap, double), room + 320);
            break;
        case L'p':
            out += One(directive + L"p", va_arg(list.ap, void*), room);
            break;
        case L'c':
        case L'C': {
            wchar_t unit;
            // %lc and %C take a wint_t. A plain %c byte is converted through the ANSI code page,
            // or shown as '?' if that fails. Either way it prints through %lc.
            if (isLong || conversion == L'C') {
                unit = static_cast<wchar_t>(va_arg(list.ap, wint_t));
            } else {
                char byte = static_cast<char>(va_arg(list.ap, int));
                std::wstring wide = AnsiText(&byte, 1);
                unit = wide.empty() ? L'?' : wide[0];
            }
            out += One(directive + L"lc", static_cast<wint_t>(unit), room);
            break;
        }
        case L's':
        case L'S': {
            std::wstring text;
            if (isLong || conversion == L'S') {
                const wchar_t* wide = va_arg(list.ap, const wchar_t*);
                text = wide ? wide : L"(null)";
            } else {
                const char* narrow = va_arg(list.ap, const char*);
                if (!narrow)
                    narrow = "(null)";
                size_t bytes = 0;
                // Stops after precision bytes, as printf does for %.Ns, so no more than that many
                // bytes are read from the argument.
                while (narrow[bytes] && (precision < 0 || bytes < static_cast<size_t>(precision)))
                    ++bytes;
                text = AnsiText(narrow, bytes);
            }
            // Precision also cuts wide text, and the text is cut to limit before it is formatted.
            if (precision >= 0 && text.size() > static_cast<size_t>(precision))
                text.resize(static_cast<size_t>(precision));
            if (text.size() > limit)
                text.resize(limit);
            // The added text.size() gives the buffer room for the string itself on top of the
            // width.
            out += One(directive + L"ls", text.c_str(), room + text.size());
            break;
        }
        case L'n':
            // Writing through an argument pointer is never wanted from a format; skip it.
            (void)va_arg(list.ap, void*);
            break;
        default:
            // Not a conversion: shown as written.
            out.append(start, p);
            break;
        }
    }
    // Pairs with the va_copy at the start.
    va_end(list.ap);
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

} // namespace Pavo
