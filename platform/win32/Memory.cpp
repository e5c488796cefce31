/*
 * Provides Win32 global-memory blocks on the C heap, and answers VirtualQuery and VirtualProtect
 * from /proc/self/maps and mprotect. Global blocks live in a map keyed by handle and guarded by
 * one mutex. A fixed block's handle is its data pointer, while a moveable block's handle is a
 * counter value that is only looked up. GlobalLock turns either kind into the data pointer and
 * counts locks. The virtual-memory functions re-read the maps file on every call and convert its
 * rwx flags to PAGE_* values.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/win32/WinError.h"
#include "platform/win32/WinFile.h"
#include "platform/win32/WinMemory.h"

namespace {

// size keeps the requested byte count, 0 included, even though GlobalAlloc allocates at least one
// byte.
struct Block
{
    void* data = nullptr;
    SIZE_T size = 0;
    int locks = 0;
};

std::mutex g_globalMutex;
std::map<HGLOBAL, Block> g_blocks;
// Moveable handles start here and step by 8. They are keys into g_blocks and are never
// dereferenced.
uintptr_t g_nextMoveable = 0x10000;

// One line of the maps file: the range [start, end) with its translated protection and memory
// type.
struct Region
{
    uintptr_t start, end;
    DWORD protect;
    DWORD type;
};

std::string ProgramPath()
{
    char buf[4096];
    // readlink does not add a terminator, so the string is built from the returned length. On
    // failure the path is empty, and ReadMaps then marks no region as image.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::vector<Region> ReadMaps()
{
    std::vector<Region> regions;
    std::FILE* f = std::fopen("/proc/self/maps", "r");
    if (!f)
        return regions;
    std::string program = ProgramPath();
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        unsigned long start = 0, end = 0, offset = 0, inode = 0;
        char perms[8] = {}, dev[32] = {};
        int consumed = 0;
        // Lines that yield fewer than six fields are skipped. %n is not counted in the result; it
        // records where the optional path begins.
        if (std::sscanf(line, "%lx-%lx %7s %lx %31s %lu %n", &start, &end, perms, &offset, dev, &inode,
                        &consumed) < 6)
            continue;
        if (start >= 0x800000000000ul)
            continue; // the kernel's vsyscall page lies outside the user address space
        std::string path = line + consumed;
        // Trailing newline and spaces are stripped so the path can equal the program path exactly.
        while (!path.empty() && (path.back() == '\n' || path.back() == ' '))
            path.pop_back();
        bool r = perms[0] == 'r', w = perms[1] == 'w', x = perms[2] == 'x';
        // Write access decides before read: rw- gives PAGE_READWRITE, r-x gives PAGE_EXECUTE_READ
        // and --- gives PAGE_NOACCESS. The private or shared flag in perms[3] is not read.
        DWORD protect = !r && !w && !x ? PAGE_NOACCESS
                        : x            ? (w   ? PAGE_EXECUTE_READWRITE
                                          : r ? PAGE_EXECUTE_READ
                                              : PAGE_EXECUTE)
                        : w            ? PAGE_READWRITE
                                       : PAGE_READONLY;
        // The program file's own mappings count as image, other file-backed mappings (non-zero
        // inode) as mapped, and anonymous ones as private.
        DWORD type = MEM_PRIVATE;
        if (!program.empty() && path == program)
            type = MEM_IMAGE;
        else if (inode != 0)
            type = MEM_MAPPED;
        regions.push_back(Region{start, end, protect, type});
    }
    std::fclose(f);
    return regions;
}

int PosixProtection(DWORD protect)
{
    // Only the low byte carries the access kind, so higher modifier bits are dropped. Write-copy
    // is treated as read-write, and unknown values give -1, which VirtualProtect rejects.
    switch (protect & 0xFF) {
    case PAGE_NOACCESS:
        return PROT_NONE;
    case PAGE_READONLY:
        return PROT_READ;
    case PAGE_READWRITE:
    case PAGE_WRITECOPY:
        return PROT_READ | PROT_WRITE;
    case PAGE_EXECUTE:
        return PROT_EXEC;
    case PAGE_EXECUTE_READ:
        return PROT_READ | PROT_EXEC;
    case PAGE_EXECUTE_READWRITE:
    case 0x80: // PAGE_EXECUTE_WRITECOPY
        return PROT_READ | PROT_WRITE | PROT_EXEC;
    default:
        return -1;
    }
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    // A zero-byte request still allocates one byte, so the handle is a distinct non-null pointer.
    void* data = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_globalMutex);
    HGLOBAL handle = data;
    if (flags & GMEM_MOVEABLE) {
        handle = reinterpret_cast<HGLOBAL>(g_nextMoveable);
        g_nextMoveable += 8;
    }
    g_blocks[handle] = Block{data, bytes, 0};
    return handle;
}

LPVOID GlobalLock(HGLOBAL block)
{
    std::lock_guard<std::mutex> lock(g_globalMutex);
    auto it = g_blocks.find(block);
    if (it == g_blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Locking only counts; the data pointer never moves, moveable block or not.
    ++it->second.locks;
    return it->second.data;
}

BOOL GlobalUnlock(HGLOBAL block)
{
    std::lock_guard<std::mutex> lock(g_globalMutex);
    auto it = g_blocks.find(block);
    if (it == g_blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (it->second.locks > 0)
        --it->second.locks;
    // As documented: FALSE with NO_ERROR once the block is no longer locked.
    SetLastError(ERROR_SUCCESS);
    return it->second.locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL block)
{
    std::lock_guard<std::mutex> lock(g_globalMutex);
    auto it = g_blocks.find(block);
    if (it == g_blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return it->second.size;
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    std::lock_guard<std::mutex> lock(g_globalMutex);
    auto it = g_blocks.find(block);
    if (it == g_blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        // Failure returns the handle passed in, and success returns null.
        return block;
    }
    std::free(it->second.data);
    g_blocks.erase(it);
    return nullptr;
}

SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION info, SIZE_T length)
{
    if (!info || length < sizeof(MEMORY_BASIC_INFORMATION)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    uintptr_t a = reinterpret_cast<uintptr_t>(address);
    long pageSize = ::sysconf(_SC_PAGESIZE);
    uintptr_t page = pageSize > 0 ? static_cast<uintptr_t>(pageSize) : 4096;
    // The address is rounded down to its page, so BaseAddress is page-aligned: 0x1234 with
    // 4096-byte pages gives 0x1000.
    a &= ~(page - 1);
    std::vector<Region> regions = ReadMaps();
    // The maps file lists regions in ascending order, so the first region that ends above the
    // address answers. An address below a region's start lies in a free gap that reaches up to
    // that region.
    for (const Region& r : regions) {
        if (a < r.start) {
            // A gap before this mapping.
            *info = MEMORY_BASIC_INFORMATION{
                reinterpret_cast<PVOID>(a), nullptr, 0, r.start - a, MEM_FREE, PAGE_NOACCESS, 0};
            return sizeof *info;
        }
        // Every mapped region is reported as committed. Its current protection is also reported as
        // AllocationProtect, and its own start as AllocationBase. RegionSize counts from the
        // queried page to the end of the region.
        if (a < r.end) {
            *info = MEMORY_BASIC_INFORMATION{reinterpret_cast<PVOID>(a),
                                             reinterpret_cast<PVOID>(r.start),
                                             r.protect,
                                             r.end - a,
                                             MEM_COMMIT,
                                             r.protect,
                                             r.type};
            return sizeof *info;
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER); // past the last mapping: the walk ends here
    return 0;
}

BOOL VirtualProtect(LPVOID address, SIZE_T size, DWORD newProtect, PDWORD oldProtect)
{
    int prot = PosixProtection(newProtect);
    if (!oldProtect || prot < 0 || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    long pageSize = ::sysconf(_SC_PAGESIZE);
    uintptr_t page = pageSize > 0 ? static_cast<uintptr_t>(pageSize) : 4096;
    uintptr_t start = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
    // The range is widened to whole pages: address 0x1010 with size 0x20 and 4096-byte pages gives
    // start 0x1000 and end 0x2000.
    uintptr_t end = (reinterpret_cast<uintptr_t>(address) + size + page - 1) & ~(page - 1);
    DWORD old = PAGE_NOACCESS;
    // The old protection is taken from the region holding the first page, or stays PAGE_NOACCESS
    // when no region holds it.
    for (const Region& r : ReadMaps()) {
        if (start >= r.start && start < r.end) {
            old = r.protect;
            break;
        }
    }
    // The new protection covers the whole rounded range, and oldProtect is written only when
    // mprotect succeeds.
    if (::mprotect(reinterpret_cast<void*>(start), end - start, prot) != 0) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    *oldProtect = old;
    return TRUE;
}
