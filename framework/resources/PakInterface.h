// The file layer: every content file is opened by name through the free functions below
// (PakOpen, PakRead, PakClose, ...), which behave like the runtime library's stream calls.
// A read open is served from a mounted pak archive when the normalised name is registered
// there, from the disk otherwise, and retried once under the name the duplicate-file
// redirect map gives.  Writes always go to the disk.
#pragma once

#include "platform/win32/Win32.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <string>
#include <string_view>

// Archive layout (after descrambling): magic, version, a record table closed by an end
// marker, then the data of every record back to back.  Every byte of an archive file is
// stored XORed with the scramble key.
constexpr uint8_t PAK_SCRAMBLE_KEY = 0xF7;
constexpr uint32_t PAK_MAGIC = 0xBAC04AC0;
constexpr uint32_t PAK_VERSION = 0;
constexpr uint8_t PAK_FLAG_END = 0x80;

// One mounted archive: its handles and the read-only view of the whole file.
struct PakCollection
{
    HANDLE mFileHandle = nullptr;
    HANDLE mMappingHandle = nullptr;
    const uint8_t* mDataPtr = nullptr;
    int64_t mSize = 0;
};

// One registered name: where its bytes lie inside a collection's view.
struct PakRecord
{
    PakCollection* mCollection = nullptr;
    std::string mFileName;
    FILETIME mFileTime{};
    int64_t mStartPos = 0;
    int64_t mSize = 0;
};

using PakRecordMap = std::map<std::string, PakRecord>;

// An open file: an archive entry (record set) or a disk stream (mFP set).
struct PakFile
{
    PakRecord* mRecord = nullptr;
    int64_t mPos = 0;
    FILE* mFP = nullptr;
};

// The state of one listing; its address is the search handle.
struct PakFindData
{
    HANDLE mWHandle = INVALID_HANDLE_VALUE;
    bool mHasLastFind = false;
    std::string mLastFind;
    std::string mFindCriteria;
};

class PakInterfaceBase
{
public:
    virtual ~PakInterfaceBase() = default;
};

class PakInterface : public PakInterfaceBase
{
public:
    std::list<PakCollection> mPakCollectionList;
    PakRecordMap mPakRecordMap;
    // Normalised name of a removed duplicate -> normalised name of the file that replaces it.
    std::map<std::string, std::string> mCommonFileMap;

    // Registers itself as the process's file layer when there is none yet.
    PakInterface();
    ~PakInterface() override;
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    bool MountArchive(const std::string& path);

    virtual PakFile* OpenEntryStub(void* a, void* b);
    virtual PakFile* OpenEntry(const char* name, const char* mode);
    virtual int CloseEntry(PakFile* file);
    virtual int SeekTo(PakFile* file, long offset, int origin);
    virtual long TellPosition(PakFile* file);
    virtual size_t ReadBytes(void* buffer, size_t elementSize, size_t count, PakFile* file);
    virtual int ReadChar(PakFile* file);
    virtual int UnreadChar(int ch, PakFile* file);
    virtual char* ReadLineStub(char* buffer, int length, PakFile* file);
    virtual char* ReadLine(char* buffer, int length, PakFile* file);
    virtual int AtEnd(PakFile* file);
    virtual HANDLE FindFirstEntry(const char* pattern, WIN32_FIND_DATAA* data);
    virtual BOOL FindNextEntry(HANDLE search, WIN32_FIND_DATAA* data);
    virtual BOOL EndEntrySearch(HANDLE search);

private:
    // Finds the next archive name after the last reported one that matches the pattern.
    bool FindNextArchiveName(PakFindData* find, WIN32_FIND_DATAA* data);
};

// The process's file layer, or null before it exists and after it is gone.
extern std::atomic<PakInterface*> gPakInterfaceP;

PakInterface* FindPakInterface();

// Upper case, single backslashes, ".." folded, current folder stripped from absolute names.
std::string NormalizePakName(std::string_view name);
// The redirect target of name, or an empty string.
std::string FindCommonFile(std::string_view name);

PakFile* PakOpen(const char* name);
PakFile* PakOpenText(const char* name);
PakFile* PakOpenForWrite(const char* name);
size_t PakRead(void* buffer, size_t elementSize, size_t count, PakFile* file);
int PakSeek(PakFile* file, long offset, int origin);
long PakTell(PakFile* file);
int PakClose(PakFile* file);
int PakEof(PakFile* file);
int PakGetC(PakFile* file);
int PakUnGetC(int ch, PakFile* file);
HANDLE PakFindFirst(const char* pattern, WIN32_FIND_DATAA* data);
BOOL PakFindNext(HANDLE search, WIN32_FIND_DATAA* data);
// Ends a search started by PakFindFirst.
BOOL PakFindClose(HANDLE search);
size_t PakWrite(PakFile* file, const void* bytes, size_t count);
size_t PakWriteIndirect(PakFile** file, const void* bytes, size_t count);
// The whole file followed by a 0 byte, allocated with new[] (the caller delete[]s it);
// null when the file cannot be opened or read, or is empty.
char* PakReadWholeFile(const char* name);
