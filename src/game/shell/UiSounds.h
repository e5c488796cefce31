// Interface sounds by number: buttons, menus and levels name a sound by id, the table picks the
// sound tag.
#pragma once

#include <cstdint>

namespace Pavo {

// The sound tag of an interface sound id, or null when the id plays nothing.
const char* UiSoundTag(int32_t id);
// Plays the id's tag once at the effects volume; ids without a tag do nothing.
void PlayUiSound(int32_t id);

} // namespace Pavo
