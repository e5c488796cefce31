// The wave-out line's volume of mixer 0 (0..65535), shared by the sound manager and the music
// back end, which keeps it across the music library's initialisation.
#pragma once

#include "platform/win32/WinTypes.h"

namespace Pavo {

// Reads or writes the volume control; a failure of any mixer call leaves `value` as it was.
void WaveOutVolume(DWORD& value, bool set);

} // namespace Pavo
