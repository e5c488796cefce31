#include "src/game/shell/GameNavigation.h"

#include "src/GameApp.h"
#include "src/game/shell/GameBoard.h"
#include "src/game/shell/LocationString.h"
#include "src/game/shell/Movie.h"
#include "src/game/shell/MovieParams.h"
#include "src/Profiles.h"
#include "src/game/quest/QstGameControllerScene.h"

#include "framework/log/ProcessLog.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace Pavo {

void ShowScene(const std::string& sceneName, QstScene* fadeFrom)
{
    auto* board = new GameBoard(sceneName);
    // (The board ignores a fade from the scene it shows itself.)
    board->SetFadeFromScene(fadeFrom);
    gGameApp->SwitchBoard(board);
}

void ShowMovie(const std::string& movieName, const MovieParams* params)
{
    auto* movie = new Movie(movieName);
    // Before the switch: the transition's end starts the music the parameters name.
    if (params)
        movie->SetMovieParams(*params);
    gGameApp->SwitchBoard(movie);
}

void RecordMovieAsPlace(const std::string& movieName, const MovieParams& params)
{
    Profiles::Instance()->SetValue(QstGameControllerScene::kMainSection, QstGameControllerScene::kLastSceneKey,
                                   MakeLocation(MovieLocationTag(), movieName, params.ToString()));
}

namespace {

const char* const kPlacesToComeSection = "PlacesToCome";
// More than any close leaves (one place per wait standing behind a cut scene or level); a
// hand-edited section past it would move the player from board to board for minutes, writing the
// profile at each.
const size_t kMostPlacesToCome = 32;

std::string PlayersPlace()
{
    Profiles* profiles = Profiles::Instance();
    const char* section = QstGameControllerScene::kMainSection;
    const char* key = QstGameControllerScene::kLastSceneKey;
    return profiles->HasValue(section, key) ? profiles->GetString(section, key) : std::string();
}

std::vector<std::string> StoredPlacesToCome()
{
    Profiles* profiles = Profiles::Instance();
    std::vector<std::string> keys;
    profiles->GetKeyNames(kPlacesToComeSection, keys);
    // Numbered from 1 in order; a key that is not a number (a hand-edited file) is skipped.
    std::vector<std::pair<long, std::string>> numbered;
    for (const std::string& key : keys) {
        char* end = nullptr;
        const long number = std::strtol(key.c_str(), &end, 10);
        if (!key.empty() && *end == '\0')
            numbered.emplace_back(number, profiles->GetString(kPlacesToComeSection, key));
    }
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> places;
    for (auto& [number, place] : numbered)
        places.push_back(std::move(place));
    return places;
}

void SetPlacesToCome(const std::vector<std::string>& places)
{
    Profiles* profiles = Profiles::Instance();
    profiles->RemoveSection(kPlacesToComeSection);
    for (size_t i = 0; i < places.size(); ++i)
        profiles->SetValue(kPlacesToComeSection, std::to_string(i + 1), places[i]);
}

} // namespace

std::vector<std::string> PlacesToCome()
{
    // Read after every update on a quest board: without a section nothing more is asked.
    std::vector<std::string> stored = StoredPlacesToCome();
    if (stored.empty())
        return stored;
    const std::string shown = PlayersPlace();
    std::vector<std::string> places;
    for (std::string& place : stored) {
        // Each board comes once: an entry for the board the player is on (its board took over
        // as the game ended) or one already listed would show it again and give its end twice.
        if (place.empty() || place == shown || std::find(places.begin(), places.end(), place) != places.end())
            continue;
        if (places.size() == kMostPlacesToCome) {
            PLOG_ERROR("[PlacesToCome] holds more than %zu places; those after the first %zu are dropped",
                       kMostPlacesToCome, kMostPlacesToCome);
            break;
        }
        places.push_back(std::move(place));
    }
    return places;
}

void RecordPlaceToCome(const std::string& location)
{
    const std::string place = PlayersPlace();
    const std::string tag = place.empty() ? std::string() : ParseLocation(place).mTag;
    if (tag != MovieLocationTag() && tag != HogLocationTag()) {
        Profiles::Instance()->SetValue(QstGameControllerScene::kMainSection, QstGameControllerScene::kLastSceneKey,
                                       location);
        return;
    }
    AddPlaceToCome(location);
}

void AddPlaceToCome(const std::string& location)
{
    std::vector<std::string> places = PlacesToCome();
    places.push_back(location);
    SetPlacesToCome(places);
}

void TidyPlacesToCome()
{
    std::vector<std::string> keys;
    if (!Profiles::Instance()->GetKeyNames(kPlacesToComeSection, keys) || keys.empty())
        return;
    SetPlacesToCome(PlacesToCome());
}

std::string NextPlaceToCome()
{
    const std::vector<std::string> places = PlacesToCome();
    return places.empty() ? std::string() : places.front();
}

void DropPlaceToCome(const std::string& place)
{
    std::vector<std::string> places = PlacesToCome();
    auto found = std::find(places.begin(), places.end(), place);
    if (found != places.end())
        places.erase(found);
    SetPlacesToCome(places);
}

} // namespace Pavo
