// fuzz-libs: lanternmoor_game
// A profile of arbitrary values (read as ini text, under plain names) loaded as a player's game:
// level records, progress, the diary. Nothing may crash or leak, and once saved the game saves
// the same values after every further load.
#include "SceneFuzzFolder.h"

#include "framework/app/PavoAppBase.h"
#include "framework/base/StrUtil.h"
#include "src/Profiles.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/Scenario.h"
#include "src/game/shell/GameParts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

bool Plain(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// The values the game writes, section by section.
std::string Written()
{
    Profiles* profiles = Profiles::Instance();
    std::string all;
    for (const char* section : {"Main", "Levels", "Notebook"}) {
        std::vector<std::string> keys;
        profiles->GetKeyNames(section, keys);
        for (const std::string& key : keys)
            if (key != "CRC" && key != "Name")
                all += std::string(section) + "." + key + "=" + profiles->GetString(section, key) + "\n";
    }
    return all;
}

void LoadAndSave()
{
    GameControllerCommon* controller = GameControllerCommon::Instance();
    controller->Load();
    std::vector<std::string> levels;
    Profiles::Instance()->GetKeyNames("Levels", levels);
    for (const std::string& level : levels)
        Scenario::Instance()->GetLevelInfo(level);
    controller->Save();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The game as the program puts it together: its host and its minigame kinds.
    Pavo::InstallGameParts();
    static const bool ready = SceneFuzz::SetUpRoomFolder("progress");
    if (!ready)
        return 0;
    static PavoAppBase* app = new PavoAppBase();
    (void)app;
    setenv("PAVO_BOX_ANSWER", "ok", 1);
    std::error_code ignored;
    std::filesystem::remove_all("profiles", ignored);
    std::filesystem::create_directories("profiles");
    Profiles::SetPerUserFolder(std::filesystem::current_path().wstring());
    Profiles* profiles = Profiles::Instance();
    profiles->PreloadProfiles();
    profiles->CreateProfile(L"Fuzz");
    profiles->SelectProfile(L"Fuzz");

    IniDocument<char> parsed;
    {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        IniStdIStream stream(&in);
        IniDocument<char>::ReadAll(parsed, stream);
    }
    for (auto c = parsed.MakeCursor(true, INI_KEY); c != IniDocument<char>::EndCursor(); c.Next()) {
        const std::string& section = parsed.GetSection(c.sectionIndex).name;
        if (Plain(section) && Plain(c.GetName()) && !EqualsNoCase(c.GetName(), "CRC") &&
            !EqualsNoCase(c.GetName(), "Name"))
            profiles->SetValue(section, c.GetName(), c.GetValue());
    }
    LoadAndSave();
    LoadAndSave();
    const std::string once = Written();
    LoadAndSave();
    if (Written() != once)
        std::abort();
    GameControllerCommon::Instance()->CloseProfile();
    Scenario::Instance()->DeleteLevels();
    return 0;
}
