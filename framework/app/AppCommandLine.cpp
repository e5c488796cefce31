// The command line: read once at start-up, cut into name=value parameters, each applied as an
// option. Option names compare exactly; an unknown one ends the program.
#include "framework/app/PavoAppBase.h"

#include "framework/base/AnsiText.h"
#include "framework/base/StrUtil.h"
#include "platform/win32/Win32.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace Pavo {

namespace {

std::string DemoName(const std::string& prefix, int64_t number)
{
    return prefix + std::to_string(number) + ".dmo";
}

// The number of a file named prefix + decimal digits + ".dmo" (prefix and extension in any
// case, as the file system matches them); false for any other name or a number beyond 32 bits.
bool NumberedDemoNumber(const std::string& fileName, const std::string& prefix, int32_t& number)
{
    static const std::string kExtension = ".dmo";
    if (fileName.size() <= prefix.size() + kExtension.size())
        return false;
    if (CompareNoCase(fileName, prefix.size(), prefix) != 0)
        return false;
    if (!EqualsNoCase(fileName.substr(fileName.size() - kExtension.size()), kExtension))
        return false;
    std::string digits = fileName.substr(prefix.size(), fileName.size() - prefix.size() - kExtension.size());
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        if (value > INT32_MAX)
            return false;
    }
    number = static_cast<int32_t>(value);
    return true;
}

} // namespace

int32_t ParseCommandNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t(INT32_MAX) + 1)
            value = int64_t(INT32_MAX) + 1; // saturated; more digits change nothing
    }
    if (negative)
        value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t PruneNumberedDemos(const std::string& prefix, int32_t limit, bool deleteOldest)
{
    // The prefix may start with a folder: names are listed and matched without it.
    size_t cut = prefix.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? std::string() : prefix.substr(0, cut + 1);
    const std::string namePrefix = prefix.substr(folder.size());
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((prefix + "*.dmo").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    int32_t count = 0;
    int32_t lowest = INT32_MAX;
    int32_t highest = 0;
    std::string lowestName;
    do {
        int32_t number = 0;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            !NumberedDemoNumber(entry.cFileName, namePrefix, number))
            continue;
        ++count;
        highest = std::max(highest, number);
        if (number < lowest || lowestName.empty()) {
            lowest = number;
            lowestName = entry.cFileName;
        }
    } while (FindNextFileA(find, &entry));
    FindClose(find);

    if (deleteOldest && count > 0 && count > limit - 1)
        DeleteFileA((folder + lowestName).c_str());
    return highest;
}

std::string PavoAppBase::MakeDemoPathAbsolute(const std::string& name) const
{
    bool absolute = (name.size() >= 2 && name[1] == ':') || (name.size() >= 3 && name[2] == '\\') ||
                    (!name.empty() && name[0] == '/');
    if (absolute)
        return name;
    return WideToAnsiText(GetUserDataFolder()) + name;
}

std::string PavoAppBase::CommandLineParameters(const std::string& commandLine)
{
    size_t pathEnd = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        pathEnd = commandLine.find('"', 1);
        if (pathEnd == std::string::npos)
            return std::string(); // no closing quote: no parameters
    }
    size_t blank = commandLine.find(' ', pathEnd);
    return blank == std::string::npos ? std::string() : commandLine.substr(blank + 1);
}

void PavoAppBase::ReadCommandLine()
{
    mCommandLineRead = true;
    const char* commandLine = GetCommandLineA();
    std::string parameters = CommandLineParameters(commandLine ? commandLine : "");
    if (!parameters.empty())
        SplitCommandLine(parameters);
}

void PavoAppBase::SplitCommandLine(const std::string& text)
{
    std::string name;
    std::string value;
    bool inQuotes = false;
    bool inValue = false;
    auto endParameter = [&]() {
        if (!name.empty())
            ApplyCommandOption(name, value);
        name.clear();
        value.clear();
        inValue = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            inQuotes = !inQuotes;
            if (!inQuotes)
                endParameter();
        } else if (c == ' ' && !inQuotes) {
            endParameter();
        } else if (c == '=') {
            inValue = true;
        } else {
            (inValue ? value : name) += c;
        }
        if (i + 1 == text.size())
            endParameter();
    }
}

void PavoAppBase::ApplyCommandOption(const std::string& name, const std::string& value)
{
    if (name == "-play") {
        mPlaying = true;
        mRecording = false;
    } else if (name == "-record") {
        mRecording = true;
        mPlaying = false;
    } else if (name == "-recnum") {
        int32_t keep = ParseCommandNumber(value);
        if (keep < 1)
            keep = 5;
        // Numbered, recorded and played in one folder: the per-user one every demo is written to.
        const std::string prefix = MakeDemoPathAbsolute(mDemoPrefix);
        int64_t number = int64_t(PruneNumberedDemos(prefix, keep, true)) + 1;
        mDemoFileName = DemoName(prefix, number);
        mRecording = true;
        mPlaying = false;
    } else if (name == "-playnum") {
        // 64-bit, so a huge or negative value names a demo that does not exist instead of wrapping.
        int64_t back = std::max<int64_t>(int64_t(ParseCommandNumber(value)) - 1, 0);
        const std::string prefix = MakeDemoPathAbsolute(mDemoPrefix);
        int64_t number = int64_t(PruneNumberedDemos(prefix, 0, false)) - back;
        mDemoFileName = DemoName(prefix, number);
        mPlaying = true;
        mRecording = false;
    } else if (name == "-demofile") {
        mDemoFileName = MakeDemoPathAbsolute(value);
    } else if (name == "-crash") {
        // Accepted for developers' crash tests; a normal run goes on.
    } else if (name == "-screensaver") {
        mScreenSaverMode = true;
    } else if (name == "-changedir") {
        // Stored as given; start-up refuses a folder that does not exist when it changes into it.
        mProgramFolder = value;
    } else {
        std::wstring text = GetString("INVALID_COMMANDLINE_PARAM", L"Invalid command line parameter: ");
        ShowPopupText(text + AnsiToWideText(name));
        // A refused command line is a failure: the launcher or script must see it.
        FatalExit(1);
    }
}

} // namespace Pavo
