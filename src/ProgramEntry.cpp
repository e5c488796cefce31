#include "src/ProgramEntry.h"

#include "framework/app/PavoAppBase.h"
#include "framework/resources/ResourceManager.h"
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
    // A display that went away under the game ended it: a close that saved, but not a normal end.
    return PavoDisplayLost() ? 1 : 0;
}

} // namespace Pavo
