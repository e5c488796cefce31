// The boards the game leads the player to: a quest scene, a movie, the main menu, the credits and
// the title. Each makes the board and hands it to GameApp::SwitchBoard; a name that cannot be
// shown is logged and the player stays where they are.
#pragma once

#include <string>
#include <vector>

namespace Pavo {

class QstScene;
struct MovieParams;

// A quest board for the scene, cross-fading from `fadeFrom` (may be null).
void ShowScene(const std::string& sceneName, QstScene* fadeFrom = nullptr);
// A movie board; with parameters it records the movie as the player's place (LastScene) and
// leads on to their return scene and action, without them (the "final" movie) it records nothing.
void ShowMovie(const std::string& movieName, const MovieParams* params = nullptr);

// The movie as the player's place (LastScene) with its parameters, as its board records it: Play
// starts it from its beginning and leads on as its end would.
void RecordMovieAsPlace(const std::string& movieName, const MovieParams& params);
// Where a step ended at once (EndStepUnderWay) leads: a location string as [Main] "LastScene"
// holds it. A scene there is only where the player stands, and the new place takes its slot; a cut
// scene or hidden-object level there still has its end to come (it was playing when the game left
// play), so the new place waits behind it, in order, under [PlacesToCome], and the game goes there
// once it next stands on a quest board (GoOnToPlaceToCome).
void RecordPlaceToCome(const std::string& location);
// The place waits behind those already waiting, whatever the player's place: a board asked for
// while a cut scene or level ahead of it still has its end to come.
void AddPlaceToCome(const std::string& location);
// The places waiting, in order, as [PlacesToCome] lists them, without an entry naming the player's
// place ([Main] "LastScene"), repeated entries and those past a bound (logged).
std::vector<std::string> PlacesToCome();
// [PlacesToCome] written back as PlacesToCome reads it. Play does it before it shows the player's
// place: an entry naming that place (its board had taken over when the game ended) is then gone for
// good, not shown again once the player has moved on.
void TidyPlacesToCome();
// The first of them; empty when none. It stays in the profile until dropped.
std::string NextPlaceToCome();
// Takes the place out of the profile: its board has taken over (or it could not be shown).
void DropPlaceToCome(const std::string& place);

// Bodies in ShellNavigation.cpp (the shell screens).
void ShowMainMenu();
void ShowCredits();
void ShowTitleScreen();

} // namespace Pavo
