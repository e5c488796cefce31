// DSoundManager::LoadSoundAt: the loaders in their order.
#include "framework/audio/DSoundManager.h"
#include "framework/audio/SoundLoaders.h"

namespace Pavo {

bool DSoundManager::LoadSoundAt(int id, const std::string& name)
{
    if (!ValidId(id))
        return false;
    FreeSoundSlot(id);
    if (!mDirectSound)
        return true; // silent: nothing to load into
    mSlots[id].fileName = name; // kept even when every loader fails
    if (LoadWavSound((name + ".wav").c_str(), this, id))
        return true;
    if (mUseFmod && LoadMp3Sound((name + ".mp3").c_str(), this, id))
        return true;
    if (LoadOggSound((name + ".ogg").c_str(), this, id))
        return true;
    return LoadAuSound((name + ".au").c_str(), this, id);
}

} // namespace Pavo
