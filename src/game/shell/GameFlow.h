// Play: the player is taken to where the profile says they left off.
#pragma once

#include <string>

namespace Pavo {

// The movie "final" once the game is complete; else the board of [Main] "LastScene" (or a fresh
// start at [Game] "StartScene"). A location that cannot be shown is logged and the player stays on
// the current board; the profile is left as it was.
void StartGameFlow();

// [Game] "StartScene", default "hold".
std::string GameFlowStartScene();

// A save point: the level stores' states, the level records, then the profile file.
void SaveAllProgress();

} // namespace Pavo
