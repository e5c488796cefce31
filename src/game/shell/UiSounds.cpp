#include "src/game/shell/UiSounds.h"

#include "src/Sounds.h"

namespace Pavo {

const char* UiSoundTag(int32_t id)
{
    // 2 and 3 share the pause sound; 5 (level finished) and 6 (level left) are silent on purpose.
    static const char* const kTags[] = {
        "buttonPress", "buttonEnter", "pause", "pause", "buttonPress", nullptr,
        nullptr,       "KeyPick",     "KeyPlaceRight", "KeyPlace", "SpyMove",
    };
    constexpr int32_t kCount = static_cast<int32_t>(sizeof(kTags) / sizeof(kTags[0]));
    if (id < 0 || id >= kCount)
        return nullptr;
    return kTags[id];
}

void PlayUiSound(int32_t id)
{
    if (const char* tag = UiSoundTag(id))
        PlaySoundEffect(tag);
}

} // namespace Pavo
