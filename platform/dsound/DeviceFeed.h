// What the mixer hands an output device that keeps its own pace.
//
// The mix follows the platform clock; a device plays by its own crystal (or, with SDL's disk
// driver, as fast as it is told), so the two never agree exactly.  The frames the clock has
// rendered wait here, and each time the device asks for a buffer they are resampled (linear
// interpolation) at the ratio that keeps a small backlog: the ratio follows a smoothed measure of
// the device's pace (clock frames per device frame) and leans towards the target backlog by an
// eighth of the error per buffer.  So the device is never handed a splice nor left without sound
// while its pace stays within the ratio's range, and a change to the mix reaches it within about
// one device buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/dsound/Mixer.h"

namespace Pavo::Audio {

// A place where the device was handed a break in the signal, in the device's own frames
// (counted from its first buffer): the break lies in [from, to].
struct DeviceBreak
{
    enum Kind { Cut, Dry, Clamped };
    Kind kind;
    uint64_t from;
    uint64_t to;
    uint64_t away; // clock frames rendered since the device asked before (how long it was gone)
};
// Every break the feed made, so a judge of the device's output can tell them from faults.
struct DeviceBreaks
{
    size_t cuts = 0;                 // stalls cut short (the backlog dropped to the clock)
    uint64_t cutFrames = 0;          // clock frames dropped by them
    size_t dry = 0;                  // buffers that ran dry and ended in silence
    size_t clamped = 0;              // buffers whose ratio had to be held inside its range
    std::vector<DeviceBreak> places; // where, merged while one goes on
    uint64_t played = 0;             // device frames handed out
};

class DeviceFeed
{
public:
    // The backlog aimed at after each buffer: a quarter buffer absorbs a buffer asked for a
    // little early without stretching.
    static constexpr double kTargetBacklog = kDeviceBufferFrames / 4.0;
    // The range of the resampling ratio.  A device outside it (or a clock that stops) runs dry
    // now and then and is given silence for the rest of the buffer.
    static constexpr double kMinRatio = 0.125;
    static constexpr double kMaxRatio = 8.0;
    // A device that stalled this long is not caught up on: the backlog is cut to one buffer and
    // the target (one splice).
    static constexpr size_t kMaxBacklogFrames = kMixRate / 2;
    // How many break places are kept (the counts go on).
    static constexpr size_t kMaxBreakPlaces = 256;

    // Starts with the device's first buffer and the target backlog waiting, in silence.
    DeviceFeed();

    // Frames the clock has rendered (interleaved left, right).
    void Push(const int16_t* frames, size_t count);
    // Fills `count` device frames.  `arrived` is the number of clock frames rendered since the
    // previous call, the measure of the device's pace (the first call has no previous one).
    void Pull(int16_t* out, size_t count, uint64_t arrived);

    // Frames waiting to be played (after the read position).
    double Backlog() const;
    // The device's pace as measured so far: clock frames per device frame.
    double Pace() const { return mPace; }
    // The breaks made so far.
    const DeviceBreaks& Breaks() const { return mBreaks; }

private:
    size_t Frames() const { return mFifo.size() / kMixChannels; }
    void Drop(size_t frames);
    void Note(DeviceBreak::Kind kind, uint64_t from, uint64_t to, uint64_t away);

    std::deque<int16_t> mFifo; // its first frame is the one under the read position
    double mPosition = 0;      // the read position's fraction past that frame, 0 <= mPosition < 1
    double mPace = 1;
    bool mFirstPull = true;
    DeviceBreaks mBreaks;
    bool mCutPending = false; // Push dropped frames the device has not been handed yet
    bool mDry = false;        // the last buffer ended in silence
    bool mClamped = false;    // the last buffer's ratio was held inside the range
};

} // namespace Pavo::Audio
