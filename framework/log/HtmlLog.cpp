/*
 * Writes the log as HTML. Each entry becomes one font tag whose face, size and colour come from
 * the flag bits, wrapped in error, info or block markup and style tags, with the text escaped from
 * a chosen offset on. The three public write calls differ only in that offset (0, none, or the
 * label's length), and all go through Entry. Every write does nothing until Open succeeds; Close
 * ends the body and releases the file.
 */
#include "framework/log/HtmlLog.h"
#include "framework/log/LogPlatform.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

void EchoToDebugger(const std::string& text)
{
    LogPlatform::DebugOutput(text.c_str());
}

void AppendEscaped(std::string& out, const std::string& text)
{
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

HtmlLog::~HtmlLog()
{
    // A log destroyed without Close still gets its closing body tag.
    Close();
}

bool HtmlLog::Open(const char* path)
{
    // A second Open keeps the current file and returns true, even for another path.
    if (mFile)
        return true;
    mFile = LogPlatform::OpenForWriting(path);
    mWritten = false;
    return mFile != nullptr;
}

void HtmlLog::WriteRaw(const char* text)
{
    if (!mFile)
        return;
    std::fputs(text, mFile);
    mWritten = true;
}

void HtmlLog::WriteEntry(uint32_t flags, const char* text)
{
    Entry(flags, text, 0);
}

void HtmlLog::WriteMarkupEntry(uint32_t flags, const char* text)
{
    Entry(flags, text, std::string::npos);
}

void HtmlLog::WriteLabelledEntry(uint32_t flags, const char* label, const char* text)
{
    std::string whole = std::string(label) + text;
    Entry(flags, whole.c_str(), std::strlen(label));
}

void HtmlLog::Entry(uint32_t flags, const char* rawText, size_t escapeFrom)
{
    if (!mFile)
        return;
    // The text is cut at kMaxEntry before anything else. One trailing newline is dropped so the
    // echo adds exactly one.
    std::string text(rawText, strnlen(rawText, kMaxEntry));
    if (!text.empty() && text.back() == '\n')
        text.pop_back();

    // Dark wins over bright when both bits of a channel are set; LOG_RED|LOG_DARK_GREEN gives
    // #ff7f00.
    int red = (flags & LOG_DARK_RED) ? 0x7F : (flags & LOG_RED) ? 0xFF : 0;
    int green = (flags & LOG_DARK_GREEN) ? 0x7F : (flags & LOG_GREEN) ? 0xFF : 0;
    int blue = (flags & LOG_DARK_BLUE) ? 0x7F : (flags & LOG_BLUE) ? 0xFF : 0;
    // Base size 2; BIGGER and SMALLER together cancel back to 2.
    int size = 2;
    if (flags & LOG_BIGGER)
        ++size;
    if (flags & LOG_SMALLER)
        --size;
    const char* face = (flags & LOG_FIXED_FONT) ? "fixedsys" : "Verdana";

    char fontTag[128];
    std::snprintf(fontTag, sizeof fontTag, "<font face=\"%s\" size=\"%d\" color=\"#%.2x%.2x%.2x\">", face,
                  size, red, green, blue);
    std::string out = fontTag;

    if (flags & LOG_ERROR_LINE)
        out += "<div class=\"error\">";
    else if (flags & LOG_INFO_LINE)
        out += "<span class=\"info\">";
    else if (flags & LOG_BLOCK_HEAD)
        out += "<div class=\"block\"><div class=\"blockhead\">";
    else if (flags & LOG_BLOCK_END)
        out += "</div>\n";

    if (flags & LOG_BOLD)
        out += "<b>";
    if (flags & LOG_ITALIC)
        out += "<i>";
    if (flags & LOG_UNDERLINE)
        out += "<u>";
    // With npos nothing is escaped; a label length past the cut text's end escapes nothing either.
    size_t plain = std::min(escapeFrom, text.size());
    out.append(text, 0, plain);
    AppendEscaped(out, text.substr(plain));
    if (flags & LOG_BOLD)
        out += "</b>";
    if (flags & LOG_ITALIC)
        out += "</i>";
    if (flags & LOG_UNDERLINE)
        out += "</u>";

    // LOG_NO_LINE_END leaves an opened div or span unclosed for a later entry to close.
    if (!(flags & LOG_NO_LINE_END)) {
        if (flags & LOG_ERROR_LINE)
            out += "</div>\n";
        else if (flags & LOG_INFO_LINE)
            out += "</span>\n<br>";
        else if (flags & LOG_BLOCK_HEAD)
            out += "</div>\n";
        else if (!(flags & LOG_BLOCK_END))
            out += "<br>";
    }
    out += "</font>";

    std::fwrite(out.data(), 1, out.size(), mFile);
    mWritten = true;
    // Empty entries, such as block ends, are not echoed.
    if (!text.empty())
        EchoToDebugger(text + "\n");
}

void HtmlLog::Flush()
{
    if (mFile)
        std::fflush(mFile);
}

void HtmlLog::Close()
{
    if (!mFile)
        return;
    std::fputs("</body>", mFile);
    std::fclose(mFile);
    mFile = nullptr;
}
