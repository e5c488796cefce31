// Program entry: the one application object is created, initialised up to its first board, run
// until the loop ends, and destroyed.
#include "src/GameApp.h"
#include "src/ProgramEntry.h"

int main()
{
    return Pavo::RunApplication(new Pavo::GameApp());
}
