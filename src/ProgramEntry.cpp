#include "src/ProgramEntry.h"

#include "framework/app/PavoAppBase.h"
#include "framework/resources/ResourceManager.h"
#include "src/Profiles.h"
#include "platform/win32/Win32.h"

#include <string>

namespace Pavo {

int RunApplication(PavoAppBase* app)
{
    try {
        app->Init();
        app->Start();
    } catch (const ResourceManagerException& e) {
        app->ShowPopupText(std::string(e.what()));
        FatalExit(1);
    }
    delete app;
    // The profiles' last save: a play whose progress could not be written does not end as a
    // success; nor does one whose display went away under it (a close that saved).
    const bool saved = Profiles::SaveAtExit();
    return saved && !PavoDisplayLost() ? 0 : 1;
}

} // namespace Pavo
