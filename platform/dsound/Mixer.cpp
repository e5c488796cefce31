#include "platform/dsound/Mixer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include <SDL2/SDL.h>

#include "platform/dsound/WavWriter.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinMessageBox.h"
#include "platform/win32/WinTime.h"

namespace Pavo::Audio {

namespace {

constexpr uint64_t kTicksPerSecond = 10000000; // the platform counter's 100 ns units

int64_t ClockTicks()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

Mixer* g_instance = nullptr;

void ShutdownAtExit()
{
    if (g_instance)
        g_instance->Shutdown();
}

} // namespace

// The SDL device plays at its own pace, which is never exactly the clock's: a sound card's crystal
// drifts, and SDL's disk driver runs as fast as it is told.  The mix stays on the clock (positions,
// end of play and the capture file follow it); what the clock has rendered waits in a FIFO, and
// each device callback resamples from it at the ratio that keeps the FIFO near a small target.
// The ratio follows a smoothed measure of the device's pace (clock frames per device frame) and
// leans towards the target by an eighth of the error per callback, so the device is never left
// without sound nor handed a splice while its pace stays within the ratio's range.  The FIFO
// starts with one device buffer of silence.
struct Mixer::Device
{
    SDL_AudioDeviceID id = 0;
    bool subsystem = false;
    std::deque<int16_t> fifo;   // interleaved; its first frame is the one under the read position
    double position = 0;        // the read position's fraction past that frame, 0 <= position < 1
    double pace = 1;            // clock frames per device frame, smoothed
    uint64_t renderedAtPull = 0; // mRendered at the last callback
    uint32_t backlog = 0;        // frames left after the last callback
};

namespace {

// What the FIFO should hold after a callback: a quarter buffer absorbs a callback that comes a
// little early without stretching.
constexpr double kTargetBacklog = kDeviceBufferFrames / 4.0;
// The range of the resampling ratio.  A device outside it (or a clock that stops) runs dry now
// and then and is given silence for the rest of the buffer.
constexpr double kMinRatio = 0.25;
constexpr double kMaxRatio = 4.0;
// A device that stalled this long is not caught up on: the backlog is dropped to the target.
constexpr size_t kMaxBacklogFrames = kMixRate / 2;

size_t FifoFrames(const std::deque<int16_t>& fifo)
{
    return fifo.size() / kMixChannels;
}

void DropFrames(std::deque<int16_t>& fifo, size_t frames)
{
    fifo.erase(fifo.begin(), fifo.begin() + static_cast<std::ptrdiff_t>(frames * kMixChannels));
}

} // namespace

struct Mixer::Capture
{
    WavWriter writer;
};

Mixer& Mixer::Instance()
{
    static Mixer* instance = [] {
        Options options;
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
            device->fifo.assign(kDeviceBufferFrames * kMixChannels, 0);
            device->renderedAtPull = mRendered;
            mDevice = std::move(device);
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
    if (device) {
        SDL_CloseAudioDevice(device->id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::lock_guard<std::recursive_mutex> lock(mMutex);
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

std::unique_lock<std::recursive_mutex> Mixer::Change()
{
    std::unique_lock<std::recursive_mutex> lock(mMutex);
    Sync();
    return lock;
}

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
    for (uint32_t i = 0; i < frames * kMixChannels; ++i) {
        int64_t v = mAccum[i];
        uint16_t volume = mVolume[i & 1];
        if (volume != 65535)
            v = v * volume / 65535;
        mBlock[i] = SaturateSample(v);
    }
    const int16_t* out = mBlock.data();
    if (mCapture && !mCapture->writer.Append(out, frames * kMixChannels)) {
        std::fprintf(stderr, "audio: the capture file could not be written further\n");
        mCapture.reset();
    }
    if (mDevice) {
        mDevice->fifo.insert(mDevice->fifo.end(), out, out + frames * kMixChannels);
        // A device that stopped asking must not make the FIFO grow without end.
        size_t have = FifoFrames(mDevice->fifo);
        if (have > kMaxBacklogFrames) {
            DropFrames(mDevice->fifo, have - kMaxBacklogFrames);
            mDevice->position = 0;
        }
    }
    auto sinks = mSinks;
    for (auto& sink : sinks)
        sink.second(out, frames);
}

void Mixer::PullForDevice(uint8_t* out, int bytes)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    Sync();
    int16_t* samples = reinterpret_cast<int16_t*>(out);
    const size_t wanted = static_cast<size_t>(bytes) / (sizeof(int16_t) * kMixChannels);
    size_t produced = 0;
    if (mDevice && wanted > 0) {
        Device& d = *mDevice;
        const double n = static_cast<double>(wanted);
        // The device's pace: the clock frames that came since its last call per frame it asks
        // for.  One late call moves the measure by a sixteenth of its clamped value.
        const double arrived = static_cast<double>(mRendered - d.renderedAtPull);
        d.renderedAtPull = mRendered;
        d.pace += (std::clamp(arrived / n, kMinRatio, kMaxRatio) - d.pace) / 16;

        double backlog = static_cast<double>(FifoFrames(d.fifo)) - d.position;
        if (backlog >= static_cast<double>(kMaxBacklogFrames)) {
            // The device was gone for a long while: start again close to the clock.
            const size_t keep = static_cast<size_t>(n * d.pace + kTargetBacklog);
            DropFrames(d.fifo, FifoFrames(d.fifo) - keep);
            d.position = 0;
            backlog = static_cast<double>(keep);
        }
        double ratio = std::clamp(d.pace + (backlog - n * d.pace - kTargetBacklog) / (8 * n), kMinRatio, kMaxRatio);
        // Interpolation reads the frame after the read position, so the position may move up to
        // the last frame.  Less than the ratio asks for is stretched over the whole buffer; less
        // than the slowest ratio fills what it can and leaves the rest silent.
        const double room = static_cast<double>(FifoFrames(d.fifo)) - 1 - d.position;
        if (room >= ratio * n) {
            produced = wanted;
        } else if (room >= kMinRatio * n) {
            ratio = room / n;
            produced = wanted;
        } else {
            ratio = kMinRatio;
            produced = room < 0 ? 0 : std::min(wanted, static_cast<size_t>(room / ratio) + 1);
        }
        for (size_t k = 0; k < produced; ++k) {
            const double at = d.position + static_cast<double>(k) * ratio;
            const size_t frame = static_cast<size_t>(at);
            const double fraction = at - static_cast<double>(frame);
            for (size_t c = 0; c < kMixChannels; ++c) {
                const double s0 = d.fifo[frame * kMixChannels + c];
                const double s1 = fraction > 0 ? d.fifo[(frame + 1) * kMixChannels + c] : s0;
                samples[k * kMixChannels + c] = SaturateSample(std::lround(s0 + (s1 - s0) * fraction));
            }
        }
        const double end = d.position + static_cast<double>(produced) * ratio;
        const size_t passed = std::min(static_cast<size_t>(end), FifoFrames(d.fifo));
        DropFrames(d.fifo, passed);
        d.position = end - static_cast<double>(passed);
        if (d.fifo.empty())
            d.position = 0;
        d.backlog = static_cast<uint32_t>(std::max(0.0, static_cast<double>(FifoFrames(d.fifo)) - d.position));
    }
    // The clock has not got that far yet (or the device is far faster than it).
    std::fill(samples + produced * kMixChannels, samples + wanted * kMixChannels, 0);
}

uint32_t Mixer::DeviceBacklogFrames()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mDevice ? mDevice->backlog : 0;
}

void Mixer::Attach(std::shared_ptr<MixerSource> source)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (std::find(mSources.begin(), mSources.end(), source) == mSources.end())
        mSources.push_back(std::move(source));
}

void Mixer::Detach(const MixerSource* source)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mSources.erase(std::remove_if(mSources.begin(), mSources.end(),
                                  [&](const std::shared_ptr<MixerSource>& s) { return s.get() == source; }),
                   mSources.end());
}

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
    Sync();
    return mRendered;
}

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
