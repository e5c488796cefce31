/*
 * Rebuilds a Windows-style command line from this process's own arguments. ProcessArguments splits
 * /proc/self/cmdline at its NUL separators. PavoJoinCommandLine joins the pieces with spaces.
 * GetCommandLineA converts the result to the ANSI code page once and keeps it in a static string.
 */
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/WinCommandLine.h"
#include "platform/win32/WinText.h"

namespace {

std::vector<std::string> ProcessArguments()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        arguments.push_back(all.substr(start, end - start));
        // The trailing NUL of the last argument pushes start past the end, so it adds no empty
        // argument.
        start = end + 1;
    }
    return arguments;
}

} // namespace

std::string PavoJoinCommandLine(const std::vector<std::string>& arguments)
{
    std::string text;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (i > 0)
            text += ' ';
        // The program name is always quoted, as is an empty argument (which would otherwise
        // vanish) and one containing a space or tab; {"app", "", "a b", "c"} gives "app" "" "a b"
        // c.
        bool quote = i == 0 || argument.empty() || argument.find_first_of(" \t") != std::string::npos;
        if (quote)
            text += '"';
        text += argument;
        if (quote)
            text += '"';
    }
    return text;
}

LPSTR GetCommandLineA()
{
    // Built once: callers keep the pointer, as they may with the real call.
    static std::string text = Pavo::Platform::Utf8ToAnsi(PavoJoinCommandLine(ProcessArguments()));
    return text.data();
}
