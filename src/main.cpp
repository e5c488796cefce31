// Program entry: the one application object is created, initialised up to its first board, run
// until the loop ends, and destroyed.
#include "src/GameApp.h"

#include "framework/resources/ResourceManager.h"

int main()
{
    auto* app = new Pavo::GameApp();
    try {
        app->Init();
        app->Start();
    } catch (const Pavo::ResourceManagerException& e) {
        // A resource id nobody caught: say which, as every other fatal start does.
        app->ShowPopupText(std::string(e.what()));
        Pavo::FatalExit(1);
    }
    delete app;
    return 0;
}
