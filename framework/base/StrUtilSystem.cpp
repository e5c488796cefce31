// The utilities that ask the system: code-page conversions, folders, files, the debugger
// output, the shell-folder lookup and the Windows version.
#include "framework/base/StrUtil.h"

#include "platform/win32/Win32.h"

#include <atomic>
#include <vector>

namespace Pavo {

namespace {

constexpr int kAnsiToWideUnits = 1024;
constexpr int kUtf8ToAnsiBytes = 259;

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

} // namespace

void DebugTrace(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text = FormatWideStringV(format, args);
    va_end(args);
    // WStringToString gives empty text when any unit is 256 or above, so such a message is sent as
    // an empty string.
    OutputDebugStringA(WStringToString(text).c_str());
}

std::wstring AnsiToWString(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    wchar_t buffer[kAnsiToWideUnits];
    // A result that does not fit the 1024 units makes the call fail, and an empty string is
    // returned.
    int units = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.data(), static_cast<int>(text.size()),
                                    buffer, kAnsiToWideUnits);
    if (units <= 0)
        return std::wstring();
    return std::wstring(buffer, static_cast<size_t>(units));
}

bool Utf8ToAnsi(const std::string& utf8, std::string& ansi)
{
    ansi.clear();
    // Empty input counts as success, with empty output.
    if (utf8.empty())
        return true;
    // The first pass has no buffer and only measures the wide length. The second pass converts and
    // must produce that same count.
    int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (units <= 0)
        return false;
    std::vector<wchar_t> wide(static_cast<size_t>(units));
    if (MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), units) !=
        units)
        return false;
    char buffer[kUtf8ToAnsiBytes];
    // Output longer than 259 bytes does not fit the buffer and makes the call fail, so the
    // function returns false.
    int bytes =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), units, buffer, kUtf8ToAnsiBytes, nullptr, nullptr);
    if (bytes <= 0)
        return false;
    ansi.assign(buffer, static_cast<size_t>(bytes));
    return true;
}

void MakeDirectories(const std::string& path)
{
    // Each prefix that ends before a separator is created in turn, parents first: a\b\c creates a,
    // then a\b, then a\b\c. The i > 0 test skips the empty prefix of a leading separator. Prefixes
    // that already exist or cannot be made, such as c:, simply fail.
    for (size_t i = 0; i < path.size(); ++i)
        if (IsSeparator(path[i]) && i > 0)
            CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
    if (!path.empty())
        CreateDirectoryA(path.c_str(), nullptr);
}

void MakeDirectories(const std::wstring& path)
{
    for (size_t i = 0; i < path.size(); ++i)
        if ((path[i] == L'\\' || path[i] == L'/') && i > 0)
            CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    if (!path.empty())
        CreateDirectoryW(path.c_str(), nullptr);
}

bool DeleteFolderTree(const std::string& path)
{
    // Rejects the empty path and one-character paths such as a lone separator.
    if (path.size() < 2)
        return false;
    // The path itself is checked like the entries inside it: when it is a link, the link goes
    // and whatever it leads to stays.
    std::string self = StripTrailingSeparator(path);
    DWORD attributes = GetFileAttributesA(self.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return RemoveDirectoryA(self.c_str()) != FALSE;
        return DeleteFileA(self.c_str()) != FALSE;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    std::string folder = self + '\\';

    WIN32_FIND_DATAA entry;
    // *.* matches every entry, including . and .., which the loop skips.
    HANDLE find = FindFirstFileA((folder + "*.*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    // ok records any failure but the walk continues, so as much as possible is removed before
    // false is returned.
    bool ok = true;
    do {
        std::string name = entry.cFileName;
        if (name == "." || name == "..")
            continue;
        std::string full = folder + name;
        bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        bool isLink = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (isFolder && isLink) {
            // A link to a folder: remove the link, never what it leads to.
            if (!RemoveDirectoryA(full.c_str()))
                ok = false;
        } else if (isFolder) {
            if (!DeleteFolderTree(full))
                ok = false;
        } else if (!DeleteFileA(full.c_str())) {
            ok = false;
        }
    } while (FindNextFileA(find, &entry));
    FindClose(find);

    // A folder can be removed only once it is empty, so it goes last.
    if (!RemoveDirectoryA(StripTrailingSeparator(folder).c_str()))
        ok = false;
    return ok;
}

std::string GetCurrentDir()
{
    // Asked for its size first: a fixed buffer would refuse a deep folder, and every path made
    // from it would go astray.
    DWORD size = GetCurrentDirectoryA(0, nullptr);
    // This first call returns the needed size, including the terminator.
    if (size == 0)
        return std::string();
    std::string buffer(size, '\0');
    DWORD n = GetCurrentDirectoryA(size, buffer.data());
    // The second call returns the length without the terminator. A length at or above size means
    // the directory changed and grew in between, which gives empty.
    if (n == 0 || n >= size)
        return std::string();
    buffer.resize(n);
    return buffer;
}

std::string ResolveFullPath(const std::string& path)
{
    return ResolvePath(path, GetCurrentDir());
}

wchar_t* PushDirectory(const wchar_t* folder, wchar_t* buffer)
{
    DWORD n = GetCurrentDirectoryW(MAX_PATH, buffer);
    // A failed query, or a directory too long for MAX_PATH, stores empty text. The change to
    // folder is attempted either way, and its result is not checked.
    if (n == 0 || n >= MAX_PATH)
        buffer[0] = L'\0';
    SetCurrentDirectoryW(folder);
    return buffer;
}

uint64_t GetFileModifiedTime(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    // FILETIME counts 100-nanosecond intervals. After the 1970 offset is subtracted, dividing by
    // 10,000,000 gives seconds. Earlier times give 0.
    uint64_t ticks = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                     data.ftLastWriteTime.dwLowDateTime;
    if (ticks < PAVO_FILETIME_UNIX_EPOCH)
        return 0;
    return (ticks - PAVO_FILETIME_UNIX_EPOCH) / 10000000u;
}

FARPROC LoadFolderPathFunction(const char* libraryName, HMODULE* module)
{
    HMODULE library = LoadLibraryA(libraryName);
    FARPROC function = library ? GetProcAddress(library, "SHGetFolderPathW") : nullptr;
    // A library without the function is freed at once, so *module is null whenever the result is
    // null.
    if (library && !function) {
        FreeLibrary(library);
        library = nullptr;
    }
    if (module)
        *module = library;
    return function;
}

namespace {

// The version answer, asked once; a failed query is asked again next time.
struct VersionAnswer
{
    std::atomic<bool> known{false};
    std::atomic<DWORD> major{0};
    std::atomic<DWORD> platform{0};
};

VersionAnswer& Version()
{
    static VersionAnswer answer;
    if (!answer.known.load()) {
        OSVERSIONINFOEXA info{};
        info.dwOSVersionInfoSize = sizeof info;
        // The extended structure is tried first. If its size is rejected, the query is repeated
        // with the plain structure's size.
        BOOL ok = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info));
        if (!ok) {
            info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
            ok = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info));
        }
        if (ok) {
            answer.major.store(info.dwMajorVersion);
            answer.platform.store(info.dwPlatformId);
            // known is stored after both values, so a reader that sees it true also sees them set.
            answer.known.store(true);
        }
    }
    return answer;
}

} // namespace

bool IsVistaOrLater()
{
    VersionAnswer& v = Version();
    // True for major version 6 and above. An unknown version makes both this and IsWin9x return
    // false.
    return v.known.load() && v.major.load() > 5;
}

bool IsWin9x()
{
    VersionAnswer& v = Version();
    return v.known.load() && v.platform.load() == VER_PLATFORM_WIN32_WINDOWS;
}

} // namespace Pavo
