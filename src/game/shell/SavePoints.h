// Save points write a whole step: what a click, a movie's end or a won game sets going, with every
// action it starts. The parts of a step ask for the save point as they run (the board it arrives
// on, a part of progress, the game's end) and it is written once the step is whole, so a kill
// right after it never leaves the file with half of what the player saw.
#pragma once

namespace Pavo {

// Asks for a save point of the step under way.
void RequestSavePoint();
// Run after every update: writes the save point asked for (SaveAllProgress) once no action of a
// loaded scene runs. While the game goes on (`inPlay`: a quest board, a cut scene or a hidden-object
// level is current or coming) a running wait is a step under way, standing still off its scene's
// board and running on when it comes back: the save point waits for it, so the file gets the step
// whole and the boards it leads to are shown. Once the game has left play nothing runs that step on:
// it is ended first.
void WriteRequestedSavePoint(bool inPlay);
// Ends the step under way at once, for a write of the profile once the game has left play (the exit,
// a switch or deletion of player, the way back to the main menu, the player screen's save, a
// developer state's load): every running wait runs out and its actions run, and a board they ask
// for is recorded as a place to come (RecordPlaceToCome) instead of being shown, so the next Play
// shows it from its start. Any content may put a wait into any step: the file must never hold the
// part of a step before its wait alone.
void EndStepUnderWay();
// True while EndStepUnderWay runs a step's actions: the game flow records boards, not shows them.
bool IsEndingStep();
// Run by every save point once the profile file is written: PAVO_KILL_AFTER_SAVE=<n> kills the
// process right after the n-th, as a crash or a power cut would end it (no closing save).
void EndAfterSavePointIfAsked();

} // namespace Pavo
