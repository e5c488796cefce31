#include "platform/dsound/PcmVoice.h"

#include <cmath>

namespace Pavo::Audio {

namespace {

uint64_t StepFor(uint32_t hz)
{
    return (static_cast<uint64_t>(hz) << 32) / kMixRate;
}

uint32_t GainQ16(int32_t hundredthsDb)
{
    if (hundredthsDb <= -10000)
        return 0;
    if (hundredthsDb >= 0)
        return 65536;
    return static_cast<uint32_t>(std::lround(65536.0 * std::pow(10.0, hundredthsDb / 2000.0)));
}

} // namespace

void GainsFromVolumePan(int32_t volume, int32_t pan, uint32_t& left, uint32_t& right)
{
    // The attenuations add in decibels, so they are summed before one conversion.
    left = GainQ16(volume - (pan > 0 ? pan : 0));
    right = GainQ16(volume - (pan < 0 ? -pan : 0));
    if (volume <= -10000)
        left = right = 0;
}

PcmVoice::PcmVoice(std::shared_ptr<PcmData> data) : mData(std::move(data)), mFrequency(mData->format.rate)
{
    mStep = StepFor(mFrequency);
}

void PcmVoice::Play(bool looping)
{
    mPlaying = true;
    mLooping = looping;
}

void PcmVoice::Stop()
{
    mPlaying = false;
}

void PcmVoice::SetPosition(uint32_t frame)
{
    uint32_t frames = mData->Frames();
    mPos = static_cast<uint64_t>(frame < frames ? frame : frames) << 32;
}

void PcmVoice::SetLoopStart(uint32_t frame)
{
    uint32_t frames = mData->Frames();
    mLoopStart = frame < frames ? frame : 0;
}

void PcmVoice::SetFrequency(uint32_t hz)
{
    mFrequency = hz;
    mStep = StepFor(hz);
}

void PcmVoice::SetGains(uint32_t left, uint32_t right)
{
    mGain[0] = left;
    mGain[1] = right;
}

int32_t PcmVoice::Sample(uint32_t frame, uint32_t channel) const
{
    const PcmFormat& f = mData->format;
    size_t index = static_cast<size_t>(frame) * f.channels + (f.channels == 2 ? channel : 0);
    if (f.bitsPerSample == 8)
        return (static_cast<int32_t>(mData->bytes[index]) - 128) * 256;
    const uint8_t* p = &mData->bytes[index * 2];
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

void PcmVoice::MixInto(int32_t* mix, uint32_t frames)
{
    Advance(mix, frames);
}

void PcmVoice::Skip(uint32_t frames)
{
    Advance(nullptr, frames);
}

// Plays `frames` output frames in runs that end at the end of the data, where a loop wraps (the
// fraction carries over, so the loop has no seam) and a one-shot stops.
void PcmVoice::Advance(int32_t* mix, uint32_t frames)
{
    const uint32_t length = mData->Frames();
    const uint64_t end = static_cast<uint64_t>(length) << 32;
    const uint32_t loopFrame = mLoopStart < length ? mLoopStart : 0;
    const uint64_t loopStart = static_cast<uint64_t>(loopFrame) << 32;
    while (frames > 0 && mPlaying) {
        if (length == 0 || mStep == 0) {
            mPlaying = false;
            break;
        }
        if (mPos >= end) {
            if (mLooping) {
                mPos = loopStart + (mPos - end) % (end - loopStart);
            } else {
                mPlaying = false;
                mPos = 0;
                if (mOnEnd)
                    mOnEnd();
                break;
            }
        }
        if (!mix && mLooping) {
            // Nobody listens: a loop lands where stepping through every frame would.
            unsigned __int128 moved = static_cast<unsigned __int128>(mStep) * frames + mPos;
            if (moved >= end)
                moved = loopStart + (moved - end) % (end - loopStart);
            mPos = static_cast<uint64_t>(moved);
            frames = 0;
            break;
        }
        uint64_t untilEnd = (end - mPos + mStep - 1) / mStep;
        uint32_t run = static_cast<uint32_t>(untilEnd < frames ? untilEnd : frames);
        if (mix) {
            for (uint32_t i = 0; i < run; ++i) {
                uint32_t index = static_cast<uint32_t>(mPos >> 32);
                int64_t frac = static_cast<int64_t>((mPos & 0xFFFFFFFFu) >> 16); // Q16
                uint32_t next = index + 1;
                for (uint32_t c = 0; c < kMixChannels; ++c) {
                    int64_t s0 = Sample(index, c);
                    int64_t s = s0;
                    if (frac) {
                        // Past the last frame a loop continues at its start; a one-shot is silent.
                        int64_t s1 = next < length ? Sample(next, c) : mLooping ? Sample(loopFrame, c) : 0;
                        s = s0 + (((s1 - s0) * frac) >> 16);
                    }
                    mix[2 * i + c] += static_cast<int32_t>((s * mGain[c] + 32768) >> 16);
                }
                mPos += mStep;
            }
            mix += 2 * run;
        } else {
            mPos += mStep * run;
        }
        frames -= run;
    }
    // A one-shot whose last frame was just mixed ends now, not at the next block.
    if (mPlaying && !mLooping && mPos >= end) {
        mPlaying = false;
        mPos = 0;
        if (mOnEnd)
            mOnEnd();
    }
}

} // namespace Pavo::Audio
