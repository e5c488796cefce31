// The player's place in the game as one text, kept in the profile under [Main] "LastScene":
// a tag, ":" and a name, optionally "," and params ("scene:hold", "movie:intro,hold,,").
#pragma once

#include <string>

namespace Pavo {

const std::string& SceneLocationTag();
const std::string& HogLocationTag();
const std::string& MovieLocationTag();

struct Location
{
    std::string mTag;
    std::string mName;
    std::string mParams;
};

// Params are everything after the first ","; the text before it splits at its first ":" into tag
// and name, so a name may hold ":" but not ",". Without ":" tag and name are both the whole text
// before the first ",".
Location ParseLocation(const std::string& text);
// tag ":" name, then "," params when params are given.
std::string MakeLocation(const std::string& tag, const std::string& name, const std::string& params = {});

// A scene named by outside text (the profile, movie params) can be shown: a plain file name whose
// scene file exists. Otherwise it logs one line naming `what` and answers false.
bool IsShowableScene(const std::string& name, const char* what);
// A plain scene name whose scene file exists; nothing is logged.
bool SceneFileExists(const std::string& name);

} // namespace Pavo
