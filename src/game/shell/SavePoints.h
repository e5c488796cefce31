// Save points write a whole step: what a click, a movie's end or a won game sets going, with every
// action it starts. The parts of a step ask for the save point as they run (the board it arrives
// on, a part of progress, the game's end) and it is written once the step is whole, so a kill
// right after it never leaves the file with half of what the player saw.
#pragma once

namespace Pavo {

// Asks for a save point of the step under way.
void RequestSavePoint();
// Run after every update: writes the save point asked for (SaveAllProgress), unless a quest board
// is current or coming in and its actions still run (a wait whose end belongs to the same step).
// Away from the quest boards nothing runs those actions on: the step is ended first.
void WriteRequestedSavePoint(bool questBoardCurrent);
// Ends the step under way at once, for a write of the profile that no step waits for (the game's
// exit, a switch of player, a save point written away from the quest boards): every running wait
// runs out and its actions run, and a board they ask for is recorded as the player's place instead
// of being shown, so the next Play plays that cut scene or level from its start. Any content may put
// a wait into any step: the file must never hold the part of a step before its wait alone.
void EndStepUnderWay();
// True while EndStepUnderWay runs a step's actions: the game flow records boards, not shows them.
bool IsEndingStep();
// Run by every save point once the profile file is written: PAVO_KILL_AFTER_SAVE=<n> kills the
// process right after the n-th, as a crash or a power cut would end it (no closing save).
void EndAfterSavePointIfAsked();

} // namespace Pavo
