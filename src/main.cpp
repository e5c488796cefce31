// Program entry: the one application object is created, initialised up to its first board, run
// until the loop ends, and destroyed.
#include "framework/base/BigBuffers.h"
#include "src/GameApp.h"
#include "src/ProgramEntry.h"

#include <malloc.h>

int main()
{
    // Pictures of megabytes are allocated and freed at every board switch. Freed memory is kept for
    // the next ones (up to a bound) rather than handed back to the system and faulted in again page
    // by page, which costs more than decoding them.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    // The heap's working size with huge pages asked for: faulting it in page by page took more time
    // than all decoding. Below the trim threshold, so it stays.
    Pavo::AdviseHugePagesOnHeap(96u << 20);
    return Pavo::RunApplication(new Pavo::GameApp());
}
