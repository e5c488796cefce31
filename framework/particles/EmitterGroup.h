// Emitters loaded from one top-level entry of a particle file at start-up.
#pragma once

#include "platform/magic/Magic.h"

#include <vector>

namespace Pavo {

class EmitterGroup
{
public:
    virtual ~EmitterGroup() = default;

    // Appends the emitter when the library loads it.
    void LoadEmitter(HM_FILE file, const char* name);
    // Every emitter of the folder and of its folders, depth first, into this group.
    void LoadFolder(HM_FILE file, const char* name);

    int32_t mEmitterCount = 0;
    std::vector<HM_EMITTER> mEmitters;
};

} // namespace Pavo
