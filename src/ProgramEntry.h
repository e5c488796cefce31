// The program's run of its one application object, apart from main so tests can run it.
#pragma once

namespace Pavo {

class PavoAppBase;

// Initialises the application up to its first board, runs it until the loop ends, deletes it and
// saves the profiles; returns the exit code, 1 when a profile or "settings.ini" could not be
// written or when the display went away under it (which closes it as a close does). A resource id
// that no caller caught shows the "FATAL ERROR" box with its
// text and ends the program with code 1, as the other fatal starts do.
int RunApplication(PavoAppBase* app);

} // namespace Pavo
