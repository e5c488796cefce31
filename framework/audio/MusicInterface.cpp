#include "framework/audio/MusicInterface.h"

namespace Pavo {

// Default bodies for every virtual of MusicInterface: actions return at once, and both queries,
// LoadSong and IsSongPlaying, answer false. A back end overrides only what it supports;
// FModMusicInterface, for one, keeps these bodies for FadeSongTo and SetSongAmplify.
bool MusicInterface::LoadSong(int32_t, const std::string&)
{
    return false;
}

void MusicInterface::StartSong(int32_t, int32_t, bool) {}
void MusicInterface::StopSong(int32_t) {}
void MusicInterface::PauseSong(int32_t) {}
void MusicInterface::ResumeSong(int32_t) {}
void MusicInterface::StopAllSongs() {}
void MusicInterface::FreeSong(int32_t) {}
void MusicInterface::FreeAllSongs() {}
void MusicInterface::PauseAllSongs() {}
void MusicInterface::ResumeAllSongs() {}
void MusicInterface::FadeSongTo(int32_t, double, double) {}
void MusicInterface::FadeSongIn(int32_t, int32_t, double, bool) {}
void MusicInterface::FadeSongOut(int32_t, bool, double) {}
void MusicInterface::FadeOutAllSongs(bool, double) {}
void MusicInterface::SetTrackVolume(int32_t, double) {}
void MusicInterface::SetTrackVolumeLimit(int32_t, double) {}

bool MusicInterface::IsSongPlaying(int32_t)
{
    return false;
}

void MusicInterface::SetMusicMasterVolume(double) {}
void MusicInterface::SetSongAmplify(int32_t, double) {}
// Without an override, UpdateFades steps no fade at all.
void MusicInterface::UpdateFades() {}

} // namespace Pavo
