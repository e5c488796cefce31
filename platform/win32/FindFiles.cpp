/*
 * Serves FindFirstFile, FindNextFile and FindClose from a snapshot. The first call lists the
 * folder once through Collect, stats each matching entry and stores the list in a FindObject
 * registered as a handle. FindNextFile then only steps the object's index through that list, so
 * files added or removed later are not seen. Entries whose name does not fit cFileName are passed
 * over. FindClose removes the handle only when it holds a FindObject.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>

#include "platform/win32/FileUtil.h"
#include "platform/win32/Handles.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinText.h"

using namespace Pavo::Platform;

namespace {

struct FoundEntry
{
    std::string name; // UTF-8, as on disk
    DWORD attributes;
    // Stat result taken when the folder was listed; later calls report it unchanged.
    struct stat st;
};

struct FindObject : KernelObject
{
    std::vector<FoundEntry> entries;
    // Index of the next entry to hand out; it only moves forward.
    size_t next = 0;
};

// Lists the entries of a folder that match a pattern: "." and ".." first, then the rest sorted
// case-insensitively.  Returns false (last error set) when the folder cannot be read.
bool Collect(const std::string& utf8Pattern, std::vector<FoundEntry>& out)
{
    std::string pattern = utf8Pattern;
    // Backslashes become '/' so either separator splits folder from spec. The folder part keeps
    // its trailing slash, and a bare drive such as "C:" becomes "C:/" before it is resolved.
    std::replace(pattern.begin(), pattern.end(), '\\', '/');
    size_t slash = pattern.find_last_of('/');
    std::string folderName = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
    std::string spec = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    if (folderName.size() == 2 && folderName[1] == ':')
        folderName += '/';
    std::string folder = folderName.empty() ? "" : ResolveHostPath(folderName);

    // No folder part means the current directory.
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : PavoErrorFromErrno(errno));
        return false;
    }
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d))
        names.emplace_back(e->d_name);
    ::closedir(d);

    std::vector<std::pair<std::string, std::string>> keyed; // (folded, name)
    for (std::string& n : names) {
        if (n != "." && n != "..")
            keyed.emplace_back(FoldName(n), std::move(n));
    }
    // Pairs sort by folded name and break ties by the on-disk name. "." and ".." are kept out of
    // the sort and always come first.
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> ordered = {".", ".."};
    for (auto& k : keyed)
        ordered.push_back(std::move(k.second));

    for (const std::string& n : ordered) {
        // An empty spec, from an empty pattern or one ending in a slash, matches nothing, so the
        // call ends in ERROR_FILE_NOT_FOUND.
        if (spec.empty() || !WildcardMatch(spec, n))
            continue;
        FoundEntry entry;
        entry.name = n;
        // The names are joined without doubling a slash when the folder already ends in one.
        std::string host = folder.empty() ? n : (folder.back() == '/' ? folder + n : folder + "/" + n);
        entry.attributes = AttributesOf(host, &entry.st);
        if (entry.attributes == INVALID_FILE_ATTRIBUTES)
            continue; // vanished while listing
        out.push_back(std::move(entry));
    }
    if (out.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    return true;
}

template <typename Data> void FillCommon(const FoundEntry& e, Data* data)
{
    data->dwFileAttributes = e.attributes;
    data->ftCreationTime = ToFileTime(e.st.st_ctim);
    data->ftLastAccessTime = ToFileTime(e.st.st_atim);
    data->ftLastWriteTime = ToFileTime(e.st.st_mtim);
    ULONGLONG size = (e.attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : static_cast<ULONGLONG>(e.st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    data->dwReserved0 = 0;
    data->dwReserved1 = 0;
    std::memset(data->cAlternateFileName, 0, sizeof data->cAlternateFileName);
}

// Names that do not fit the fixed buffer are skipped rather than cut (a cut name would name
// another file).
bool Fill(const FoundEntry& e, WIN32_FIND_DATAA* data)
{
    std::string name = Utf8ToAnsi(e.name);
    // A name of MAX_PATH characters or more would leave no room for the terminator, so it is
    // skipped.
    if (name.size() >= MAX_PATH)
        return false;
    FillCommon(e, data);
    std::memcpy(data->cFileName, name.c_str(), name.size() + 1);
    return true;
}

bool Fill(const FoundEntry& e, WIN32_FIND_DATAW* data)
{
    std::wstring name = Utf8ToWide(e.name);
    if (name.size() >= MAX_PATH)
        return false;
    FillCommon(e, data);
    std::memcpy(data->cFileName, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    return true;
}

template <typename Data> BOOL NextEntry(FindObject& find, Data* data)
{
    while (find.next < find.entries.size()) {
        // The index advances even when Fill refuses an entry, so each entry is tried once and
        // skipped ones never return.
        if (Fill(find.entries[find.next++], data))
            return TRUE;
    }
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
}

template <typename Data> HANDLE FirstEntry(const std::string& utf8Pattern, Data* data)
{
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto find = std::make_shared<FindObject>();
    if (!Collect(utf8Pattern, find->entries))
        return INVALID_HANDLE_VALUE;
    // If every collected entry is skipped, no handle is made and the error is
    // ERROR_FILE_NOT_FOUND.
    if (!NextEntry(*find, data)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return AddHandle(find);
}

template <typename Data> BOOL FollowingEntry(HANDLE handle, Data* data)
{
    auto find = FindHandleAs<FindObject>(handle);
    if (!find || !data) {
        // A handle that is not a FindObject gives ERROR_INVALID_HANDLE; a valid handle with null
        // data gives ERROR_INVALID_PARAMETER.
        SetLastError(find ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return NextEntry(*find, data);
}

} // namespace

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data)
{
    // A null pattern becomes "", which matches nothing.
    return FirstEntry(pattern ? AnsiToUtf8(pattern) : std::string(), data);
}

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data)
{
    return FirstEntry(pattern ? WideToUtf8(pattern) : std::string(), data);
}

BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data)
{
    return FollowingEntry(find, data);
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data)
{
    return FollowingEntry(find, data);
}

BOOL FindClose(HANDLE find)
{
    // The type check stops FindClose from removing handles of other kinds.
    if (!FindHandleAs<FindObject>(find) || !RemoveHandle(find)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
