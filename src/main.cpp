// Program entry.  The application object and its boards are not built yet, so the
// program says so plainly instead of pretending to run a game.
#include <cstdio>

int main()
{
    std::printf("Lanternmoor: the framework is being built; the game is not playable yet.\n");
    return 0;
}
