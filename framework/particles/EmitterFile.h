// One opened particle file with the groups of its top-level entries, and the process's list of
// opened files (only the first serves effects by name).
#pragma once

#include "framework/particles/EmitterGroup.h"

#include <string>
#include <vector>

namespace Pavo {

class EmitterFile
{
public:
    virtual ~EmitterFile();

    // The start-up walk of the file's entries.
    void Load(HM_FILE file);
    void AddGroup(EmitterGroup* group);

    HM_FILE mFile = 0;
    // The file's name as opened ("res\effects.ptc"), for messages; empty when registered without.
    std::string mPath;
    int32_t mGroupCount = 0;
    std::vector<EmitterGroup*> mGroups;
};

class Particles2_TextureManager;

// Makes the texture manager and opens "res\*.ptc" found on disk, names sorted.
void OpenParticleFiles();
void RegisterEmitterFile(HM_FILE file, const std::string& path = std::string());
// Destroys the texture manager and closes every file.
void ShutdownParticleFiles();

// The opened files in order; the texture manager (null outside start-up and shutdown).
const std::vector<EmitterFile*>& GetEmitterFiles();
Particles2_TextureManager* GetParticleTextureManager();

} // namespace Pavo
