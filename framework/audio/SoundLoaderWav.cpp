/*
 * Loads a RIFF/WAVE file into a sound manager slot by walking its chunks in file order until the
 * "data" chunk. A "fmt " chunk replaces the default format of mono, 22050 Hz and 16 bits. A "dep "
 * chunk requires a named file on disk to have a stored last-write time. An "xor " chunk sets the
 * one-byte key applied to the sample bytes. Chunks after "data" are never read, so format,
 * dependency and key count only when they come before it.
 */
#include <cstring>
#include <string>

#include "framework/audio/DSoundManager.h"
#include "framework/audio/SoundFileUtil.h"
#include "framework/audio/SoundLoaders.h"

namespace Pavo {

using namespace SoundFile;

namespace {

// Longer names keep their first 255 characters; DependencyHolds skips the rest so the chunk walk
// stays aligned.
constexpr size_t kMaxDependencyName = 255;

// A name read from a sound file is only looked up below the current folder.
bool IsPlainRelativeName(const std::string& name)
{
    // Rejects names rooted at a slash or backslash, and drive names such as "C:x".
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
        return false;
    size_t start = 0;
    // Visits each component between separators; for "a/../b" the second component, "..", rejects
    // the name, while "..x" passes.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (name.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0)
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

// The last-write time of a file on disk (not through the file layer), 0 when it cannot be read.
FILETIME DiskFileTime(const std::string& name)
{
    // A zero time is the answer for every failure: a rejected name, a failed open or a failed
    // query.
    FILETIME time{0, 0};
    if (!IsPlainRelativeName(name))
        return time;
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Tests for both INVALID_HANDLE_VALUE and null before the handle is used.
    if (file == INVALID_HANDLE_VALUE || !file)
        return time;
    if (!GetFileTime(file, nullptr, nullptr, &time))
        time = FILETIME{0, 0};
    CloseHandle(file);
    return time;
}

// "dep ": a 16-bit name length, the name, the 8-byte file time it must have.
bool DependencyHolds(PakFile* file)
{
    uint16_t length = 0;
    if (!ReadLE16(file, length))
        return false;
    // Zero-filled, so the name read below is always terminated.
    char name[kMaxDependencyName + 1] = {};
    size_t used = length < kMaxDependencyName ? length : kMaxDependencyName;
    if (PakRead(name, 1, used, file) != used)
        return false;
    // Skips the name bytes past the kept 255, so the two time words that follow are read from the
    // right place.
    if (length > used && PakSeek(file, static_cast<long>(length - used), SEEK_CUR) != 0)
        return false;
    uint32_t low = 0, high = 0;
    if (!ReadLE32(file, low) || !ReadLE32(file, high))
        return false;
    FILETIME actual = DiskFileTime(name);
    // The dependency holds only when both 32-bit halves match exactly.
    return actual.dwLowDateTime == low && actual.dwHighDateTime == high;
}

} // namespace

bool LoadWavSound(const char* fileName, DSoundManager* manager, int id)
{
    // The guard closes the file on every early return.
    FileGuard file(PakOpen(fileName));
    if (!file.Get())
        return false;
    char tag[4];
    uint32_t riffSize = 0;
    if (PakRead(tag, 1, 4, file.Get()) != 4 || std::memcmp(tag, "RIFF", 4) != 0 ||
        !ReadLE32(file.Get(), riffSize) || PakRead(tag, 1, 4, file.Get()) != 4 ||
        std::memcmp(tag, "WAVE", 4) != 0)
        return false;
    // The file size later bounds the data chunk's stated size.
    const long fileSize = FileSize(file.Get());
    if (fileSize < 0)
        return false;

    uint16_t channels = 1, bits = 16;
    uint32_t rate = 22050;
    // Stays 0 unless an "xor " chunk before "data" sets it.
    uint8_t key = 0;
    for (;;) {
        uint32_t size = 0;
        if (PakRead(tag, 1, 4, file.Get()) != 4 || !ReadLE32(file.Get(), size))
            return false; // the end of the file before "data"
        // The offset of the chunk body. Each handled chunk seeks from here by its stated size,
        // however much its handler read.
        const long start = PakTell(file.Get());
        if (start < 0)
            return false;
        if (std::memcmp(tag, "fmt ", 4) == 0) {
            uint16_t formatTag = 0, blockAlign = 0;
            uint32_t byteRate = 0;
            // A "fmt " chunk needs at least 16 bytes; any extension bytes are skipped by the seek
            // below.
            if (size < 16 || !ReadLE16(file.Get(), formatTag) || !ReadLE16(file.Get(), channels) ||
                !ReadLE32(file.Get(), rate) || !ReadLE32(file.Get(), byteRate) || !ReadLE16(file.Get(), blockAlign) ||
                !ReadLE16(file.Get(), bits))
                return false;
            if (formatTag != WAVE_FORMAT_PCM || channels == 0 || bits == 0)
                return false;
        } else if (std::memcmp(tag, "dep ", 4) == 0) {
            if (!DependencyHolds(file.Get()))
                return false;
        } else if (std::memcmp(tag, "xor ", 4) == 0) {
            if (PakRead(&key, 1, 1, file.Get()) != 1)
                return false;
        } else if (std::memcmp(tag, "data", 4) == 0) {
            // Compared in 64 bits so a size near 4 GB cannot wrap. For example, with fileSize
            // 1000, start 44 and size 2000, 2000 > 956 and the file is refused.
            if (size > static_cast<uint64_t>(fileSize - start))
                return false; // more data than the file holds
            IDirectSoundBuffer* buffer = manager->MakeSlotBuffer(id, PcmFormat(channels, rate, bits), size);
            if (!buffer)
                return false;
            void* data = nullptr;
            DWORD locked = 0;
            // Locks the whole buffer; `locked` receives its byte count.
            if (FAILED(buffer->Lock(0, 0, &data, &locked, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
                manager->DropSlotBuffer(id);
                return false;
            }
            size_t read = PakRead(data, 1, size, file.Get());
            // Closed before decoding, since nothing more is read from the file.
            file.Close();
            auto* bytes = static_cast<uint8_t*>(data);
            for (DWORD i = 0; i < locked; ++i)
                bytes[i] ^= key;
            // The buffer is unlocked even after a short read, then the slot's buffer is dropped so
            // no half-filled sound stays.
            if (FAILED(buffer->Unlock(data, locked, nullptr, 0)) || read != size) {
                manager->DropSlotBuffer(id);
                return false;
            }
            manager->SetSlotDataSize(id, static_cast<int32_t>(size));
            return true;
        }
        // Moves to the next chunk header at start + size, with no pad byte added.
        if (PakSeek(file.Get(), static_cast<long>(start + static_cast<long>(size)), SEEK_SET) != 0)
            return false;
    }
}

} // namespace Pavo
