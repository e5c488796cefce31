// The movie's commands: subtitle lines from the language table, sound tags, and the two ambient
// places swapped at each "ambient" (the old set fades out while the new one plays).
#include "src/game/shell/Movie.h"

#include "framework/widgets/MessageBubble.h"
#include "src/AmbientSound.h"
#include "src/Lang.h"
#include "src/Sounds.h"

#include <cstdio>
#include <cstdlib>

namespace Pavo {

void Movie::OnMovieCommand(int32_t, const std::string& command, const std::string& arguments)
{
    if (command == "next") {
        ShowSubtitle(std::atoi(arguments.c_str()));
    } else if (command == "sound") {
        PlaySoundEffect(arguments);
    } else if (command == "ambient") {
        SwitchAmbient(arguments);
    } else if (command == "end") {
        Finish();
    }
}

void Movie::ShowSubtitle(int32_t index)
{
    mSubtitleIndex = index;
    char key[256];
    std::snprintf(key, sizeof key, "%s.text%d", mName.c_str(), index);
    mSubtitleText = (*Lang::Instance())("Movie", key);
    mSubtitleTimer = MessageBubble::GetDisplayTime(mSubtitleText);
    mResumePending = true;
}

void Movie::SwitchAmbient(const std::string& name)
{
    if (AmbientSoundSet* active = ActiveSet())
        StopAmbientSoundSet(active);
    mActiveSet = !mActiveSet;
    AmbientSoundSet*& place = ActiveSet();
    // The set that held this place two commands ago has faded out by now; it goes.
    if (place)
        ReleaseAmbientSoundSet(place);
    place = LoadAmbientSoundSet(name);
    if (mTransitionDone) {
        LoadAmbientSetSounds(place);
        StartAmbientSoundSet(place);
    }
}

} // namespace Pavo
