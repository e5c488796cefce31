/*
 * Loads emitters into a group and recurses through folders. It moves the file's current folder
 * down into each folder and back up with ".." after that folder's entries, so the caller's folder
 * is current again on return.
 */
#include "framework/particles/EmitterGroup.h"

namespace Pavo {

void EmitterGroup::LoadEmitter(HM_FILE file, const char* name)
{
    HM_EMITTER emitter = 0;
    if (Magic_LoadEmitter(file, name, &emitter) == MAGIC_SUCCESS) {
        mEmitters.push_back(emitter);
        ++mEmitterCount;
    }
}

void EmitterGroup::LoadFolder(HM_FILE file, const char* name)
{
    Magic_SetCurrentFolder(file, name);
    MAGIC_FIND_DATA info;
    for (const char* entry = Magic_FindFirst(file, &info, MAGIC_FIND_ALL); entry;
         entry = Magic_FindNext(file, &info)) {
        if (info.type & MAGIC_FIND_EMITTER)
            LoadEmitter(file, entry);
        else
            LoadFolder(file, entry);
    }
    Magic_SetCurrentFolder(file, "..");
}

} // namespace Pavo
