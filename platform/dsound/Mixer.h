// The one software mixer behind every sound of the process: 44.1 kHz, signed 16-bit stereo.
//
// The mix follows the platform clock.  Output frame n belongs to clock time n / 44100 s after the
// mixer started; before any change is made to what plays, the mix is rendered up to the clock's
// current frame (Change()), so each change takes effect exactly at the frame of the clock time it
// was made.  Under the manual clock the mixed stream is therefore a pure function of the calls and
// their clock times.  Rendered frames go to the sinks: the SDL device (a window run), the
// PAVO_AUDIO_CAPTURE file, and test taps.  With no sink, sources are only advanced.  The device
// plays at its own pace, so it is fed through a DeviceFeed (DeviceFeed.h) that resamples the
// clock's frames to it.
//
// Sources: DirectSound buffers and PlaySoundA are PcmVoice sources (PcmVoice.h); the music
// stand-ins add their own (a PcmVoice over decoded data, or any MixerSource that renders as it
// goes).  A source's state may only be changed while a Change() guard is held.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Pavo::Audio {

constexpr uint32_t kMixRate = 44100;
constexpr uint32_t kMixChannels = 2;

// Something that plays into the mix.  Called under the mixer lock, in clock order.
class MixerSource
{
public:
    virtual ~MixerSource() = default;
    // Adds the next `frames` output frames into mix (interleaved left, right; 32-bit sums).
    virtual void MixInto(int32_t* mix, uint32_t frames) = 0;
    // Moves on by `frames` output frames exactly as MixInto would, producing nothing.
    virtual void Skip(uint32_t frames) = 0;
};

// Receives every rendered block (interleaved left, right).
using MixerSink = std::function<void(const int16_t* frames, uint32_t count)>;

struct DeviceBreaks;

class Mixer
{
public:
    // The process's mixer, made on first use.  It opens the SDL device unless the run is headless
    // (PAVO_HEADLESS=1 or no display), and the capture file named by PAVO_AUDIO_CAPTURE.
    static Mixer& Instance();
    // Whether Instance() was made already (exit handling, tests).
    static bool Exists();

    struct Options
    {
        bool device = false;         // open an SDL audio device
        const char* capturePath = nullptr; // write the mix as a WAV file
    };
    explicit Mixer(const Options& options);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Renders up to the clock and holds the lock: every change to a source is made under it.
    std::unique_lock<std::recursive_mutex> Change();
    // Renders up to the clock (a no-op when nothing is due).
    void Sync();

    void Attach(std::shared_ptr<MixerSource> source);
    void Detach(const MixerSource* source);

    // The wave-out volume, per channel 0..65535 (full at start): a gain on the whole mix.
    void SetOutputVolume(uint16_t left, uint16_t right);
    void GetOutputVolume(uint16_t& left, uint16_t& right);

    // Frames rendered since the mixer started (its clock position after Sync).
    uint64_t FramesRendered();

    // Test taps: a sink gets every block rendered from now on; the id removes it.
    int AddSink(MixerSink sink);
    void RemoveSink(int id);

    // Closes the device and completes the capture file (rendering up to the clock first).
    void Shutdown();

    // Whether an output device is open.
    bool HasDevice();
    // Frames the clock has rendered that the device had not taken when it last asked for more.
    uint32_t DeviceBacklogFrames();
    // The breaks the device was handed so far (DeviceFeed.h), kept when it closes; none without
    // a device.
    DeviceBreaks DeviceBreaksSoFar();

private:
    struct Device;
    struct Capture;

    void RenderTo(uint64_t frame);
    void RenderBlock(uint32_t frames);
    void PullForDevice(uint8_t* out, int bytes);

    std::recursive_mutex mMutex;
    std::vector<std::shared_ptr<MixerSource>> mSources;
    std::vector<std::pair<int, MixerSink>> mSinks;
    int mNextSinkId = 1;
    uint16_t mVolume[2] = {65535, 65535};
    // Clock bookkeeping: time is summed from forward steps of the clock, so a clock that jumps
    // back (switched from real to manual) only pauses the mix.
    int64_t mLastTicks = 0;
    uint64_t mElapsedTicks = 0; // 100 ns units
    uint64_t mRendered = 0;
    std::vector<int32_t> mAccum;
    std::vector<int16_t> mBlock;
    std::unique_ptr<Device> mDevice;
    std::unique_ptr<Capture> mCapture;
    std::unique_ptr<DeviceBreaks> mClosedDeviceBreaks;
    bool mShutDown = false;
};

// The largest block rendered in one step, in frames.
constexpr uint32_t kMixBlockFrames = 1024;
// The frames the output device asks for at a time.
constexpr uint32_t kDeviceBufferFrames = 1024;

// Saturating conversion of a mixed sum (after the output gain) to a 16-bit sample.
inline int16_t SaturateSample(int64_t v)
{
    return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

} // namespace Pavo::Audio
