// Puts the decoder's functions into the platform's module table as "j2k-codec.dll", under the
// decorated names a 32-bit stdcall export carries ("_" + name + "@" + bytes of arguments).
#include "platform/j2k/J2kCodec.h"

#include "platform/win32/WinModule.h"

#include <mutex>

namespace Pavo {

void RegisterJ2KCodecModule()
{
    static std::once_flag once;
    std::call_once(once, [] {
        PavoRegisterModule("j2k-codec.dll",
                           {
                               {"_J2K_getVersion@0", J2K_getVersion},
                               {"_J2K_OpenCustom@8", J2K_OpenCustom},
                               {"_J2K_OpenFile@4", J2K_OpenFile},
                               {"_J2K_Close@4", J2K_Close},
                               {"_J2K_GetInfo@16", J2K_GetInfo},
                               {"_J2K_GetResolutionDimensions@16", J2K_GetResolutionDimensions},
                               {"_J2K_Decode@20", J2K_Decode},
                               {"_J2K_getLastError@0", J2K_getLastError},
                               {"_J2K_getErrorStr@4", J2K_getErrorStr},
                           });
    });
}

} // namespace Pavo
