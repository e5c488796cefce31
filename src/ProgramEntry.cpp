#include "src/ProgramEntry.h"

#include "framework/app/PavoAppBase.h"
#include "framework/resources/ResourceManager.h"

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
    return 0;
}

} // namespace Pavo
