// The value parsers of the tweakable reload: the text after "M(" up to the line's end.
#include "framework/app/Tweakables.h"

#include <cctype>
#include <climits>

namespace Pavo {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Value of one hexadecimal digit in either case, or -1, which ends the hex loop of ParseTweakInt.
int HexValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// One map shared by every caller, created on first use; ParseTweakInt resolves names only through
// it, so a name parses only after it has been put here.
std::map<std::string, int32_t>& TweakNamedConstants()
{
    static std::map<std::string, int32_t> constants;
    return constants;
}

// Text must start at the opening quote; the escapes for quote, backslash, n and t are translated,
// while any other escape or a missing closing quote fails and leaves value untouched. Nothing
// after the closing quote is read.
bool ParseTweakString(const char* text, std::string& value)
{
    if (*text != '"')
        return false;
    std::string out;
    const char* p = text + 1;
    for (;; ++p) {
        if (*p == 0)
            return false;
        if (*p == '"')
            break;
        if (*p != '\\') {
            out += *p;
            continue;
        }
        switch (*++p) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        default:
            return false;
        }
    }
    value = out;
    return true;
}

// Accepts a named constant, a 0x hex number or a decimal with an optional minus; both number forms
// must be followed directly by ')'.
bool ParseTweakInt(const char* text, int32_t& value)
{
    const char* p = text;
    if (IsLetter(*p) || *p == '_') {
        std::string name;
        while (IsLetter(*p) || IsDigit(*p) || *p == '_')
            name += *p++;
        auto& constants = TweakNamedConstants();
        auto it = constants.find(name);
        if (it == constants.end())
            return false;
        value = it->second;
        return true;
    }
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        uint64_t number = 0;
        int digits = 0;
        // The value is checked after each digit, so a long run of digits fails before uint64 can
        // overflow; 0xFFFFFFFF) passes and is stored as -1 through the uint32_t cast.
        for (int d; (d = HexValue(*p)) >= 0; ++p, ++digits) {
            number = number * 16 + static_cast<uint64_t>(d);
            // More than 32 bits of value does not fit.
            if (number > UINT32_MAX)
                return false;
        }
        if (digits == 0 || *p != ')')
            return false;
        value = static_cast<int32_t>(static_cast<uint32_t>(number));
        return true;
    }
    bool negative = *p == '-';
    if (negative)
        ++p;
    int64_t number = 0;
    int digits = 0;
    for (; IsDigit(*p); ++p, ++digits) {
        number = number * 10 + (*p - '0');
        // INT32_MAX + 1 is let through so that -2147483648) parses; the same magnitude without a
        // minus is refused once the sign is applied.
        if (number > static_cast<int64_t>(INT32_MAX) + 1)
            return false;
    }
    if (digits == 0 || *p != ')')
        return false;
    number = negative ? -number : number;
    if (number > INT32_MAX)
        return false;
    value = static_cast<int32_t>(number);
    return true;
}

// Needs at least one digit before or after an optional '.', and a '.' or an 'f' suffix: 2.5), 3f)
// and .5) parse, 3) fails.
bool ParseTweakFloat(const char* text, double& value)
{
    const char* p = text;
    bool negative = *p == '-';
    if (negative)
        ++p;
    double number = 0.0;
    int digits = 0;
    for (; IsDigit(*p); ++p, ++digits)
        number = number * 10.0 + (*p - '0');
    const bool dot = *p == '.';
    if (dot) {
        ++p;
        double weight = 0.1;
        for (; IsDigit(*p); ++p, ++digits) {
            number += (*p - '0') * weight;
            weight /= 10.0;
        }
    }
    if (digits == 0)
        return false;
    // A plain integer is the integer parser's; one it refused (too large) is no float either.
    const bool fractional = *p == 'f' || dot;
    if (*p == 'f')
        ++p;
    if (!fractional)
        return false;
    if (*p != ')')
        return false;
    value = negative ? -number : number;
    return true;
}

bool ParseTweakKey(std::string& key, int32_t& line, int32_t& n)
{
    if (key.empty())
        return false;
    ptrdiff_t i = static_cast<ptrdiff_t>(key.size()) - 1;
    bool comma = false;
    while (i >= 0) {
        char c = key[static_cast<size_t>(i)];
        if (IsDigit(c)) {
            --i;
        } else if (c == ',' && !comma) {
            comma = true;
            --i;
        } else {
            break;
        }
    }
    // The stop must be the ',' between the file name and the line.
    if (i <= 0 || i == static_cast<ptrdiff_t>(key.size()) - 1 || key[static_cast<size_t>(i)] != ',')
        return false;
    // "%d,%d" right after the stop, each number within 32 bits.
    const char* p = key.c_str() + i + 1;
    int32_t numbers[2];
    for (int k = 0; k < 2; ++k) {
        if (k == 1 && *p++ != ',')
            return false;
        if (!IsDigit(*p))
            return false;
        int64_t v = 0;
        for (; IsDigit(*p); ++p) {
            v = v * 10 + (*p - '0');
            if (v > INT32_MAX)
                return false;
        }
        numbers[k] = static_cast<int32_t>(v);
    }
    line = numbers[0];
    n = numbers[1];
    // Only reached on success, so a failed parse leaves key, line and n as they were.
    key.resize(static_cast<size_t>(i));
    return true;
}

} // namespace Pavo
