// Play: the player is taken to where the profile says they left off.
#pragma once

#include <string>

namespace Pavo {

// The movie "final" once the game is complete; else the board of [Main] "LastScene" (or a fresh
// start at [Game] "StartScene"). A place whose scene file is gone starts the start scene instead;
// any other location that cannot be shown is logged and the player stays on the current board, the
// profile left as it was.
void StartGameFlow();
// On a quest board's arrival: the game goes on to the first place a step ended at once left waiting
// behind the cut scene or level just left (RecordPlaceToCome), as Play goes to a saved place.
void GoToPlaceToCome();
// A scene named by the saved place, shown as Play shows it; one whose scene file is gone gives way
// to the start scene (logged).
void StartSavedScene(const std::string& name);

// [Game] "StartScene", default "hold".
std::string GameFlowStartScene();

// A save point written now: the level stores' states, the level records, the player's progress and
// diary, then the profile file. The game asks for its save points through RequestSavePoint
// (SavePoints.h), which writes them once their step is whole.
void SaveAllProgress();

} // namespace Pavo
