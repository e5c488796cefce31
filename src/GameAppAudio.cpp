// The game's music and ambient sound at start-up, in the update step and at shutdown; the update
// step also writes the save point its step asked for and leads on to a place waiting.
#include "src/GameApp.h"

#include "framework/audio/MusicInterface.h"
#include "framework/log/ProcessLog.h"
#include "src/AmbientSound.h"
#include "src/Musics.h"
#include "src/Sounds.h"
#include "src/game/ground/GameBase.h"
#include "src/game/shell/GameBoard.h"
#include "src/game/shell/GameFlow.h"
#include "src/game/shell/SavePoints.h"
#include "src/game/shell/UiSounds.h"

namespace Pavo {

void GameApp::PlayUiSound(int32_t sound)
{
    Pavo::PlayUiSound(sound);
}

void GameApp::LoadStartupSongs()
{
    if (!mMusicInterface)
        return;
    if (!mMusicInterface->LoadSong(0, "data\\music\\track02ispy.ogg"))
        PLOG_ERROR("Can't load music data\\music\\track02ispy.ogg");
    if (!mMusicInterface->LoadSong(1, "data\\music\\track01boevik.ogg"))
        PLOG_ERROR("Can't load music data\\music\\track01boevik.ogg");
}

void GameApp::UpdateTick()
{
    PavoAppBase::UpdateTick();
    if (mMusics)
        mMusics->AdvanceWhenSongEnds();
    UpdateAmbientSounds(0.01f);
    // After the update: what its actions did belongs to the step the save point writes.
    const bool inPlay = dynamic_cast<GameBase*>(mBoard) || dynamic_cast<GameBase*>(mNextBoard);
    WriteRequestedSavePoint(inPlay);
    // Back on a quest board after a cut scene or level the game left play in: a wait that stood
    // still behind it would have run on here, and a board it led to comes now.
    const bool settled = mBoard && !mSwitching && mQueuedBoards.empty();
    GoOnToPlaceToCome(mPlaceToComeUnderWay, settled, settled && dynamic_cast<GameBoard*>(mBoard));
}

void GameApp::PlayMusic(const std::string& name)
{
    if (mMusics)
        mMusics->SwitchPlaylist(name);
}

void GameApp::ReleaseGameAudio()
{
    // The sets' instances belong to the sound manager: they go before it does, not at exit.
    AmbientManager::Instance().DeleteAll();
    Sounds::Instance().ReleaseAll();
    delete mMusics;
    mMusics = nullptr;
    if (mMusicInterface)
        mMusicInterface->FreeAllSongs();
}

} // namespace Pavo
