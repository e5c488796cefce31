/*
 * Serves game files from mounted archives, falling back to the C runtime and the Win32 find
 * functions for anything the archives lack. A static PakInterface registers itself in
 * gPakInterfaceP during static initialisation. The Pak* free functions dispatch through that
 * pointer, or go straight to the runtime when it is null. MountArchive maps an archive read-only
 * and registers each table entry in mPakRecordMap under its upper-cased name; a later entry of the
 * same name replaces an earlier one. A PakFile is either an archive entry (mRecord plus a position
 * mPos into its window of the view, descrambled as read) or a runtime FILE* in mFP, and every
 * operation branches on which.
 */
#include "framework/resources/PakInterface.h"

#include "platform/win32/Win32.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Null before the static instance is built and after it is destroyed. It is read with acquire, so
// a thread that sees the pointer also sees the constructed object.
std::atomic<PakInterface*> gPakInterfaceP{nullptr};

namespace {

// The process's one instance, built during static initialisation.
PakInterface gPakInterface;

char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::string UpperCased(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = AsciiUpper(c);
    return out;
}

// Only "r", "rb" and "rt" (in any letter case) reach the archives; "r+" and every write mode open
// on disk.
bool IsReadMode(const char* mode)
{
    if (mode == nullptr)
        return false;
    std::string m;
    for (const char* p = mode; *p != 0; ++p)
        m += AsciiLower(*p);
    return m == "r" || m == "rb" || m == "rt";
}

// Copies n bytes out of the view, descrambled; a plain loop the compiler vectorises.
void Descramble(uint8_t* dst, const uint8_t* src, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = static_cast<uint8_t>(src[i] ^ PAK_SCRAMBLE_KEY);
}

// Start of the entry's data in the mapped view. Once MountArchive has finished, mStartPos is
// already an offset into the view.
const uint8_t* EntryBytes(const PakFile* file)
{
    return file->mRecord->mCollection->mDataPtr + file->mRecord->mStartPos;
}

// Fills a find result with the leaf name after the last backslash, cut to fit cFileName, along
// with the entry's size and its file time in all three time fields.
void FillFindDataFromRecord(const PakRecord& record, const std::string& key, size_t restLength,
                            WIN32_FIND_DATAA* data)
{
    std::memset(data, 0, sizeof(*data));
    const std::string& name = record.mFileName;
    size_t slash = name.find_last_of('\\');
    std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    size_t n = std::min(leaf.size(), sizeof(data->cFileName) - 1);
    std::memcpy(data->cFileName, leaf.data(), n);
    data->cFileName[n] = 0;
    // The entry is marked as a folder only when a backslash falls within the key's last restLength
    // characters. For example, rest ".PNG" on DATA\A.PNG checks only ".PNG" and finds none.
    size_t from = key.size() > restLength ? key.size() - restLength : 0;
    if (key.find('\\', from) != std::string::npos)
        data->dwFileAttributes |= FILE_ATTRIBUTE_DIRECTORY;
    data->nFileSizeLow = static_cast<DWORD>(record.mSize);
    data->nFileSizeHigh = 0;
    data->ftCreationTime = record.mFileTime;
    data->ftLastAccessTime = record.mFileTime;
    data->ftLastWriteTime = record.mFileTime;
}

// The current folder with a trailing separator, empty when it cannot be taken.
std::string CurrentFolderPrefix()
{
    char buffer[4096];
    DWORD n = GetCurrentDirectoryA(sizeof(buffer), buffer);
    // A folder longer than the buffer gives an empty prefix; StartsWithFolder then fails, so no
    // absolute name is shortened.
    if (n == 0 || n >= sizeof(buffer))
        return {};
    std::string folder(buffer, n);
    if (folder.empty() || !IsSeparator(folder.back()))
        folder += '\\';
    return folder;
}

// Case-insensitive prefix test in which '/' and '\' are the same character.
bool StartsWithFolder(std::string_view name, std::string_view folder)
{
    if (folder.empty() || name.size() < folder.size())
        return false;
    for (size_t i = 0; i < folder.size(); ++i) {
        char a = name[i];
        char b = folder[i];
        // Separators match each other, so "c:/game/x" starts with "C:\GAME\".
        if (IsSeparator(a) && IsSeparator(b))
            continue;
        if (AsciiUpper(a) != AsciiUpper(b))
            return false;
    }
    return true;
}

} // namespace

PakInterface* FindPakInterface()
{
    return gPakInterfaceP.load(std::memory_order_acquire);
}

PakInterface::PakInterface()
{
    PakInterface* expected = nullptr;
    // Leaves the pointer alone when another instance registered first, so the first instance built
    // is the one used.
    gPakInterfaceP.compare_exchange_strong(expected, this, std::memory_order_acq_rel);
}

PakInterface::~PakInterface()
{
    // Whatever runs after us at process exit falls back to the runtime library.
    PakInterface* self = this;
    // Clears the global only if it still names this instance.
    gPakInterfaceP.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    // Views stay mapped: the operating system releases them at exit.
    mPakRecordMap.clear();
    mCommonFileMap.clear();
    mPakCollectionList.clear();
}

// With the current folder C:\Game\, the name "c:/game/data/a.txt" first loses "c:/game/" and ends
// as DATA\A.TXT; an absolute name outside that folder keeps its full path.
std::string NormalizePakName(std::string_view name)
{
    // Absolute names inside the current folder lose that folder.  Besides drive-letter
    // names, names that begin with a separator are absolute here.
    if ((name.size() >= 2 && name[1] == ':') || (!name.empty() && IsSeparator(name[0]))) {
        std::string folder = CurrentFolderPrefix();
        if (StartsWithFolder(name, folder)) {
            name.remove_prefix(folder.size());
        } else if (name.size() >= 2 && name[1] == ':' && !folder.empty() && folder[1] != ':' &&
                   StartsWithFolder(name.substr(2), folder)) {
            // The host folder has no drive; "X:" stands for its root.
            name.remove_prefix(2 + folder.size());
        }
    }

    std::string out;
    out.reserve(name.size());
    size_t i = 0;
    while (i < name.size()) {
        char c = name[i];
        if (IsSeparator(c)) {
            out += '\\';
            while (i < name.size() && IsSeparator(name[i]))
                ++i;
            // Only a ".." right after a separator is collapsed; a leading ".." is copied as it
            // stands.
            while (i + 1 < name.size() && name[i] == '.' && name[i + 1] == '.') {
                // Drop the folder written last together with its backslash, never going
                // before the start of the output.
                if (!out.empty() && out.back() == '\\')
                    out.pop_back();
                size_t cut = out.find_last_of('\\');
                // With no earlier backslash the output empties, so ".." never climbs above the
                // start of the name.
                out.resize(cut == std::string::npos ? 0 : cut + 1);
                i += 2;
                while (i < name.size() && IsSeparator(name[i]))
                    ++i;
            }
            continue;
        }
        out += AsciiUpper(c);
        ++i;
    }
    return out;
}

std::string FindCommonFile(std::string_view name)
{
    PakInterface* pak = FindPakInterface();
    if (pak == nullptr)
        return {};
    // Empty when there is no layer or the normalized name has no entry in mCommonFileMap.
    auto it = pak->mCommonFileMap.find(NormalizePakName(name));
    return it == pak->mCommonFileMap.end() ? std::string() : it->second;
}

bool PakInterface::MountArchive(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE || file == nullptr)
        return false;
    DWORD size = GetFileSize(file, nullptr);
    // Record offsets are signed 32-bit; an empty file cannot be mapped.
    if (size == 0 || size == INVALID_FILE_SIZE || size > 0x7FFFFFFFu) {
        CloseHandle(file);
        return false;
    }
    // Mapping and view cover the whole file. Both handles are kept in the collection with the
    // view, and nothing here unmaps it.
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, size, nullptr);
    if (mapping == nullptr) {
        CloseHandle(file);
        return false;
    }
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size);
    if (view == nullptr) {
        CloseHandle(mapping);
        CloseHandle(file);
        return false;
    }

    // Records point at this collection, so they rely on mPakCollectionList keeping its elements in
    // place as more archives are added.
    PakCollection& collection = mPakCollectionList.emplace_back();
    collection.mFileHandle = file;
    collection.mMappingHandle = mapping;
    collection.mDataPtr = static_cast<const uint8_t*>(view);
    collection.mSize = size;

    // The archive itself becomes an entry spanning the whole view, keyed by its path upper-cased
    // but not otherwise normalized.
    PakRecord& own = mPakRecordMap[UpperCased(path)];
    own.mCollection = &collection;
    own.mFileName = path;
    own.mFileTime = FILETIME{};
    own.mStartPos = 0;
    own.mSize = size;

    // The table is read through a copy of the archive's own record: a table entry with the
    // archive's own name must not move the window being read, and the archive mounts
    // whatever form its path takes.
    PakRecord tableRecord = own;
    PakFile table;
    table.mRecord = &tableRecord;

    uint32_t magic = 0;
    uint32_t version = 0;
    // Reads descramble, so magic and version are compared after the XOR; a mismatch fails the
    // mount.
    if (ReadBytes(&magic, sizeof(magic), 1, &table) != 1 || magic != PAK_MAGIC)
        return false;
    if (ReadBytes(&version, sizeof(version), 1, &table) != 1 || version != PAK_VERSION)
        return false;

    std::vector<PakRecord*> registered;
    // Entry data follows the table in table order. Each start is therefore the running sum of the
    // sizes before it, counted from the end of the table.
    int64_t offset = 0;
    for (;;) {
        uint8_t flags = 0;
        // A read that runs off the file ends the table just as an end flag would.
        if (ReadBytes(&flags, 1, 1, &table) != 1 || (flags & PAK_FLAG_END) != 0)
            break;
        uint8_t nameLength = 0;
        char name[256];
        uint32_t entrySize = 0;
        FILETIME fileTime{};
        // A record cut short by the end of the file is not registered.
        if (ReadBytes(&nameLength, 1, 1, &table) != 1 ||
            ReadBytes(name, 1, nameLength, &table) != nameLength ||
            ReadBytes(&entrySize, sizeof(entrySize), 1, &table) != 1 ||
            ReadBytes(&fileTime.dwLowDateTime, sizeof(DWORD), 1, &table) != 1 ||
            ReadBytes(&fileTime.dwHighDateTime, sizeof(DWORD), 1, &table) != 1)
            break;
        name[nameLength] = 0;
        std::string stored(name, nameLength);
        // operator[] reuses a record already keyed by this name, whether from this archive or an
        // earlier one, so the last definition wins.
        PakRecord& record = mPakRecordMap[UpperCased(stored)];
        record.mCollection = &collection;
        record.mFileName = std::move(stored);
        record.mFileTime = fileTime;
        record.mStartPos = offset;
        record.mSize = entrySize;
        registered.push_back(&record);
        offset += entrySize;
    }

    // Starts become offsets into the view; windows that the table places past the end of
    // the file are cut back to the file, so no read can leave the view.
    const int64_t tableLength = TellPosition(&table);
    // A name repeated in the table yields the same record pointer twice. Dropping the duplicates
    // keeps tableLength from being added to that record's start twice.
    std::sort(registered.begin(), registered.end());
    registered.erase(std::unique(registered.begin(), registered.end()), registered.end());
    for (PakRecord* record : registered) {
        // For example, take a 40-byte table, entries A of 100 and B of 50 bytes, and a 170-byte
        // file. A gets start 40 and size 100; B gets start 140 and its size cut from 50 to 30.
        int64_t start = std::min<int64_t>(record->mStartPos + tableLength, collection.mSize);
        record->mStartPos = start;
        record->mSize = std::min<int64_t>(record->mSize, collection.mSize - start);
    }
    return true;
}

PakFile* PakInterface::OpenEntryStub(void*, void*)
{
    // Returns null whatever it is given.
    return nullptr;
}

PakFile* PakInterface::OpenEntry(const char* name, const char* mode)
{
    if (name == nullptr || mode == nullptr)
        return nullptr;
    // Write and update modes skip the archives. A read-mode name missing from them falls through
    // to the disk under its original spelling.
    if (IsReadMode(mode)) {
        auto it = mPakRecordMap.find(NormalizePakName(name));
        if (it != mPakRecordMap.end()) {
            PakFile* file = new PakFile;
            file->mRecord = &it->second;
            return file;
        }
    }
    FILE* fp = nullptr;
    // The heap PakFile returned here or above is freed by CloseEntry, or by PakClose when the
    // layer is absent.
    if (fopen_s(&fp, name, mode) != 0 || fp == nullptr)
        return nullptr;
    PakFile* file = new PakFile;
    file->mFP = fp;
    return file;
}

int PakInterface::CloseEntry(PakFile* file)
{
    if (file == nullptr)
        return 0;
    // Archive entries own no FILE*, so only a disk file is closed. The result is 0 either way.
    if (file->mRecord == nullptr && file->mFP != nullptr)
        fclose(file->mFP);
    delete file;
    return 0;
}

int PakInterface::SeekTo(PakFile* file, long offset, int origin)
{
    if (file->mRecord == nullptr)
        return fseek(file->mFP, offset, origin);
    const int64_t size = file->mRecord->mSize;
    int64_t pos = file->mPos;
    // Positions are clamped to the entry below; bounding the offset first keeps the sums
    // from overflowing for offsets near the ends of the range.
    constexpr int64_t kFar = int64_t(1) << 40;
    offset = static_cast<long>(std::clamp<int64_t>(offset, -kFar, kFar));
    switch (origin) {
    case SEEK_SET:
        pos = offset;
        break;
    case SEEK_CUR:
        pos += offset;
        break;
    case SEEK_END:
        pos = size + offset;
        break;
    default:
        break;
    }
    file->mPos = std::clamp<int64_t>(pos, 0, size);
    return 0;
}

long PakInterface::TellPosition(PakFile* file)
{
    if (file->mRecord == nullptr)
        return ftell(file->mFP);
    return static_cast<long>(file->mPos);
}

size_t PakInterface::ReadBytes(void* buffer, size_t elementSize, size_t count, PakFile* file)
{
    if (file->mRecord == nullptr)
        return fread(buffer, elementSize, count, file->mFP);
    if (elementSize == 0 || count == 0)
        return 0;
    // SeekTo and the reads keep mPos within [0, mSize], so left is never negative.
    const uint64_t left = static_cast<uint64_t>(file->mRecord->mSize - file->mPos);
    // Asking for more than is left reads what is left (without forming a product that
    // might overflow).
    const uint64_t n = count > left / elementSize ? left : static_cast<uint64_t>(elementSize) * count;
    if (n > 0) {
        Descramble(static_cast<uint8_t*>(buffer), EntryBytes(file) + file->mPos, n);
        file->mPos += static_cast<int64_t>(n);
    }
    return static_cast<size_t>(n / elementSize);
}

int PakInterface::ReadChar(PakFile* file)
{
    if (file->mRecord == nullptr)
        return fgetc(file->mFP);
    const uint8_t* bytes = EntryBytes(file);
    while (file->mPos < file->mRecord->mSize) {
        // Carriage returns are skipped whatever the open mode, so "\r\n" reads as a lone '\n'. At
        // the end the result is -1.
        uint8_t c = static_cast<uint8_t>(bytes[file->mPos++] ^ PAK_SCRAMBLE_KEY);
        if (c != '\r')
            return c;
    }
    return -1;
}

int PakInterface::UnreadChar(int ch, PakFile* file)
{
    if (file->mRecord == nullptr)
        return ungetc(ch, file->mFP);
    // Steps the position back one byte instead of storing ch, so the next read yields the entry's
    // own byte; at position 0 nothing moves, and ch is returned either way.
    if (file->mPos > 0)
        --file->mPos;
    return ch;
}

char* PakInterface::ReadLineStub(char* buffer, int, PakFile*)
{
    // Returns the buffer untouched and reads nothing.
    return buffer;
}

char* PakInterface::ReadLine(char* buffer, int length, PakFile* file)
{
    if (file->mRecord == nullptr)
        return fgets(buffer, length, file->mFP);
    if (length <= 0)
        return nullptr;
    const uint8_t* bytes = EntryBytes(file);
    int stored = 0;
    // As fgets: at most length - 1 characters, stopping after a '\n', which is kept. Carriage
    // returns are dropped and do not count toward the limit.
    while (stored < length - 1 && file->mPos < file->mRecord->mSize) {
        char c = static_cast<char>(bytes[file->mPos++] ^ PAK_SCRAMBLE_KEY);
        if (c == '\r')
            continue;
        buffer[stored++] = c;
        if (c == '\n')
            break;
    }
    // The end reached with nothing stored (skipped carriage returns store nothing): no line,
    // and the buffer is left as it was.
    if (stored == 0 && file->mPos >= file->mRecord->mSize)
        return nullptr;
    buffer[stored] = 0;
    return buffer;
}

int PakInterface::AtEnd(PakFile* file)
{
    if (file->mRecord == nullptr)
        return feof(file->mFP);
    // Unlike feof, this is true as soon as the position reaches the size, before any read has
    // failed.
    return file->mPos >= file->mRecord->mSize ? 1 : 0;
}

bool PakInterface::FindNextArchiveName(PakFindData* find, WIN32_FIND_DATAA* data)
{
    // Only patterns with a '*' search the archives. The text before the first star must begin the
    // key and, unless the text after it is empty or ".*", must also end it. Keys in deeper folders
    // under the prefix match too.
    const std::string& pattern = find->mFindCriteria;
    const size_t star = pattern.find('*');
    if (star == std::string::npos)
        return false;
    const std::string_view prefix(pattern.data(), star);
    const std::string_view rest(pattern.data() + star + 1, pattern.size() - star - 1);
    const bool anyEnding = rest.empty() || rest == ".*";

    // Walks keys in map order, resuming just after the key returned last, so repeated calls yield
    // each match once.
    auto it = find->mHasLastFind ? mPakRecordMap.upper_bound(find->mLastFind) : mPakRecordMap.begin();
    for (; it != mPakRecordMap.end(); ++it) {
        const std::string& key = it->first;
        if (key.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (!anyEnding &&
            (key.size() < rest.size() || key.compare(key.size() - rest.size(), rest.size(), rest) != 0))
            continue;
        FillFindDataFromRecord(it->second, key, rest.size(), data);
        find->mLastFind = key;
        find->mHasLastFind = true;
        return true;
    }
    return false;
}

HANDLE PakInterface::FindFirstEntry(const char* pattern, WIN32_FIND_DATAA* data)
{
    PakFindData* find = new PakFindData;
    // The pattern is normalized like a file name, and that normalized form is also what the disk
    // search below receives.
    find->mFindCriteria = NormalizePakName(pattern != nullptr ? pattern : "");
    // Archive matches come first, and the disk is searched only when there are none. The returned
    // HANDLE is the PakFindData itself, to be closed through EndEntrySearch.
    if (FindNextArchiveName(find, data))
        return static_cast<HANDLE>(find);
    find->mWHandle = FindFirstFileA(find->mFindCriteria.c_str(), data);
    if (find->mWHandle == INVALID_HANDLE_VALUE) {
        delete find;
        return INVALID_HANDLE_VALUE;
    }
    return static_cast<HANDLE>(find);
}

BOOL PakInterface::FindNextEntry(HANDLE search, WIN32_FIND_DATAA* data)
{
    if (search == nullptr || search == INVALID_HANDLE_VALUE)
        return FALSE;
    PakFindData* find = static_cast<PakFindData*>(search);
    // Once a disk search is running, every later call continues it. When the archive matches run
    // out, the disk search starts, so its first result follows the last archive match.
    if (find->mWHandle != INVALID_HANDLE_VALUE)
        return FindNextFileA(find->mWHandle, data);
    if (FindNextArchiveName(find, data))
        return TRUE;
    find->mWHandle = FindFirstFileA(find->mFindCriteria.c_str(), data);
    return find->mWHandle != INVALID_HANDLE_VALUE ? TRUE : FALSE;
}

BOOL PakInterface::EndEntrySearch(HANDLE search)
{
    if (search == nullptr || search == INVALID_HANDLE_VALUE)
        return TRUE;
    PakFindData* find = static_cast<PakFindData*>(search);
    if (find->mWHandle != INVALID_HANDLE_VALUE)
        FindClose(find->mWHandle);
    delete find;
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Free functions: the layer when it exists, the runtime library otherwise.

namespace {

PakFile* OpenWithoutLayer(const char* name, const char* mode)
{
    FILE* fp = nullptr;
    if (name == nullptr || fopen_s(&fp, name, mode) != 0 || fp == nullptr)
        return nullptr;
    PakFile* file = new PakFile;
    file->mFP = fp;
    return file;
}

PakFile* OpenThroughLayer(const char* name, const char* mode, bool redirect)
{
    PakInterface* pak = FindPakInterface();
    if (pak == nullptr)
        return OpenWithoutLayer(name, mode);
    PakFile* file = pak->OpenEntry(name, mode);
    // The mCommonFileMap redirect is tried only when the direct open failed and redirect is set.
    if (file != nullptr || !redirect || name == nullptr)
        return file;
    std::string target = FindCommonFile(name);
    if (target.empty())
        return nullptr;
    return pak->OpenEntry(target.c_str(), mode);
}

} // namespace

PakFile* PakOpen(const char* name)
{
    // Binary read: tries the archives, then the disk, then the common-file redirect.
    return OpenThroughLayer(name, "rb", true);
}

PakFile* PakOpenText(const char* name)
{
    return OpenThroughLayer(name, "r", true);
}

PakFile* PakOpenForWrite(const char* name)
{
    // Never redirected: a write to a removed duplicate's name must not truncate the kept file.
    return OpenThroughLayer(name, "wb", false);
}

size_t PakRead(void* buffer, size_t elementSize, size_t count, PakFile* file)
{
    // Without the layer the file must be a disk file, since archive entries are only opened
    // through the layer.
    if (PakInterface* pak = FindPakInterface())
        return pak->ReadBytes(buffer, elementSize, count, file);
    return fread(buffer, elementSize, count, file->mFP);
}

int PakSeek(PakFile* file, long offset, int origin)
{
    if (PakInterface* pak = FindPakInterface())
        return pak->SeekTo(file, offset, origin);
    return fseek(file->mFP, offset, origin);
}

long PakTell(PakFile* file)
{
    if (PakInterface* pak = FindPakInterface())
        return pak->TellPosition(file);
    return ftell(file->mFP);
}

int PakClose(PakFile* file)
{
    if (PakInterface* pak = FindPakInterface())
        return pak->CloseEntry(file);
    if (file == nullptr)
        return 0;
    int result = file->mFP != nullptr ? fclose(file->mFP) : 0;
    delete file;
    return result;
}

int PakEof(PakFile* file)
{
    if (PakInterface* pak = FindPakInterface())
        return pak->AtEnd(file);
    return feof(file->mFP);
}

int PakGetC(PakFile* file)
{
    if (PakInterface* pak = FindPakInterface())
        return pak->ReadChar(file);
    return fgetc(file->mFP);
}

int PakUnGetC(int ch, PakFile* file)
{
    if (PakInterface* pak = FindPakInterface())
        return pak->UnreadChar(ch, file);
    return ungetc(ch, file->mFP);
}

HANDLE PakFindFirst(const char* pattern, WIN32_FIND_DATAA* data)
{
    if (PakInterface* pak = FindPakInterface())
        return pak->FindFirstEntry(pattern, data);
    return FindFirstFileA(pattern, data);
}

BOOL PakFindNext(HANDLE search, WIN32_FIND_DATAA* data)
{
    if (PakInterface* pak = FindPakInterface())
        return pak->FindNextEntry(search, data);
    return FindNextFileA(search, data);
}

BOOL PakFindClose(HANDLE search)
{
    if (PakInterface* pak = FindPakInterface())
        return pak->EndEntrySearch(search);
    return FindClose(search);
}

size_t PakWrite(PakFile* file, const void* bytes, size_t count)
{
    // Writes only to disk files; an archive entry or a null file writes nothing and returns 0.
    if (file == nullptr || file->mFP == nullptr || file->mRecord != nullptr)
        return 0;
    return fwrite(bytes, 1, count, file->mFP);
}

size_t PakWriteIndirect(PakFile** file, const void* bytes, size_t count)
{
    return file != nullptr ? PakWrite(*file, bytes, count) : 0;
}

char* PakReadWholeFile(const char* name)
{
    // Reads the whole file into a new[] buffer with a trailing NUL, to be freed with delete[]. The
    // result is null when the file is missing, empty, or cannot be read whole. For example, a
    // 12-byte file is read as one 12-byte element into a 13-byte buffer.
    PakFile* file = PakOpen(name);
    if (file == nullptr)
        return nullptr;
    char* buffer = nullptr;
    if (PakSeek(file, 0, SEEK_END) == 0) {
        long size = PakTell(file);
        if (size > 0 && PakSeek(file, 0, SEEK_SET) == 0) {
            buffer = new char[static_cast<size_t>(size) + 1];
            if (PakRead(buffer, static_cast<size_t>(size), 1, file) == 1) {
                buffer[size] = 0;
            } else {
                delete[] buffer;
                buffer = nullptr;
            }
        }
    }
    PakClose(file);
    return buffer;
}
