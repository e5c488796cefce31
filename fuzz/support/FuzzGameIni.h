// Loads a game ini for targets that also use the profile or language headers, whose ini types
// clash with the game ini's header in one unit.
#pragma once

#include <string>

namespace FuzzSupport {

// The file at path becomes the game's "res\game.ini" document (merged into what is held).
void LoadGameIni(const std::string& path);

} // namespace FuzzSupport
