// The text timeline: one command per line, words separated by blanks.
#include "platform/flash/MovieFile.h"

#include <cstdio>

namespace Pavo::Flash {

namespace {

// Only space and tab separate words; any other character, a carriage return in mid-line included,
// is part of a word.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Splits off the next word; the rest starts at the following word (blanks skipped).
std::string NextWord(std::string& rest)
{
    // For rest "paint ff0000  10 20" this returns "paint" and leaves "ff0000  10 20"; an empty
    // rest gives an empty word.
    size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end]))
        ++end;
    std::string word = rest.substr(0, end);
    while (end < rest.size() && IsBlank(rest[end]))
        ++end;
    rest.erase(0, end);
    return word;
}

// An optional '-' and at most six digits.
bool ParseInt(const std::string& text, int32_t& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    // A lone '-' and the empty string fail; the six-digit cap keeps the value within ±999999, so
    // it cannot overflow.
    if (i == text.size() || text.size() - i > 6)
        return false;
    int32_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
    }
    value = negative ? -v : v;
    return true;
}

// Digits with an optional fraction of at most six digits, in microseconds.
bool ParseSeconds(const std::string& text, int64_t& micros)
{
    size_t i = 0;
    int64_t whole = 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Nine whole digits at most keep whole × 1000000 plus the fraction inside 64 bits.
        if (++digits > 9)
            return false;
        whole = whole * 10 + (text[i++] - '0');
    }
    int64_t fraction = 0;
    size_t fractionDigits = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            if (++fractionDigits > 6)
                return false;
            fraction = fraction * 10 + (text[i++] - '0');
        }
    }
    // Either part may be missing but not both: "2." and ".25" pass, "." and "" fail, as does any
    // trailing character.
    if (i != text.size() || digits + fractionDigits == 0)
        return false;
    // The fraction is scaled to six places: "1.5" has fraction 5 with one digit, which becomes
    // 500000, for 1500000 microseconds.
    for (size_t k = fractionDigits; k < 6; ++k)
        fraction *= 10;
    micros = whole * 1000000 + fraction;
    return true;
}

bool ParseColor(const std::string& text, uint32_t& color)
{
    // Exactly six hex digits in either case, read most significant first: "FF8000" gives 0xFF8000.
    if (text.size() != 6)
        return false;
    color = 0;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            return false;
        color = color << 4 | uint32_t(v);
    }
    return true;
}

bool InSide(int32_t v, bool allowNegative)
{
    // Values run from 0, or from -kMaxPictureSide when negatives are allowed, up to
    // kMaxPictureSide inclusive.
    return v <= kMaxPictureSide && v >= (allowNegative ? -kMaxPictureSide : 0);
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// One command line into a step; false with the reason (without the line number).
bool ParseCommand(std::string rest, Movie& movie, bool& sizeSeen, std::string& reason)
{
    const std::string command = NextWord(rest);
    MovieStep step;
    if (command == "size") {
        int32_t w, h;
        const std::string ws = NextWord(rest), hs = NextWord(rest);
        // Exactly two words must follow: a third leaves rest non-empty.
        if (!rest.empty() || !ParseInt(ws, w) || !ParseInt(hs, h)) {
            reason = "size wants a width and a height";
            return false;
        }
        if (w <= 0 || h <= 0 || !InSide(w, false) || !InSide(h, false)) {
            reason = "picture size out of bounds";
            return false;
        }
        // The duplicate check comes after the bounds checks, so a bad second size reports its
        // bounds first.
        if (sizeSeen) {
            reason = "size given twice";
            return false;
        }
        sizeSeen = true;
        movie.width = w;
        movie.height = h;
        return true;
    }
    if (command == "paint") {
        step.op = MovieStep::PAINT;
        if (!ParseColor(NextWord(rest), step.color)) {
            reason = "paint wants a colour RRGGBB";
            return false;
        }
        // The rectangle is all or nothing: anything after the colour must be exactly four
        // integers; x and y may be negative, width and height may be zero.
        if (!rest.empty()) {
            const std::string xs = NextWord(rest), ys = NextWord(rest), ws = NextWord(rest), hs = NextWord(rest);
            if (!rest.empty() || !ParseInt(xs, step.x) || !ParseInt(ys, step.y) || !ParseInt(ws, step.width) ||
                !ParseInt(hs, step.height)) {
                reason = "paint wants a colour and optionally X Y W H";
                return false;
            }
            if (!InSide(step.x, true) || !InSide(step.y, true) || !InSide(step.width, false) ||
                !InSide(step.height, false)) {
                reason = "rectangle out of bounds";
                return false;
            }
            step.hasRect = true;
        }
    } else if (command == "wait") {
        step.op = MovieStep::WAIT;
        const std::string seconds = NextWord(rest);
        if (!rest.empty() || !ParseSeconds(seconds, step.micros)) {
            reason = "wait wants seconds";
            return false;
        }
        if (step.micros > kMaxWaitSeconds * 1000000) {
            reason = "wait longer than " + std::to_string(kMaxWaitSeconds) + " seconds";
            return false;
        }
    } else if (command == "fscommand") {
        step.op = MovieStep::FSCOMMAND;
        step.name = NextWord(rest);
        if (step.name.empty()) {
            reason = "fscommand wants a command";
            return false;
        }
        // The value is the rest of the line, blanks included, and may be empty.
        step.value = rest;
    } else if (command == "set" || command == "until") {
        step.op = command == "set" ? MovieStep::SET : MovieStep::UNTIL;
        step.name = NextWord(rest);
        step.value = rest;
        // Unlike fscommand, set and until need a non-empty value.
        if (step.name.empty() || step.value.empty()) {
            reason = command + " wants a name and a value";
            return false;
        }
    } else if (command == "end") {
        step.op = MovieStep::END;
        if (!rest.empty()) {
            reason = "end takes nothing";
            return false;
        }
    } else {
        reason = "unknown command " + Quoted(command);
        return false;
    }
    movie.steps.push_back(std::move(step));
    return true;
}

} // namespace

bool ReadTimeline(const uint8_t* data, size_t size, Movie& movie, std::string& reason)
{
    movie = Movie();
    // The size bound applies to the whole buffer, byte order mark included, before any line is
    // split.
    if (size > kMaxTimelineBytes) {
        reason = "timeline larger than " + std::to_string(kMaxTimelineBytes) + " bytes";
        return false;
    }
    const char* text = reinterpret_cast<const char*>(data);
    size_t pos = 0;
    if (size >= 3 && std::string(text, 3) == "\xEF\xBB\xBF")
        pos = 3;
    size_t lineNumber = 0;
    bool sizeSeen = false;
    while (pos < size) {
        size_t end = pos;
        while (end < size && text[end] != '\n')
            ++end;
        std::string line(text + pos, end - pos);
        // pos may pass size after the last line, so a final newline adds no empty line.
        pos = end + 1;
        // Every line counts, comments and blank lines too, so reported positions match the file.
        if (++lineNumber > kMaxTimelineLines) {
            reason = "more than " + std::to_string(kMaxTimelineLines) + " lines";
            return false;
        }
        const std::string at = "line " + std::to_string(lineNumber) + ": ";
        // The length and NUL checks see the line before its carriage return and blanks are
        // removed.
        if (line.size() > kMaxLineLength) {
            reason = at + "longer than " + std::to_string(kMaxLineLength) + " bytes";
            return false;
        }
        if (line.find('\0') != std::string::npos) {
            reason = at + "holds a NUL byte";
            return false;
        }
        // A CRLF ending is reduced to the text, then blanks at both ends are trimmed.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t first = 0;
        while (first < line.size() && IsBlank(line[first]))
            ++first;
        size_t last = line.size();
        while (last > first && IsBlank(line[last - 1]))
            --last;
        line = line.substr(first, last - first);
        // The first line must equal the signature once trimmed; it produces no step.
        if (lineNumber == 1) {
            if (line != "lanternmoor-movie 1") {
                reason = "not a timeline";
                return false;
            }
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        std::string why;
        // The line-number prefix built above is joined to ParseCommand's reason.
        if (!ParseCommand(line, movie, sizeSeen, why)) {
            reason = at + why;
            return false;
        }
    }
    // Zero lines means an empty buffer or one holding only the byte order mark.
    if (lineNumber == 0) {
        reason = "not a timeline";
        return false;
    }
    // Reaching the last line is an end.
    if (movie.steps.empty() || movie.steps.back().op != MovieStep::END)
        movie.steps.push_back(MovieStep());
    return true;
}

} // namespace Pavo::Flash
