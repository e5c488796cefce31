/*
 * Builds and splits the location text, and checks that a scene name read from outside data names a
 * scene file the pak can open. MakeLocation and ParseLocation round-trip a tag without ":" or ","
 * and a name without ",".
 */
#include "src/game/shell/LocationString.h"

#include "framework/log/ProcessLog.h"
#include "framework/resources/PakInterface.h"
#include "src/game/quest/QstScene.h"

namespace Pavo {

const std::string& SceneLocationTag()
{
    // A function-local static builds each tag string once, on first call, and every caller gets
    // the same object.
    static const std::string tag = "scene";
    return tag;
}

const std::string& HogLocationTag()
{
    static const std::string tag = "hog";
    return tag;
}

const std::string& MovieLocationTag()
{
    static const std::string tag = "movie";
    return tag;
}

Location ParseLocation(const std::string& text)
{
    Location location;
    // Example: "movie:intro,hold,," splits into params "hold,,", then tag "movie" and name
    // "intro".
    const size_t comma = text.find(',');
    const std::string head = text.substr(0, comma);
    if (comma != std::string::npos)
        location.mParams = text.substr(comma + 1);
    const size_t colon = head.find(':');
    if (colon == std::string::npos) {
        location.mTag = head;
        // With no ":" the whole head serves as both tag and name, so "hold" alone gives tag "hold"
        // and name "hold".
        location.mName = head;
    } else {
        location.mTag = head.substr(0, colon);
        location.mName = head.substr(colon + 1);
    }
    return location;
}

std::string MakeLocation(const std::string& tag, const std::string& name, const std::string& params)
{
    std::string text = tag + ":" + name;
    if (!params.empty())
        text += "," + params;
    return text;
}

bool IsShowableScene(const std::string& name, const char* what)
{
    if (!QstScene::IsPlainSceneName(name)) {
        PLOG_ERROR("%s: \"%s\" is not a scene name", what, name.c_str());
        return false;
    }
    // The plain-name test is repeated inside SceneFileExists; this first test only chooses which
    // line is logged.
    if (!SceneFileExists(name)) {
        PLOG_ERROR("%s: no scene file \"%s\"", what, (QstScene::kScenesFolder + name + ".xml").c_str());
        return false;
    }
    return true;
}

bool SceneFileExists(const std::string& name)
{
    if (!QstScene::IsPlainSceneName(name))
        return false;
    // The file is opened only to learn that it exists, and it is closed at once.
    PakFile* file = PakOpen((QstScene::kScenesFolder + name + ".xml").c_str());
    if (!file)
        return false;
    PakClose(file);
    return true;
}

} // namespace Pavo
