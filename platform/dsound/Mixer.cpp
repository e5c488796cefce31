/*
 * Renders the process's mix by the platform clock. Each query or change first calls Sync, which
 * turns elapsed counter ticks into a frame count and renders up to it in blocks. Each block goes
 * to the capture file, the device feed and any sinks. The single Mixer is built on the first
 * Instance call, with an SDL output unless headless, and is never deleted; an exit handler shuts
 * it down instead. SDL's callback thread pulls from the feed under the same recursive mutex.
 * Change returns that lock already held after a sync, so callers alter sources at the current
 * frame.
 */
#include "platform/dsound/Mixer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <SDL2/SDL.h>

#include "platform/dsound/DeviceFeed.h"
#include "platform/dsound/WavWriter.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinMessageBox.h"
#include "platform/win32/WinTime.h"

namespace Pavo::Audio {

namespace {

constexpr uint64_t kTicksPerSecond = 10000000; // the platform counter's 100 ns units

// Sync divides these counts by kTicksPerSecond, so the counter is taken to run in 100 ns units.
int64_t ClockTicks()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// Set by Instance; read by Exists and by the exit handler.
Mixer* g_instance = nullptr;

void ShutdownAtExit()
{
    if (g_instance)
        g_instance->Shutdown();
}

} // namespace

// The SDL device: the clock's mix waits in a feed that the device callback drains at the device's
// own pace (DeviceFeed.h).
struct Mixer::Device
{
    SDL_AudioDeviceID id = 0;
    bool subsystem = false;
    DeviceFeed feed;
    uint64_t renderedAtPull = 0; // mRendered at the last callback
    uint32_t backlog = 0;        // frames left waiting after the last callback
};

struct Mixer::Capture
{
    WavWriter writer;
};

Mixer& Mixer::Instance()
{
    static Mixer* instance = [] {
        Options options;
        // A headless run gets no SDL device and renders only to capture and sinks, or just
        // advances its sources.
        options.device = !PavoIsHeadless();
        const char* capture = std::getenv("PAVO_AUDIO_CAPTURE");
        options.capturePath = capture && *capture ? capture : nullptr;
        // Never destroyed: sounds may still be released by exit-time destructors.  The exit
        // handler closes the device and completes the capture file.
        Mixer* mixer = new Mixer(options);
        g_instance = mixer;
        std::atexit(ShutdownAtExit);
        return mixer;
    }();
    return *instance;
}

bool Mixer::Exists()
{
    return g_instance != nullptr;
}

// A capture file that cannot be opened is dropped while the mixer carries on. A device that cannot
// be opened leaves mDevice null, and sound runs silent.
Mixer::Mixer(const Options& options)
{
    mAccum.resize(kMixBlockFrames * kMixChannels);
    mBlock.resize(kMixBlockFrames * kMixChannels);
    mLastTicks = ClockTicks();
    if (options.capturePath) {
        mCapture = std::make_unique<Capture>();
        if (!mCapture->writer.Open(options.capturePath, kMixRate, kMixChannels)) {
            std::fprintf(stderr, "audio: cannot write the capture file %s\n", options.capturePath);
            mCapture.reset();
        }
    }
    if (options.device) {
        auto device = std::make_unique<Device>();
        const char* failure = nullptr;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failure = SDL_GetError();
        } else {
            device->subsystem = true;
            SDL_AudioSpec want{}, have{};
            want.freq = static_cast<int>(kMixRate);
            want.format = AUDIO_S16SYS;
            want.channels = static_cast<Uint8>(kMixChannels);
            want.samples = kDeviceBufferFrames;
            want.userdata = this;
            // A capture-less lambda converts to the plain function pointer SDL expects; userdata
            // carries the mixer.
            want.callback = [](void* self, Uint8* out, int bytes) {
                static_cast<Mixer*>(self)->PullForDevice(out, bytes);
            };
            // SDL converts to whatever the device wants; the mix itself stays 44.1 kHz s16 stereo.
            device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (device->id == 0)
                failure = SDL_GetError();
        }
        if (failure) {
            std::fprintf(stderr, "audio: no output device (%s); sound runs silent\n", failure);
            if (device->subsystem)
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
        } else {
            // Counting from the frames already rendered, so the first callback's arrived count
            // covers only frames since the device opened.
            device->renderedAtPull = mRendered;
            mDevice = std::move(device);
            // Unpausing starts the callbacks that drain the feed.
            SDL_PauseAudioDevice(mDevice->id, 0);
        }
    }
}

Mixer::~Mixer()
{
    Shutdown();
}

void Mixer::Shutdown()
{
    // The device thread takes the mixer lock, so the device is closed without holding it.
    std::unique_ptr<Device> device;
    {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        device = std::move(mDevice);
    }
    // After closing, a copy of the feed's breaks is kept so DeviceBreaksSoFar still answers once
    // the device is gone.
    if (device) {
        SDL_CloseAudioDevice(device->id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        mClosedDeviceBreaks = std::make_unique<DeviceBreaks>(device->feed.Breaks());
    }
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // The exit handler and the destructor may both call this; mShutDown makes only the first one
    // do the final sync and close the capture file.
    if (mShutDown)
        return;
    Sync();
    mShutDown = true;
    if (mCapture)
        mCapture->writer.Close();
    mCapture.reset();
}

bool Mixer::HasDevice()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mDevice != nullptr;
}

// Syncing before the change means frames up to now use the old state. The recursive mutex lets the
// holder call other Mixer methods that lock again.
std::unique_lock<std::recursive_mutex> Mixer::Change()
{
    std::unique_lock<std::recursive_mutex> lock(mMutex);
    Sync();
    return lock;
}

// The target is derived from the total elapsed ticks, so rounding never accumulates. For example,
// 5,000,000 ticks × 44100 / 10,000,000 = 22050 frames. A counter that goes backwards adds nothing.
// After shutdown the time is still tracked, but nothing is rendered.
void Mixer::Sync()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    int64_t now = ClockTicks();
    if (now > mLastTicks)
        mElapsedTicks += static_cast<uint64_t>(now - mLastTicks);
    mLastTicks = now;
    if (mShutDown)
        return;
    RenderTo(mElapsedTicks * kMixRate / kTicksPerSecond);
}

void Mixer::RenderTo(uint64_t frame)
{
    // With no listeners, each source skips the whole gap in steps of at most 0x7FFFFFFF frames. A
    // gap of 5,000,000,000 frames becomes two steps of 2,147,483,647 and one of 705,032,706.
    if (!(mDevice || mCapture || !mSinks.empty()) && mRendered < frame) {
        // Nobody listens: sources only move on, in one step each however long the gap.
        std::vector<std::shared_ptr<MixerSource>> sources = mSources;
        uint64_t gap = frame - mRendered;
        for (auto& s : sources)
            for (uint64_t left = gap; left > 0;) {
                uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, 0x7FFFFFFF));
                s->Skip(n);
                left -= n;
            }
        mRendered = frame;
        return;
    }
    // With listeners, the gap is rendered in blocks of at most kMixBlockFrames.
    while (mRendered < frame) {
        uint64_t left = frame - mRendered;
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, kMixBlockFrames));
        RenderBlock(n);
        mRendered += n;
    }
}

void Mixer::RenderBlock(uint32_t frames)
{
    // Sources may detach themselves while mixing (a sound that ended), so iterate over a copy.
    std::vector<std::shared_ptr<MixerSource>> sources = mSources;
    std::fill(mAccum.begin(), mAccum.begin() + frames * kMixChannels, 0);
    for (auto& s : sources)
        s->MixInto(mAccum.data(), frames);
    // Even indexes are the left channel and odd ones the right, and 65535 means full volume. A
    // sample of 20000 at volume 32767 becomes 20000 × 32767 / 65535 = 9999 before saturation.
    for (uint32_t i = 0; i < frames * kMixChannels; ++i) {
        int64_t v = mAccum[i];
        uint16_t volume = mVolume[i & 1];
        if (volume != 65535)
            v = v * volume / 65535;
        mBlock[i] = SaturateSample(v);
    }
    const int16_t* out = mBlock.data();
    // A failed write ends capture for the rest of the run, while the mix itself goes on.
    if (mCapture && !mCapture->writer.Append(out, frames * kMixChannels)) {
        std::fprintf(stderr, "audio: the capture file could not be written further\n");
        mCapture.reset();
    }
    if (mDevice)
        mDevice->feed.Push(out, frames);
    // Sinks are called on a copy, so sinks added or removed during the calls do not disturb the
    // loop.
    auto sinks = mSinks;
    for (auto& sink : sinks)
        sink.second(out, frames);
}

// Runs on SDL's callback thread. Syncing first puts every frame up to now into the feed, and the
// frame count is bytes divided by 4: 4096 bytes ask for 1024 frames. The arrived count is the
// number of frames rendered since the previous callback.
void Mixer::PullForDevice(uint8_t* out, int bytes)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    Sync();
    int16_t* samples = reinterpret_cast<int16_t*>(out);
    const size_t frames = static_cast<size_t>(bytes) / (sizeof(int16_t) * kMixChannels);
    // Once Shutdown has moved the device out, a late callback gets silence.
    if (!mDevice) {
        std::fill(samples, samples + frames * kMixChannels, 0);
        return;
    }
    mDevice->feed.Pull(samples, frames, mRendered - mDevice->renderedAtPull);
    mDevice->renderedAtPull = mRendered;
    // Cached for DeviceBacklogFrames, which reads it without touching the feed.
    mDevice->backlog = static_cast<uint32_t>(mDevice->feed.Backlog());
}

uint32_t Mixer::DeviceBacklogFrames()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mDevice ? mDevice->backlog : 0;
}

DeviceBreaks Mixer::DeviceBreaksSoFar()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (mDevice)
        return mDevice->feed.Breaks();
    // After shutdown this is the closed device's copy; a mixer that never had a device gives empty
    // breaks.
    return mClosedDeviceBreaks ? *mClosedDeviceBreaks : DeviceBreaks{};
}

// The lock is taken without syncing, and a source already attached is not added twice.
void Mixer::Attach(std::shared_ptr<MixerSource> source)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (std::find(mSources.begin(), mSources.end(), source) == mSources.end())
        mSources.push_back(std::move(source));
}

// Matches by raw pointer, so a source can detach itself while RenderBlock iterates its own copy of
// the list.
void Mixer::Detach(const MixerSource* source)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mSources.erase(std::remove_if(mSources.begin(), mSources.end(),
                                  [&](const std::shared_ptr<MixerSource>& s) { return s.get() == source; }),
                   mSources.end());
}

// Through Change, so frames up to now keep the old volume.
void Mixer::SetOutputVolume(uint16_t left, uint16_t right)
{
    auto lock = Change();
    mVolume[0] = left;
    mVolume[1] = right;
}

void Mixer::GetOutputVolume(uint16_t& left, uint16_t& right)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    left = mVolume[0];
    right = mVolume[1];
}

uint64_t Mixer::FramesRendered()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // Syncing first makes the count follow the clock, not the last render.
    Sync();
    return mRendered;
}

// Ids come from an incrementing counter, so each sink gets its own id. RemoveSink with an unknown
// id removes nothing.
int Mixer::AddSink(MixerSink sink)
{
    auto lock = Change();
    int id = mNextSinkId++;
    mSinks.emplace_back(id, std::move(sink));
    return id;
}

void Mixer::RemoveSink(int id)
{
    auto lock = Change();
    mSinks.erase(std::remove_if(mSinks.begin(), mSinks.end(), [&](const auto& s) { return s.first == id; }),
                 mSinks.end());
}

} // namespace Pavo::Audio
