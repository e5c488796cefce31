// Reads of the game ini's [Game] section for the hidden-object classes. A separate unit because the
// game ini's header and the profile and language headers declare clashing ini types.
#pragma once

#include "framework/graphics/Rect.h"

namespace Pavo {

// index -1: the next value of the key (selecting the key rewinds it).
int HogGameIniInt(const char* key, int index, int defaultValue);
// An empty key continues with the next value of the key read last.
unsigned HogGameIniHex(const char* key, unsigned defaultValue);
Rect HogGameIniRect(const char* key, const Rect& defaultValue);

} // namespace Pavo
