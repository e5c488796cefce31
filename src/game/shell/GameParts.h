// The game put together: the shell's services installed where the lower floors look for them (the
// game host) and the minigame kinds in the quest's table. GameApp calls it once at start-up; tests
// that build boards or scenes call it the same way.
#pragma once

namespace Pavo {

// Calling it again installs the same parts.
void InstallGameParts();

} // namespace Pavo
