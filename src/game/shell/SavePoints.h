// Save points write a whole step: what a click, a movie's end or a won game sets going, with every
// action it starts. The parts of a step ask for the save point as they run (the board it arrives
// on, a part of progress, the game's end) and it is written once the step is whole, so a kill
// right after it never leaves the file with half of what the player saw.
#pragma once

namespace Pavo {

// Asks for a save point of the step under way.
void RequestSavePoint();
// Run after every update: writes the save point asked for (SaveAllProgress), unless a quest board
// is current and its actions still run (a wait whose end belongs to the same step).
void WriteRequestedSavePoint(bool questBoardCurrent);
// Run by every save point once the profile file is written: PAVO_KILL_AFTER_SAVE=<n> kills the
// process right after the n-th, as a crash or a power cut would end it (no closing save).
void EndAfterSavePointIfAsked();

} // namespace Pavo
