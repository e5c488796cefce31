/*
 * Files opened through CreateFileA or CreateFileW become FileObject handles around a POSIX
 * descriptor. CreateFileMappingA wraps such a handle in a read-only MappingObject that shares
 * ownership of the FileObject. MapViewOfFile then maps ranges of it with mmap and records each
 * view's length in g_views, so UnmapViewOfFile can pass that length to munmap. Handles come from
 * AddHandle and are found again with FindHandleAs, which yields null for a handle of another type,
 * and CloseHandle removes them. Errors are reported in Win32 codes through SetLastError.
 */
#include <cerrno>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/win32/FileUtil.h"
#include "platform/win32/Handles.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinError.h"

using namespace Pavo::Platform;

namespace {

struct FileObject : KernelObject
{
    // -1 until CreateFileHost stores the open descriptor; the destructor closes it only when it is
    // valid.
    int fd = -1;
    ~FileObject() override
    {
        if (fd >= 0)
            ::close(fd);
    }
};

struct MappingObject : KernelObject
{
    std::shared_ptr<FileObject> file; // keeps the descriptor open while the mapping lives
    // The size in bytes that views may cover: the requested maximum, or the whole file when none
    // was asked.
    size_t size = 0;
};

std::mutex g_viewMutex;
// Each view's start address mapped to its length. Only an address exactly as MapViewOfFile
// returned it can be unmapped.
std::map<const void*, size_t> g_views;

// The access flags pick the open mode, and the disposition picks the create and truncate flags; an
// unknown disposition is refused before the path is touched. The share mode, security and template
// arguments are ignored by the callers.
HANDLE CreateFileHost(const std::string& path, DWORD access, DWORD disposition)
{
    int flags = O_CLOEXEC;
    if ((access & GENERIC_READ) && (access & GENERIC_WRITE))
        flags |= O_RDWR;
    else if (access & GENERIC_WRITE)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    switch (disposition) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    // stat before open tells apart a file that existed from one this call creates, which both the
    // last-error value and the listing update depend on.
    bool existed = ::stat(path.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        // EEXIST arises only from CREATE_NEW's O_EXCL and is reported as ERROR_FILE_EXISTS.
        if (errno == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else
            SetErrorForPath(errno, path);
        return INVALID_HANDLE_VALUE;
    }
    // Only a newly created file changes the folder's entries, so only then is its parent's listing
    // forgotten.
    if (!existed)
        ForgetDirectoryListing(ParentOf(path));
    auto file = std::make_shared<FileObject>();
    file->fd = fd;
    HANDLE handle = AddHandle(file);
    // As documented: these dispositions report whether the file was already there.
    bool reportsExisting = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

} // namespace

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD, HANDLE)
{
    return CreateFileHost(ResolveAnsiPath(path), access, disposition);
}

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD, HANDLE)
{
    return CreateFileHost(ResolveWidePath(path), access, disposition);
}

DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh)
{
    auto file = FindHandleAs<FileObject>(handle);
    struct stat st;
    if (!file || ::fstat(file->fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    // A size of 0x100000010 returns a low part of 0x10 and stores 1 in sizeHigh. Without sizeHigh
    // the high part is lost.
    ULONGLONG size = static_cast<ULONGLONG>(st.st_size);
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS); // a low part equal to INVALID_FILE_SIZE is told apart this way
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL GetFileTime(HANDLE handle, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite)
{
    auto file = FindHandleAs<FileObject>(handle);
    struct stat st;
    if (!file || ::fstat(file->fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The creation time is filled from st_ctim.
    if (creation)
        *creation = ToFileTime(st.st_ctim);
    if (lastAccess)
        *lastAccess = ToFileTime(st.st_atim);
    if (lastWrite)
        *lastWrite = ToFileTime(st.st_mtim);
    return TRUE;
}

HANDLE CreateFileMappingA(HANDLE handle, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maxSizeHigh,
                          DWORD maxSizeLow, LPCSTR name)
{
    if (handle == INVALID_HANDLE_VALUE || name) {
        // Shared memory blocks backed by the paging file are not part of this platform.
        PavoUnexpectedCall("CreateFileMappingA (paging-file or named mapping)");
        return nullptr;
    }
    if ((protect & 0xFF) != PAGE_READONLY) {
        PavoUnexpectedCall("CreateFileMappingA (writable mapping)");
        return nullptr;
    }
    auto file = FindHandleAs<FileObject>(handle);
    struct stat st;
    if (!file || ::fstat(file->fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Requested 0 means the whole file, so a 4096-byte file with no size gives a 4096-byte
    // mapping. Asking for 5000 bytes of it is refused.
    ULONGLONG requested = (static_cast<ULONGLONG>(maxSizeHigh) << 32) | maxSizeLow;
    ULONGLONG size = static_cast<ULONGLONG>(st.st_size);
    if (requested == 0 && size == 0) {
        SetLastError(ERROR_FILE_INVALID); // an empty file cannot be mapped
        return nullptr;
    }
    if (requested > size) {
        SetLastError(ERROR_ACCESS_DENIED); // a read-only mapping cannot grow the file
        return nullptr;
    }
    auto mapping = std::make_shared<MappingObject>();
    mapping->file = file;
    mapping->size = static_cast<size_t>(requested ? requested : size);
    SetLastError(ERROR_SUCCESS);
    return AddHandle(mapping);
}

LPVOID MapViewOfFile(HANDLE handle, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes)
{
    auto mapping = FindHandleAs<MappingObject>(handle);
    if (!mapping) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The mapping is only ever read-only, so a view asking for the write bit is refused.
    if (access & (FILE_MAP_WRITE & ~FILE_MAP_READ)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    ULONGLONG offset = (static_cast<ULONGLONG>(offsetHigh) << 32) | offsetLow;
    long page = ::sysconf(_SC_PAGESIZE);
    // The offset must be a multiple of both 64 KiB and the page size. offset > size is checked
    // here so that size - offset below cannot wrap.
    if (offset % 65536 != 0 || offset > mapping->size ||
        (page > 0 && offset % static_cast<ULONGLONG>(page) != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER); // views start on the allocation granularity
        return nullptr;
    }
    // With no byte count, the view runs to the mapping's end: size 100000 at offset 65536 gives
    // 34464 bytes. An offset equal to the size then gives 0 and is refused.
    size_t length = bytes ? bytes : mapping->size - static_cast<size_t>(offset);
    if (length == 0 || offset + length > mapping->size) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // MAP_PRIVATE with PROT_READ, so the view can never write back to the file.
    void* view =
        ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, mapping->file->fd, static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
        SetLastError(PavoErrorFromErrno(errno));
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_viewMutex);
    g_views[view] = length;
    return view;
}

BOOL UnmapViewOfFile(LPCVOID view)
{
    size_t length = 0;
    {
        std::lock_guard<std::mutex> lock(g_viewMutex);
        auto it = g_views.find(view);
        if (it == g_views.end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        length = it->second;
        g_views.erase(it);
    }
    ::munmap(const_cast<void*>(view), length);
    return TRUE;
}

// Works for files and mappings alike. A file handle closed while a mapping uses it keeps its
// descriptor open through MappingObject::file, and views stay mapped until they are unmapped.
BOOL CloseHandle(HANDLE handle)
{
    if (!RemoveHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
