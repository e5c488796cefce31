/*
 * Builds the scrambled archive that the file layer mounts. CollectPakFiles walks a folder tree
 * into records. WritePakArchive checks those records, then writes through ScrambledWriter, which
 * XORs every byte: magic, version, a table of records, an end flag, and then each file's bytes in
 * table order. Output goes to a temporary file named for this process. That file replaces the
 * target only after every byte is written and the file closed; otherwise it is deleted. A test
 * hook runs after the checks and before the temporary file is created.
 */
#include "framework/resources/PakBuilder.h"

#include "framework/log/ProcessLog.h"
#include "framework/resources/PakInterface.h"
#include "platform/win32/Win32.h"

#include <cstdio>
#include <set>

namespace Pavo {

namespace {

// Null unless a test sets it. WritePakArchive calls it once per build, after the size and name
// checks have passed.
PakBuildHook gBuildHook = nullptr;

// The reader refuses archives of 2 GiB or more.
constexpr uint64_t kMaxArchiveBytes = 0x7FFFFFFFu;
// The table stores a name's length in one byte, so 255 bytes is the longest name it can hold.
constexpr size_t kMaxNameBytes = 255;
// PackFile's read buffer of 1 MiB, allocated once per build and reused for every file.
constexpr size_t kCopyChunk = 1 << 20;

// Only ASCII letters change, so bytes above 127 keep their case; the reader's AsciiUpper
// upper-cases the same way.
std::string UpperCasedAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Writes bytes XORed with the archive key.
class ScrambledWriter
{
public:
    explicit ScrambledWriter(FILE* file) : mFile(file) {}

    void Write(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        // After the first short write every later Write does nothing, so a single failure keeps
        // Ok() false until the caller checks it after fclose.
        while (size > 0 && mOk) {
            // Scrambles through a fixed 4 KiB buffer, so the caller's data is never changed and
            // nothing is allocated.
            size_t n = std::min(size, sizeof mBuffer);
            for (size_t i = 0; i < n; ++i)
                mBuffer[i] = static_cast<uint8_t>(bytes[i] ^ PAK_SCRAMBLE_KEY);
            if (fwrite(mBuffer, 1, n, mFile) != n)
                mOk = false;
            bytes += n;
            size -= n;
        }
    }
    void WriteU32(uint32_t value)
    {
        // Little-endian whatever the host, so the archive layout does not depend on the machine
        // that built it.
        uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        Write(bytes, 4);
    }
    bool Ok() const { return mOk; }

private:
    FILE* mFile;
    bool mOk = true;
    uint8_t mBuffer[4096];
};

// Copies exactly record.mSize bytes of the file; false when it opens, ends or grows otherwise.
bool PackFile(ScrambledWriter& out, const PakBuildRecord& record, std::vector<uint8_t>& buffer)
{
    FILE* in = nullptr;
    if (fopen_s(&in, record.mPath.c_str(), "rb") != 0 || in == nullptr) {
        PLOG_ERROR("Pak builder: cannot open %s", record.mPath.c_str());
        return false;
    }
    // Counts down from the listed size, so a file that changed since listing is caught either here
    // (too short) or by the extra-byte probe below (too long).
    uint64_t left = record.mSize;
    bool ok = true;
    while (left > 0 && ok) {
        // Each pass reads at most one buffer; for example, 2.5 MiB goes in passes of 1, 1 and 0.5
        // MiB.
        size_t n = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
        if (fread(buffer.data(), 1, n, in) != n) {
            PLOG_ERROR("Pak builder: %s is shorter than listed (%u bytes)", record.mPath.c_str(), record.mSize);
            ok = false;
            break;
        }
        out.Write(buffer.data(), n);
        left -= n;
    }
    // One more byte past the listed size means the file grew after listing, and the packed copy
    // would not be the whole file.
    if (ok && fgetc(in) != EOF) {
        PLOG_ERROR("Pak builder: %s is longer than listed (%u bytes)", record.mPath.c_str(), record.mSize);
        ok = false;
    }
    fclose(in);
    return ok;
}

} // namespace

void SetPakBuildHookForTest(PakBuildHook hook)
{
    gBuildHook = hook;
}

bool CollectPakFiles(std::vector<PakBuildRecord>& list, const std::string& folder)
{
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*.*").c_str(), &entry);
    // A folder that cannot be listed adds no records and still counts as success.
    if (find == INVALID_HANDLE_VALUE)
        return true;
    bool ok = true;
    // A continue inside this do-while jumps to the loop condition, so FindNextFileA still advances
    // past each skipped entry.
    do {
        std::string name = entry.cFileName;
        if (name == "." || name == "..")
            continue;
        std::string path = folder + "\\" + name;
        // Reparse points are tested before the folder test, so a linked folder is never descended
        // into.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            PLOG_INFO("Pak builder: link %s skipped", path.c_str());
            continue;
        }
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            ok = CollectPakFiles(list, path);
            continue;
        }
        // The ANSI conversion puts '?' for what the code page lacks; no stored name holds one.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) {
            // A FIFO or device would block the build or never end.
            PLOG_ERROR("Pak builder: %s is not a regular file", path.c_str());
            ok = false;
        } else if (name.find('?') != std::string::npos) {
            PLOG_ERROR("Pak builder: the name of %s does not fit the ANSI code page", path.c_str());
            ok = false;
        } else if (path.size() > kMaxNameBytes) {
            PLOG_ERROR("Pak builder: the name %s is longer than 255 bytes", path.c_str());
            ok = false;
        } else if (entry.nFileSizeHigh != 0) {
            PLOG_ERROR("Pak builder: %s is too large for an archive", path.c_str());
            ok = false;
        } else {
            list.push_back(PakBuildRecord{UpperCasedAscii(path), path, entry.nFileSizeLow, 0});
        }
    } while (ok && FindNextFileA(find, &entry));
    FindClose(find);
    return ok;
}

bool BuildPakArchive(const std::string& folder, const std::string& archivePath)
{
    // Without the folder there is nothing to pack: an empty archive would replace the one a
    // player has.
    DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        PLOG_ERROR("Pak builder: there is no folder %s", folder.c_str());
        return false;
    }
    std::vector<PakBuildRecord> list;
    if (!CollectPakFiles(list, folder))
        return false;
    return WritePakArchive(list, archivePath);
}

bool WritePakArchive(const std::vector<PakBuildRecord>& list, const std::string& archivePath)
{
    // Magic and version take 8 bytes and the end flag 1. Each record adds a flag byte, a length
    // byte, the name, 4 bytes of size, 8 of file time, and its data. For example, one 100-byte
    // file named DATA\A.TXT (10 bytes) totals 9 + 1 + 1 + 10 + 4 + 8 + 100 = 133.
    uint64_t total = 8 + 1;
    std::set<std::string> names;
    for (const PakBuildRecord& record : list) {
        total += 1 + 1 + record.mName.size() + 4 + 8 + record.mSize;
        // The reader keys entries by name, so of two equal names only one would be reachable.
        if (!names.insert(record.mName).second) {
            PLOG_ERROR("Pak builder: two files are named %s", record.mName.c_str());
            return false;
        }
    }
    if (total > kMaxArchiveBytes) {
        PLOG_ERROR("Pak builder: %s would hold %llu bytes, more than an archive can", archivePath.c_str(),
                   static_cast<unsigned long long>(total));
        return false;
    }
    if (gBuildHook)
        gBuildHook(list);

    // The process id keeps two concurrent builders from sharing a temporary file. Writing beside
    // the target keeps the final rename on one volume.
    const std::string temp = archivePath + ".tmp" + std::to_string(GetCurrentProcessId());
    FILE* file = nullptr;
    if (fopen_s(&file, temp.c_str(), "wb") != 0 || file == nullptr) {
        PLOG_ERROR("Pak builder: cannot create %s", temp.c_str());
        return false;
    }
    ScrambledWriter out(file);
    out.WriteU32(PAK_MAGIC);
    out.WriteU32(PAK_VERSION);
    for (const PakBuildRecord& record : list) {
        // Every record's flag byte is 0; the reader ends its table at a flag with PAK_FLAG_END
        // set.
        const uint8_t head[2] = {0, static_cast<uint8_t>(record.mName.size())};
        out.Write(head, 2);
        out.Write(record.mName.data(), record.mName.size());
        out.WriteU32(record.mSize);
        out.WriteU32(static_cast<uint32_t>(record.mFileTime));
        out.WriteU32(static_cast<uint32_t>(record.mFileTime >> 32));
    }
    // The files' data follows straight after this flag in table order, which is how the reader
    // derives each start offset.
    const uint8_t end = PAK_FLAG_END;
    out.Write(&end, 1);

    bool ok = true;
    std::vector<uint8_t> buffer(kCopyChunk);
    for (const PakBuildRecord& record : list) {
        if (!PackFile(out, record, buffer)) {
            ok = false;
            break;
        }
    }
    // Buffered bytes can fail only at close, so fclose is checked too. The log line is skipped
    // when PackFile already logged the cause.
    if (fclose(file) != 0 || !out.Ok()) {
        if (ok)
            PLOG_ERROR("Pak builder: writing %s failed", temp.c_str());
        ok = false;
    }
    // WRITE_THROUGH makes the call return only once the move is on disk; REPLACE_EXISTING puts the
    // new archive over the old one.
    if (ok && !MoveFileExA(temp.c_str(), archivePath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        PLOG_ERROR("Pak builder: cannot replace %s", archivePath.c_str());
        ok = false;
    }
    // Any failure removes the partial temporary file and leaves the previous archive untouched.
    if (!ok)
        DeleteFileA(temp.c_str());
    return ok;
}

bool CreateGameDat(PavoAppBase*)
{
    // Both names are relative, so they resolve against the process's current folder.
    return BuildPakArchive("Data", "game.dat");
}

} // namespace Pavo
