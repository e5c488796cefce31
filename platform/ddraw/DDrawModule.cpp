// Puts the display stand-in into the platform's module table as "ddraw.dll".
#include <mutex>

#include "platform/ddraw/D3D.h"
#include "platform/ddraw/DDraw.h"
#include "platform/win32/WinModule.h"

namespace Pavo {

void RegisterDirectDrawModule()
{
    // Runs on every call, outside this function's once guard; RegisterDirect3DModules keeps its
    // own guard, so repeated calls register nothing twice.
    RegisterDirect3DModules();
    static std::once_flag once;
    std::call_once(once, [] {
        PavoRegisterModule("ddraw.dll", {
                                            {"DirectDrawCreate", DirectDrawCreate},
                                            {"DirectDrawCreateEx", DirectDrawCreateEx},
                                        });
    });
}

void RegisterDirect3DModules()
{
    // A flag separate from RegisterDirectDrawModule's, so the Direct3D modules are registered
    // exactly once whether this runs alone or from there.
    static std::once_flag once;
    std::call_once(once, [] {
        PavoRegisterModule("d3dim700.dll", {});
        PavoRegisterModule("d3d8.dll", {{"Direct3DCreate8", Direct3DCreate8}});
    });
}

} // namespace Pavo
