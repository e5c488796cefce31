/*
 * Opens every particle file found on disk under "res" and keeps each one as an EmitterFile in a
 * process-wide list, along with one texture manager. OpenParticleFiles gathers the names, sorts
 * them and passes each opened file to RegisterEmitterFile. RegisterEmitterFile lists the file and
 * then has Load walk its top-level entries into groups. ShutdownParticleFiles deletes the manager
 * and every file, and each file closes its library handle and deletes its groups.
 */
#include "framework/particles/EmitterFile.h"

#include "framework/particles/Particles2_TextureManager.h"
#include "platform/win32/Win32.h"

#include <algorithm>
#include <string>
#include <strings.h>

namespace Pavo {

namespace {

// Owns the files it points to; only ShutdownParticleFiles deletes them.
std::vector<EmitterFile*> gEmitterFiles;
Particles2_TextureManager* gTextureManager = nullptr;

bool EndsWithPtc(const std::string& name)
{
    // The match ignores case, and the name must be longer than the suffix, so a bare ".ptc" is not
    // taken.
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".ptc") == 0;
}

} // namespace

EmitterFile::~EmitterFile()
{
    // Load stores the handle only after its walk, so a file that was never loaded holds 0 and
    // closes nothing.
    if (mFile != 0)
        Magic_CloseFile(mFile);
    for (EmitterGroup* group : mGroups)
        delete group;
    mGroups.clear();
}

void EmitterFile::AddGroup(EmitterGroup* group)
{
    mGroups.push_back(group);
    // Keeps mGroupCount equal to the size of mGroups.
    ++mGroupCount;
}

void EmitterFile::Load(HM_FILE file)
{
    MAGIC_FIND_DATA info;
    for (const char* name = Magic_FindFirst(file, &info, MAGIC_FIND_ALL); name; name = Magic_FindNext(file, &info)) {
        auto* group = new EmitterGroup();
        if (info.type & MAGIC_FIND_EMITTER) {
            group->LoadEmitter(file, name);
            // An emitter entry keeps its group even when the library fails to load it, so the
            // group is left empty.
            AddGroup(group);
        } else {
            group->LoadFolder(file, name);
            // A folder that holds no emitter at any depth is dropped.
            if (group->mEmitterCount > 0)
                AddGroup(group);
            else
                delete group;
        }
    }
    for (EmitterGroup* group : mGroups) {
        for (HM_EMITTER emitter : group->mEmitters) {
            if (Magic_GetInterval1(emitter) > 0)
                break;
        }
    }
    mFile = file;
}

void RegisterEmitterFile(HM_FILE file, const std::string& path)
{
    auto* emitterFile = new EmitterFile();
    emitterFile->mPath = path;
    gEmitterFiles.push_back(emitterFile);
    emitterFile->Load(file);
}

void OpenParticleFiles()
{
    // Replaces any earlier manager; deleting a null pointer does nothing.
    delete gTextureManager;
    gTextureManager = new Particles2_TextureManager();
    // From the disk, not the archive; sorted so that every machine agrees on the first file.
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("res\\*", &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && EndsWithPtc(found.cFileName))
                names.emplace_back(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        HM_FILE file = 0;
        const std::string path = "res\\" + name;
        if (Magic_OpenFile(path.c_str(), &file) == MAGIC_SUCCESS)
            RegisterEmitterFile(file, path);
    }
}

void ShutdownParticleFiles()
{
    delete gTextureManager;
    gTextureManager = nullptr;
    for (EmitterFile* file : gEmitterFiles)
        delete file;
    gEmitterFiles.clear();
    gEmitterFiles.shrink_to_fit();
}

const std::vector<EmitterFile*>& GetEmitterFiles()
{
    return gEmitterFiles;
}

Particles2_TextureManager* GetParticleTextureManager()
{
    return gTextureManager;
}

} // namespace Pavo
