#include "src/game/shell/UiSounds.h"

namespace Pavo {

const char* UiSoundTag(int32_t) { return nullptr; }
void PlayUiSound(int32_t) {}

} // namespace Pavo
