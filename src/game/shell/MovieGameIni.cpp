// The game ini is read apart from the profile and language code: their document type shares names
// with the ini reader's.
#include "src/game/shell/Movie.h"

#include "framework/resources/IniFile.h"
#include "src/Sounds.h"

namespace Pavo {

void Movie::ReadGameIni()
{
    sSubtitleRect = GameIniGetRect("Game", "MovieTextRect", Rect(0, 0, 0, 0));
    if (GameIniGetInt("Game", "ReloadSoundsBeforeMovie", 0, 0) != 1)
        return;
    IniFile& ini = GameIni();
    ini.mSections.clear();
    ini.mCurrentSection = nullptr;
    ini.Load("res\\game.ini");
    Sounds::Instance().ReleaseAll();
    LoadSoundsIni();
}

} // namespace Pavo
