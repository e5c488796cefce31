// Test support for the file layer: a small archive writer, a temporary folder that is also
// the current folder, and a fresh file layer installed as the process's instance.
#pragma once

#include "framework/resources/PakInterface.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace PakTest {

struct Entry
{
    std::string name;
    std::string data;
    // The size the table claims; -1 means the real size.
    int64_t declaredSize = -1;
};

struct ArchiveOptions
{
    uint32_t magic = PAK_MAGIC;
    uint32_t version = PAK_VERSION;
    bool endMarker = true;
};

inline void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The descrambled archive image.
inline std::string PlainArchive(const std::vector<Entry>& entries, const ArchiveOptions& options = {})
{
    std::string out;
    PutU32(out, options.magic);
    PutU32(out, options.version);
    for (const Entry& e : entries) {
        out += '\0';
        out += static_cast<char>(e.name.size() & 0xFF);
        out += e.name;
        PutU32(out, static_cast<uint32_t>(e.declaredSize < 0 ? e.data.size() : e.declaredSize));
        PutU32(out, 0);
        PutU32(out, 0);
    }
    if (options.endMarker)
        out += static_cast<char>(PAK_FLAG_END);
    for (const Entry& e : entries)
        out += e.data;
    return out;
}

inline std::string Scramble(std::string bytes)
{
    for (char& c : bytes)
        c = static_cast<char>(static_cast<uint8_t>(c) ^ PAK_SCRAMBLE_KEY);
    return bytes;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteArchive(const std::filesystem::path& path, const std::vector<Entry>& entries,
                         const ArchiveOptions& options = {})
{
    WriteFile(path, Scramble(PlainArchive(entries, options)));
}

// A fresh temporary folder that is the current folder while it lives.
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pavo-pak-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        mPath = made != nullptr ? std::filesystem::path(made) : std::filesystem::path();
        mSaved = std::filesystem::current_path();
        std::filesystem::current_path(mPath);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::current_path(mSaved, ec);
        std::filesystem::remove_all(mPath, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
    std::filesystem::path mSaved;
};

// Installs a new, empty file layer as the process's instance; restores the old one after.
class ScopedPakInterface
{
public:
    ScopedPakInterface()
    {
        mSaved = gPakInterfaceP.exchange(nullptr);
        mPak = std::make_unique<PakInterface>();
    }
    ~ScopedPakInterface()
    {
        mPak.reset();
        gPakInterfaceP.store(mSaved);
    }
    ScopedPakInterface(const ScopedPakInterface&) = delete;
    ScopedPakInterface& operator=(const ScopedPakInterface&) = delete;

    PakInterface& operator*() { return *mPak; }
    PakInterface* operator->() { return mPak.get(); }

private:
    PakInterface* mSaved = nullptr;
    std::unique_ptr<PakInterface> mPak;
};

// No file layer at all while it lives.
class ScopedNoPakInterface
{
public:
    ScopedNoPakInterface() : mSaved(gPakInterfaceP.exchange(nullptr)) {}
    ~ScopedNoPakInterface() { gPakInterfaceP.store(mSaved); }
    ScopedNoPakInterface(const ScopedNoPakInterface&) = delete;
    ScopedNoPakInterface& operator=(const ScopedNoPakInterface&) = delete;

private:
    PakInterface* mSaved;
};

// Reads a whole open file through PakRead.
inline std::string ReadAll(PakFile* file)
{
    std::string out;
    char buf[7]; // an odd size, so reads end mid-entry
    size_t n;
    while ((n = PakRead(buf, 1, sizeof(buf), file)) > 0)
        out.append(buf, n);
    return out;
}

inline std::string OpenAndReadAll(const char* name)
{
    PakFile* file = PakOpen(name);
    if (file == nullptr)
        return "<null>";
    std::string out = ReadAll(file);
    PakClose(file);
    return out;
}

} // namespace PakTest
