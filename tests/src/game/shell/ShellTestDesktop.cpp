// The desktop stand-in reads PAVO_DESKTOP once a process, at the first question about the screen,
// so whichever test asked first would decide the desktop of every later one: this program sets it
// before any test runs. A desktop larger than the game, so a window is allowed (an equal one
// forces full screen), as the screen tests that switch between window and full screen need.
#include <cstdlib>

namespace {

const bool gShellTestDesktopSet = [] { return ::setenv("PAVO_DESKTOP", "1280x1024x32@60", 1) == 0; }();

} // namespace
