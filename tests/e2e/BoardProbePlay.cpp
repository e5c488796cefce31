// The board probe's profile side, apart from the game ini's header (the two do not go together).
#include "src/Profiles.h"
#include "src/game/ground/GameControllerCommon.h"

#include <cstdlib>
#include <filesystem>
#include <string>

void ProbeSetLocation(const std::string& text)
{
    Profiles::Instance()->SetValue("Main", "LastScene", text);
    Pavo::GameControllerCommon::Instance()->Save();
    // The per-user folder lies under XDG_DATA_HOME in the tests.
    const char* home = std::getenv("XDG_DATA_HOME");
    if (!home)
        return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
        if (entry.path().extension() == ".prf")
            std::filesystem::copy_file(entry.path(), "profile-before.prf",
                                       std::filesystem::copy_options::overwrite_existing);
}
