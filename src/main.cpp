// Program entry: the one application object is created, initialised up to its first board, run
// until the loop ends, and destroyed.
#include "src/GameApp.h"

int main()
{
    auto* app = new Pavo::GameApp();
    app->Init();
    app->Start();
    delete app;
    return 0;
}
