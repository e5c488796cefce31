// Play: the player is taken to where the profile says they left off.
#pragma once

#include <string>

namespace Pavo {

// The movie "final" once the game is complete; else the board of [Main] "LastScene" (or a fresh
// start at [Game] "StartScene"). A place whose scene file is gone starts the start scene instead;
// any other location that cannot be shown is logged and the player stays on the current board, the
// profile left as it was.
void StartGameFlow();
// Run after every update, `settled` when a board is current and no switch runs or waits, and
// `onQuestBoard` when that board is a quest board. A place a step ended at once left waiting behind
// a cut scene or level (RecordPlaceToCome) comes once the board just left has had its whole say (its
// end's actions run and the boards they asked for shown) and the game stands on a quest board; it is
// shown as Play shows a saved place, and leaves the profile once its board has taken over, so a game
// ended on the way still has it. `underWay` is the caller's, kept from update to update: the place
// shown and not yet taken over.
void GoOnToPlaceToCome(std::string& underWay, bool settled, bool onQuestBoard);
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
