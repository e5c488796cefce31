// The board probe's profile side, apart from the game ini's header (the two do not go together).
#include "src/Profiles.h"
#include "src/game/shell/GameControllerCommon.h"

#include <filesystem>
#include <string>

void ProbeSetLocation(const std::string& text)
{
    Profiles::Instance()->SetValue("Main", "LastScene", text);
    Pavo::GameControllerCommon::Instance()->Save();
    const std::filesystem::path folder(Profiles::GetProfilesFolder());
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".prf")
            std::filesystem::copy_file(entry.path(), "profile-before.prf",
                                       std::filesystem::copy_options::overwrite_existing);
}
