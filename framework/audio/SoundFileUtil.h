// Small pieces the sound loaders share.  Internal to the audio library.
#pragma once

#include <cstdint>

#include "framework/resources/PakInterface.h"
#include "platform/dsound/DSound.h"

namespace Pavo::SoundFile {

// Closes a file-layer file when it goes out of scope, unless taken over.
class FileGuard
{
public:
    explicit FileGuard(PakFile* file) : mFile(file) {}
    ~FileGuard() { Close(); }
    FileGuard(const FileGuard&) = delete;
    FileGuard& operator=(const FileGuard&) = delete;
    PakFile* Get() const { return mFile; }
    void Close()
    {
        if (mFile)
            PakClose(mFile);
        mFile = nullptr;
    }
    PakFile* Release()
    {
        PakFile* f = mFile;
        mFile = nullptr;
        return f;
    }

private:
    PakFile* mFile;
};

// The size of an open file, its position kept; -1 when it cannot be told.
long FileSize(PakFile* file);

bool ReadLE16(PakFile* file, uint16_t& value);
bool ReadLE32(PakFile* file, uint32_t& value);
bool ReadBE32(PakFile* file, uint32_t& value);

// PCM, the channels, rate and bits, block alignment and byte rate worked out from them.
WAVEFORMATEX PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits);

} // namespace Pavo::SoundFile
