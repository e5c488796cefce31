// The tag registry and the reload of tweakable values from their source files.
#include "framework/app/Tweakables.h"

#include "framework/base/StrUtil.h"
#include "platform/win32/Win32.h"

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

// The linker's bounds of the tag section; null when the program has no tags.
extern "C" {
// Both symbols are weak, so without a tag section they are null and ScanForTweakTags returns false
// at once.
extern char __start_pavo_modval[] __attribute__((weak));
extern char __stop_pavo_modval[] __attribute__((weak));
}

namespace Pavo {

namespace {

constexpr const char kTagText[] = "PAVOMODVAL";
// The length leaves out the terminating zero, so memcmp compares only the 10 marker characters.
constexpr size_t kTagLength = sizeof kTagText - 1;

// One tag: the address of its header in the program's data, and the n parsed from its key.
struct TweakLine
{
    uint8_t* mHeader = nullptr;
    int32_t mN = 0;
};

// mUsed is set only by RegisterTweakable, and ReloadTweakables rereads only files that have it
// set. mLines is sorted by source line, so the reparser can walk it in step with the text.
struct TweakFile
{
    bool mUsed = false;
    std::map<int32_t, TweakLine> mLines;
};

// mValues is a deque so that emplace_back never moves earlier records, whose addresses are written
// into tag headers. mReferenceTime is the newest modified time seen, starting from the program
// file's. mScanned makes the scan happen once.
struct TweakRegistry
{
    std::map<std::string, TweakFile> mFiles;
    std::deque<TweakValue> mValues;
    uint64_t mReferenceTime = 0;
    bool mScanned = false;
};

TweakRegistry& Registry()
{
    static TweakRegistry registry;
    return registry;
}

void ErrorBox(const std::string& text, const char* caption)
{
    MessageBoxA(nullptr, text.c_str(), caption, MB_ICONERROR);
}

// Reads the record pointer written into bytes 1 to 8 of a registered header. memcpy is used
// because header + 1 is not aligned. It has meaning only when header[0] is 0.
TweakValue* RecordOf(const uint8_t* header)
{
    TweakValue* value = nullptr;
    std::memcpy(&value, header + 1, sizeof value);
    return value;
}

// The lexer's state carried from one line to the next.
enum class Carry
{
    None,
    String,
    BlockComment,
    LineComment,
};

// ASCII letters only, so a digit or '_' before the M still allows a tweakable call.
bool IsTweakLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether the '(' at i opens a tweakable call: "M(" or "M1(".."M9(", with no letter before the
// M and the M not first on the line.
bool OpensTweakCall(const std::string& line, size_t i)
{
    // Example: in "a = M3(" the '(' is at 6; m steps back over '3' to 5, line[4] is 'M', and
    // line[3] is a space, so the call is accepted. "M(" at the very start is rejected because at
    // is 0.
    size_t m = i;
    if (m >= 1 && line[m - 1] >= '1' && line[m - 1] <= '9')
        --m;
    if (m < 1 || line[m - 1] != 'M')
        return false;
    size_t at = m - 1;
    return at > 0 && !IsTweakLetter(line[at - 1]);
}

// Lexes one file line by line, skipping strings and comments, and hands each tweakable call to
// Call. mNext only moves forward through the file's tags, so on any line only the first call is
// matched to that line's tag.
class SourceReparser
{
public:
    // It keeps references to name and file, so both must outlive it; ReloadTweakables passes a map
    // key and its value.
    SourceReparser(const std::string& name, TweakFile& file) : mName(name), mFile(file), mNext(file.mLines.begin()) {}

    // Lines are split on '\n', a trailing '\r' is dropped and lines are numbered from 1. A final
    // '\n' adds no empty line, because pos then equals the size.
    bool Run(const std::string& text)
    {
        int32_t number = 0;
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(pos, end - pos);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            pos = end + 1;
            if (!Line(line, ++number))
                return false;
        }
        // A file that ends inside a string or a comment fails, and the error names its last line.
        if (mCarry != Carry::None)
            return Fail(number);
        return true;
    }

private:
    // It is reached only with a carry other than None, so the last branch means a '//' comment
    // continued past the final line.
    bool Fail(int32_t number)
    {
        const char* kind = mCarry == Carry::String         ? "Error parsing quotes"
                           : mCarry == Carry::BlockComment ? "Error parsing c comment"
                                                           : "Error parsing c++ comment";
        ErrorBox(FormatString("ERROR in %s on line %d: %s", mName.c_str(), number, kind), "MODVAL ERROR");
        return false;
    }

    bool Line(const std::string& line, int32_t number)
    {
        // A trailing backslash carries an open string or a '//' comment on to the next line.
        const bool continued = !line.empty() && line.back() == '\\';
        if (mCarry == Carry::LineComment) {
            mCarry = continued ? Carry::LineComment : Carry::None;
            return true;
        }
        size_t i = 0;
        while (i < line.size()) {
            if (mCarry == Carry::String) {
                // The backslash skips the next character, so \" does not close the string. i may
                // pass the end by one, which just ends the loop.
                char c = line[i++];
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    mCarry = Carry::None;
                continue;
            }
            if (mCarry == Carry::BlockComment) {
                size_t close = line.find("*/", i);
                if (close == std::string::npos)
                    return true;
                i = close + 2;
                mCarry = Carry::None;
                continue;
            }
            char c = line[i];
            if (c == '"') {
                mCarry = Carry::String;
                ++i;
            } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
                mCarry = Carry::BlockComment;
                i += 2;
            } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
                mCarry = continued ? Carry::LineComment : Carry::None;
                return true;
            } else {
                // Call gets the rest of the line after the '('.
                if (c == '(' && OpensTweakCall(line, i) && !Call(line.c_str() + i + 1, number))
                    return false;
                ++i;
            }
        }
        // A string still open at the end of a line without a backslash is an error on that line.
        if (mCarry == Carry::String && !continued)
            return Fail(number);
        return true;
    }

    bool Call(const char* text, int32_t number)
    {
        // Calls arrive in increasing line order, so tags on lines with no call are skipped here.
        while (mNext != mFile.mLines.end() && mNext->first < number)
            ++mNext;
        // A call on a line that has no tag is ignored.
        if (mNext == mFile.mLines.end() || mNext->first != number)
            return true;
        TweakLine& entry = mNext->second;
        ++mNext;

        TweakValue parsed;
        // The string parser is tried first, then int, then float, and the first that succeeds
        // wins. The fields it did not set keep their defaults of 0, 0.0 and empty.
        if (!ParseTweakString(text, parsed.mText) && !ParseTweakInt(text, parsed.mInt) &&
            !ParseTweakFloat(text, parsed.mFloat)) {
            ErrorBox(FormatString("ERROR in %s on line %d.  Parsing Error.", mName.c_str(), number), "MODVAL ERROR");
            return false;
        }
        // A tag that is not yet registered is registered here, so a record exists. An unparsable
        // key gives null and the value is dropped.
        TweakValue* record = entry.mHeader[0] != 0 ? RegisterTweakable(entry.mHeader) : RecordOf(entry.mHeader);
        if (record == nullptr)
            return true;
        record->mInt = parsed.mInt;
        record->mFloat = parsed.mFloat;
        record->mText = parsed.mText;
        record->mChanged = true;
        return true;
    }

    const std::string& mName;
    TweakFile& mFile;
    std::map<int32_t, TweakLine>::iterator mNext;
    Carry mCarry = Carry::None;
};

// The file is opened in binary mode, so '\r' reaches Run, which strips it. Text is appended to,
// not cleared, and a read error ends the loop like end of file.
bool ReadWholeFile(const std::string& name, std::string& text)
{
    FILE* file = nullptr;
    if (fopen_s(&file, name.c_str(), "rb") != 0 || file == nullptr)
        return false;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    fclose(file);
    return true;
}

std::string ProgramFilePath()
{
    char path[1024];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    return n > 0 && n < sizeof path ? std::string(path, n) : std::string();
}

} // namespace

// Slides one byte at a time. A marker counts only with a full header before it, a zero-terminated
// key inside the range, and a key that parses. A later tag with the same file and line replaces
// the earlier one.
bool ScanForTweakTags(const uint8_t* begin, const uint8_t* end)
{
    if (begin == nullptr || end <= begin)
        return false;
    bool stored = false;
    // The condition leaves kTagLength bytes for memcmp.
    for (const uint8_t* p = begin; static_cast<size_t>(end - p) >= kTagLength; ++p) {
        if (std::memcmp(p, kTagText, kTagLength) != 0 || static_cast<size_t>(p - begin) < kTweakHeaderSize)
            continue;
        const uint8_t* keyStart = p + kTagLength;
        const void* terminator = std::memchr(keyStart, 0, static_cast<size_t>(end - keyStart));
        if (terminator == nullptr)
            continue;
        std::string key(reinterpret_cast<const char*>(keyStart), static_cast<const uint8_t*>(terminator) - keyStart);
        int32_t line = 0;
        int32_t n = 0;
        if (!ParseTweakKey(key, line, n))
            continue;
        // The stored address is the header that RegisterTweakable later writes. ParseTweakKey has
        // already cut key down to the file name.
        Registry().mFiles[key].mLines[line] = TweakLine{const_cast<uint8_t*>(p - kTweakHeaderSize), n};
        stored = true;
    }
    return stored;
}

bool ScanProcessForTweakTags()
{
    return ScanForTweakTags(reinterpret_cast<const uint8_t*>(__start_pavo_modval),
                            reinterpret_cast<const uint8_t*>(__stop_pavo_modval));
}

// Registering twice returns the same record, because the first call clears byte 0 and stores the
// record's address.
TweakValue* RegisterTweakable(uint8_t* header)
{
    if (header[0] == 0)
        return RecordOf(header);
    // The key starts after the 9 header bytes and the 10 marker bytes, and runs to its zero.
    std::string key(reinterpret_cast<const char*>(header + kTweakHeaderSize + kTagLength));
    int32_t line = 0;
    int32_t n = 0;
    if (!ParseTweakKey(key, line, n))
        return nullptr;
    TweakRegistry& registry = Registry();
    registry.mFiles[key].mUsed = true;
    TweakValue* value = &registry.mValues.emplace_back();
    header[0] = 0;
    std::memcpy(header + 1, &value, sizeof value);
    return value;
}

// Files are visited in name order, and any read or parse failure stops the rest. Values are stored
// even when no file is newer, but then the result is false.
bool ReloadTweakables()
{
    TweakRegistry& registry = Registry();
    if (!registry.mScanned) {
        registry.mScanned = true;
        registry.mReferenceTime = GetFileModifiedTime(ProgramFilePath());
        ScanProcessForTweakTags();
    }
    bool changed = false;
    std::string parsed;
    for (auto& [name, file] : registry.mFiles) {
        if (!file.mUsed)
            continue;
        parsed += (parsed.empty() ? "" : "\r\n  ") + name;
        uint64_t modified = GetFileModifiedTime(name);
        // Example: program built at 100, file saved at 120, so the reference becomes 120. A second
        // reload without saving finds 120, not above 120, and warns.
        if (modified > registry.mReferenceTime) {
            registry.mReferenceTime = modified;
            changed = true;
        }
        std::string text;
        if (!ReadWholeFile(name, text)) {
            ErrorBox("ERROR: Unable to open " + name + " for reparsing.", "MODVAL ERROR!");
            return false;
        }
        if (!SourceReparser(name, file).Run(text))
            return false;
    }
    if (changed)
        return true;
    std::string text = "WARNING: No file changes detected.  Files parsed: \r\n  " + (parsed.empty() ? "none" : parsed);
    MessageBoxA(nullptr, text.c_str(), "MODVAL WARNING!", MB_ICONWARNING);
    return false;
}

void ResetTweakablesForTest()
{
    TweakRegistry& registry = Registry();
    registry.mFiles.clear();
    registry.mValues.clear();
    registry.mReferenceTime = 0;
    // Clearing mScanned makes the next reload read the program's time again and rescan.
    registry.mScanned = false;
}

} // namespace Pavo
