// The HTML writer behind the process log: one entry is one font-tagged run of text,
// shaped by a set of flag bits (colour, size, style, error/info/block markup, prefixes).
#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <cstdio>

enum LogFlags : uint32_t
{
    LOG_RED = 0x1,
    LOG_DARK_RED = 0x2,
    LOG_GREEN = 0x4,
    LOG_DARK_GREEN = 0x8,
    LOG_BLUE = 0x10,
    LOG_DARK_BLUE = 0x20,
    LOG_BIGGER = 0x40,
    LOG_SMALLER = 0x80,
    LOG_BOLD = 0x100,
    LOG_ITALIC = 0x200,
    LOG_UNDERLINE = 0x400,
    LOG_FIXED_FONT = 0x800,
    LOG_NO_LINE_END = 0x1000,
    LOG_ERROR_LINE = 0x2000,
    LOG_INFO_LINE = 0x4000,
    LOG_BLOCK_HEAD = 0x8000,
    LOG_BLOCK_END = 0x10000,
    LOG_NO_TIME = 0x20000,
    LOG_NO_FILE_LINE = 0x40000,
};

class HtmlLog
{
public:
    // Longest entry text; longer texts are cut.
    static constexpr size_t kMaxEntry = 1023;

    HtmlLog() = default;
    ~HtmlLog();
    HtmlLog(const HtmlLog&) = delete;
    HtmlLog& operator=(const HtmlLog&) = delete;

    // Opens (truncating) the file; an already open log stays as it is.
    bool Open(const char* path);
    // Writes one entry. The text is shown as text: '<', '>' and '&' are escaped.
    void WriteEntry(uint32_t flags, const char* text);
    // The same for text that is markup of our own (the log's links).
    void WriteMarkupEntry(uint32_t flags, const char* text);
    // An entry whose label is the log's own text (the error block's ">>>>>Module: "...), written
    // as it stands, followed by escaped text; the cut applies to both together.
    void WriteLabelledEntry(uint32_t flags, const char* label, const char* text);
    // Writes text as it stands (header lines).
    void WriteRaw(const char* text);
    void Flush();
    void Close();
    bool IsOpen() const { return mFile != nullptr; }

private:
    // Characters of the text from `escapeFrom` on are escaped.
    void Entry(uint32_t flags, const char* text, size_t escapeFrom);

    FILE* mFile = nullptr;
    bool mWritten = false;
};
