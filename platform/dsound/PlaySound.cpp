/*
 * Plays a WAV file through the mixer for PlaySoundA. The file is read whole, parsed as PCM,
 * wrapped in a PcmVoice and attached to the mixer, replacing whichever sound the previous call
 * started. One mutex serializes the calls, and g_current keeps the last voice so that a later
 * call, a purge or a null name can stop and detach it. Each change to the voice or to the mixer's
 * source list is made under a Change() guard, so it takes effect at the clock frame of the call.
 */
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dsound/RiffWave.h"
#include "platform/dsound/WinMM.h"
#include "platform/win32/WinCrt.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinTime.h"

namespace {

// 256 MiB; a larger file is refused before any of it is read.
constexpr long kMaxSoundFile = 256L << 20;

std::mutex g_playMutex;
std::shared_ptr<Pavo::Audio::PcmVoice> g_current; // the sound PlaySoundA started last

// Callers hold g_playMutex, which guards g_current. Stop and Detach share one guard, so the voice
// falls silent at the same rendered frame at which it leaves the mix.
void StopCurrent()
{
    if (!g_current)
        return;
    auto& mixer = Pavo::Audio::Mixer::Instance();
    auto lock = mixer.Change();
    g_current->Stop();
    mixer.Detach(g_current.get());
    g_current.reset();
}

bool ReadWholeFile(const char* name, std::vector<uint8_t>& bytes)
{
    FILE* f = PavoFopen(name, "rb");
    if (!f)
        return false;
    // A failing seek or tell, or a size over the limit, returns false with bytes untouched; a
    // short read returns false after the resize.
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && size <= kMaxSoundFile && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    std::fclose(f);
    return ok;
}

// Quotes and backslashes are escaped so the name reads unambiguously in the trace.
std::string Quoted(const char* s)
{
    std::string out = "\"";
    for (const char* p = s; *p; ++p) {
        if (*p == '"' || *p == '\\')
            out += '\\';
        out += *p;
    }
    return out + "\"";
}

} // namespace

BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags)
{
    (void)module;
    std::lock_guard<std::mutex> guard(g_playMutex);
    if (!sound || (flags & SND_PURGE)) {
        StopCurrent();
        PavoTrace("PlaySound stop");
        return TRUE;
    }
    // The resource flag is matched on all of its bits, so a value that shares only some of them is
    // not taken for a resource.
    if ((flags & SND_ALIAS) || (flags & SND_MEMORY) || (flags & SND_RESOURCE) == SND_RESOURCE) {
        PavoUnexpectedCall("PlaySoundA (alias, resource or memory sound)");
        return FALSE;
    }
    // Only a sound that is still audible refuses the call; a one-shot that has ended no longer
    // counts as playing.
    if ((flags & SND_NOSTOP) && g_current && g_current->IsPlaying()) {
        PavoTrace("PlaySound file=" + Quoted(sound) + " refused: a sound is playing");
        return FALSE;
    }
    auto data = std::make_shared<Pavo::Audio::PcmData>();
    std::vector<uint8_t> image;
    // Reading and parsing come before StopCurrent, so a missing or bad file leaves the current
    // sound playing.
    if (!ReadWholeFile(sound, image) || !Pavo::Audio::ParsePcmWave(image.data(), image.size(), *data)) {
        PavoTrace("PlaySound file=" + Quoted(sound) + " not played: missing or not a PCM WAV file");
        return FALSE;
    }
    StopCurrent();
    // SND_LOOP counts only together with SND_ASYNC; a synchronous call plays the sound once.
    bool loop = (flags & SND_LOOP) && (flags & SND_ASYNC);
    auto voice = std::make_shared<Pavo::Audio::PcmVoice>(data);
    auto& mixer = Pavo::Audio::Mixer::Instance();
    {
        auto lock = mixer.Change();
        mixer.Attach(voice);
        voice->Play(loop);
    }
    g_current = voice;
    PavoTrace("PlaySound file=" + Quoted(sound) + " played" + (loop ? " looping" : ""));
    if (!(flags & SND_ASYNC)) {
        // A synchronous call returns when the sound has played, by the platform clock.
        uint64_t ms = (static_cast<uint64_t>(data->Frames()) * 1000 + data->format.rate - 1) / data->format.rate;
        Sleep(static_cast<DWORD>(ms));
    }
    return TRUE;
}
