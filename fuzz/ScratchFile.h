// The file a fuzz target hands its input through when the code under test reads files by name:
// one per process, made on first use and removed at exit.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace FuzzScratch {

inline std::string& Path()
{
    static std::string path;
    return path;
}

inline void Remove()
{
    if (!Path().empty())
        unlink(Path().c_str());
}

// Replaces the scratch file's contents with the bytes; false when that fails.
inline bool Write(const void* data, size_t size)
{
    std::string& path = Path();
    if (path.empty()) {
        std::string name = (std::filesystem::temp_directory_path() / "pavo-fuzz-XXXXXX").string();
        int fd = mkstemp(name.data());
        if (fd < 0)
            return false;
        close(fd);
        path = name;
        std::atexit(Remove);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && written;
}

} // namespace FuzzScratch
