// fuzz-libs: pavo_resources
// Mounts arbitrary bytes as an archive and reads every registered entry every way.
#include "framework/resources/PakInterface.h"

#include "ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

void ReadEveryWay(PakInterface& pak, PakRecord& record)
{
    PakFile file;
    file.mRecord = &record;
    // Each ReadBytes call asks for 3 items of 11 bytes, 33 bytes in all, which fits the 97-byte
    // buffer; ReadLine is bounded by sizeof.
    char buffer[97];
    while (pak.ReadBytes(buffer, 3, 11, &file) > 0) {
    }
    pak.SeekTo(&file, 0, SEEK_SET);
    // Every character read is pushed back and read again, so the unread path runs once per byte;
    // the loop stops on a negative return.
    while (pak.ReadChar(&file) >= 0) {
        pak.UnreadChar('x', &file);
        pak.ReadChar(&file);
    }
    // For an entry shorter than 5 bytes this seek aims before its start.
    pak.SeekTo(&file, -5, SEEK_END);
    while (pak.ReadLine(buffer, sizeof(buffer), &file) != nullptr) {
    }
    // A forward seek of 1073741824 bytes lands far past any small entry's end, where AtEnd and
    // TellPosition are then asked.
    pak.SeekTo(&file, 1 << 30, SEEK_CUR);
    pak.AtEnd(&file);
    pak.TellPosition(&file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Write(data, size))
        return 0;

    // The global interface is set aside while the local one mounts the scratch file, and put back
    // after it is destroyed.
    PakInterface* saved = gPakInterfaceP.exchange(nullptr);
    {
        PakInterface pak;
        pak.MountArchive(FuzzScratch::Path());
        for (auto& [key, record] : pak.mPakRecordMap) {
            ReadEveryWay(pak, record);
            pak.mPakRecordMap.find(NormalizePakName(key));
        }
        WIN32_FIND_DATAA found;
        HANDLE h = pak.FindFirstEntry("\x01\x02*.*", &found);
        if (h != INVALID_HANDLE_VALUE)
            pak.EndEntrySearch(h);
        // Archives are never unmapped by the layer; the fuzzer must not pile up mappings.
        for (PakCollection& c : pak.mPakCollectionList) {
            UnmapViewOfFile(c.mDataPtr);
            CloseHandle(c.mMappingHandle);
            CloseHandle(c.mFileHandle);
        }
    }
    gPakInterfaceP.store(saved);
    return 0;
}
