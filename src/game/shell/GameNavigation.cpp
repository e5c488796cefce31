#include "src/game/shell/GameNavigation.h"

#include "src/GameApp.h"
#include "src/game/shell/GameBoard.h"
#include "src/game/shell/LocationString.h"
#include "src/game/shell/Movie.h"
#include "src/game/shell/MovieParams.h"
#include "src/Profiles.h"
#include "src/game/quest/QstGameControllerScene.h"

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

std::vector<std::string> PlacesToCome()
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
    std::sort(numbered.begin(), numbered.end());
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

void RecordPlaceToCome(const std::string& location)
{
    Profiles* profiles = Profiles::Instance();
    const char* section = QstGameControllerScene::kMainSection;
    const char* key = QstGameControllerScene::kLastSceneKey;
    const std::string tag =
        profiles->HasValue(section, key) ? ParseLocation(profiles->GetString(section, key)).mTag : "";
    if (tag != MovieLocationTag() && tag != HogLocationTag()) {
        profiles->SetValue(section, key, location);
        return;
    }
    std::vector<std::string> places = PlacesToCome();
    places.push_back(location);
    SetPlacesToCome(places);
}

std::string TakePlaceToCome()
{
    std::vector<std::string> places = PlacesToCome();
    if (places.empty())
        return {};
    std::string first = std::move(places.front());
    places.erase(places.begin());
    SetPlacesToCome(places);
    return first;
}

} // namespace Pavo
