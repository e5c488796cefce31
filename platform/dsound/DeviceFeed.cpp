#include "platform/dsound/DeviceFeed.h"

#include <algorithm>
#include <cmath>

namespace Pavo::Audio {

DeviceFeed::DeviceFeed() : mFifo(static_cast<size_t>(kDeviceBufferFrames + kTargetBacklog) * kMixChannels, 0)
{
}

void DeviceFeed::Push(const int16_t* frames, size_t count)
{
    mFifo.insert(mFifo.end(), frames, frames + count * kMixChannels);
    // A device that stopped asking must not make the FIFO grow without end.
    if (Frames() > kMaxBacklogFrames) {
        mBreaks.cutFrames += Frames() - kMaxBacklogFrames;
        Drop(Frames() - kMaxBacklogFrames);
        mPosition = 0;
        mCutPending = true;
    }
}

double DeviceFeed::Backlog() const
{
    return std::max(0.0, static_cast<double>(Frames()) - mPosition);
}

void DeviceFeed::Drop(size_t frames)
{
    mFifo.erase(mFifo.begin(),
                mFifo.begin() + static_cast<std::ptrdiff_t>(std::min(frames, Frames()) * kMixChannels));
    if (mFifo.empty())
        mPosition = 0;
}

void DeviceFeed::Note(DeviceBreak::Kind kind, uint64_t from, uint64_t to, uint64_t away)
{
    std::vector<DeviceBreak>& places = mBreaks.places;
    const bool goesOn = kind == DeviceBreak::Cut ? false : kind == DeviceBreak::Dry ? mDry : mClamped;
    if (goesOn && !places.empty() && places.back().kind == kind)
        places.back().to = to;
    else if (places.size() < kMaxBreakPlaces)
        places.push_back({kind, from, to, away});
}

void DeviceFeed::Pull(int16_t* out, size_t count, uint64_t arrived)
{
    size_t produced = 0;
    if (count > 0) {
        const double n = static_cast<double>(count);
        // One late call moves the measure of the pace by a sixteenth of its clamped value.
        if (!mFirstPull)
            mPace += (std::clamp(static_cast<double>(arrived) / n, kMinRatio, kMaxRatio) - mPace) / 16;
        mFirstPull = false;
        const uint64_t at = mBreaks.played;
        bool cut = mCutPending;
        mCutPending = false;
        if (Backlog() >= static_cast<double>(kMaxBacklogFrames)) {
            // The device was gone for a long while: start again close to the clock.
            const size_t keep = static_cast<size_t>(n * mPace + kTargetBacklog);
            mBreaks.cutFrames += Frames() - keep;
            Drop(Frames() - keep);
            mPosition = 0;
            cut = true;
        }
        if (cut) {
            ++mBreaks.cuts;
            Note(DeviceBreak::Cut, at, at, arrived);
        }
        const double wanted = mPace + (Backlog() - n * mPace - kTargetBacklog) / (8 * n);
        double ratio = std::clamp(wanted, kMinRatio, kMaxRatio);
        const bool clamped = ratio != wanted;
        if (clamped) {
            ++mBreaks.clamped;
            Note(DeviceBreak::Clamped, at, at + count, arrived);
        }
        mClamped = clamped;
        // Interpolation reads the frame after the read position, so the position may move up to
        // the last frame.  Less than the ratio asks for is stretched over the whole buffer; less
        // than the slowest ratio fills what it can and leaves the rest silent.
        const double room = static_cast<double>(Frames()) - 1 - mPosition;
        if (room >= ratio * n) {
            produced = count;
        } else if (room >= kMinRatio * n) {
            ratio = room / n;
            produced = count;
        } else {
            ratio = kMinRatio;
            produced = room < 0 ? 0 : std::min(count, static_cast<size_t>(room / ratio) + 1);
        }
        for (size_t k = 0; k < produced; ++k) {
            const double at = mPosition + static_cast<double>(k) * ratio;
            const size_t frame = static_cast<size_t>(at);
            const double fraction = at - static_cast<double>(frame);
            for (size_t c = 0; c < kMixChannels; ++c) {
                const double s0 = mFifo[frame * kMixChannels + c];
                const double s1 = fraction > 0 ? mFifo[(frame + 1) * kMixChannels + c] : s0;
                out[k * kMixChannels + c] = SaturateSample(std::lround(s0 + (s1 - s0) * fraction));
            }
        }
        const double end = mPosition + static_cast<double>(produced) * ratio;
        const size_t passed = std::min(static_cast<size_t>(end), Frames());
        mPosition = end - static_cast<double>(passed);
        Drop(passed);
        if (produced < count) {
            ++mBreaks.dry;
            Note(DeviceBreak::Dry, at + produced, at + count, arrived);
        }
        mDry = produced < count;
        mBreaks.played += count;
    }
    // The clock has not got that far yet (or the device is far faster than it).
    std::fill(out + produced * kMixChannels, out + count * kMixChannels, 0);
}

} // namespace Pavo::Audio
