// Program entry: the one application object is created, initialised up to its first board, run
// until the loop ends, and destroyed.
#include "framework/base/BigBuffers.h"
#include "src/GameApp.h"
#include "src/ProgramEntry.h"

int main()
{
    // Pictures of megabytes are allocated and freed at every board switch: the heap keeps some of
    // what is freed for the next ones, and its first use faults per huge page, not per page.
    Pavo::SetUpProgramHeap();
    return Pavo::RunApplication(new Pavo::GameApp());
}
