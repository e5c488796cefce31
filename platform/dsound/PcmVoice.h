// A voice over PCM data in memory (8-bit unsigned or 16-bit signed, mono or stereo, any rate from
// 100 Hz to 100 kHz), played into the mixer: position, frequency, volume and pan, looping.
//
// The data is shared (DirectSound duplicates share one buffer); each voice has its own state.
// Resampling steps through the source in 32.32 fixed point with linear interpolation, so a
// 44.1 kHz source at its own rate is copied sample for sample, and skipping n frames lands where
// mixing them would.  Gains are Q16 per output channel: 65536 passes a sample unchanged.
//
// Every setter must be called under the mixer's Change() guard.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dsound/Mixer.h"

namespace Pavo::Audio {

struct PcmFormat
{
    uint16_t channels = 2;      // 1 or 2
    uint16_t bitsPerSample = 16; // 8 (unsigned) or 16 (signed)
    uint32_t rate = kMixRate;
    uint32_t BlockAlign() const { return channels * bitsPerSample / 8u; }
};

// The bytes of a sound; shared by every voice that plays them.
struct PcmData
{
    PcmFormat format;
    std::vector<uint8_t> bytes;
    uint32_t Frames() const { return static_cast<uint32_t>(bytes.size() / format.BlockAlign()); }
};

class PcmVoice : public MixerSource
{
public:
    explicit PcmVoice(std::shared_ptr<PcmData> data);

    void MixInto(int32_t* mix, uint32_t frames) override;
    void Skip(uint32_t frames) override;

    void Play(bool looping);
    void Stop(); // keeps the position
    bool IsPlaying() const { return mPlaying; }
    bool IsLooping() const { return mLooping; }

    // Position in whole source frames.
    uint32_t Position() const { return static_cast<uint32_t>(mPos >> 32); }
    void SetPosition(uint32_t frame);

    // Where a loop starts again (frame, 0 by default): frames before it play only once.
    void SetLoopStart(uint32_t frame);
    uint32_t LoopStart() const { return mLoopStart; }

    void SetFrequency(uint32_t hz);
    uint32_t Frequency() const { return mFrequency; }

    // Gain of each output channel, Q16 (65536 = unity).
    void SetGains(uint32_t left, uint32_t right);

    const std::shared_ptr<PcmData>& Data() const { return mData; }

    // Called (under the mixer lock) when a one-shot play reaches its end.
    void SetOnEnd(std::function<void()> onEnd) { mOnEnd = std::move(onEnd); }

private:
    void Advance(int32_t* mix, uint32_t frames);
    int32_t Sample(uint32_t frame, uint32_t channel) const;

    std::shared_ptr<PcmData> mData;
    uint64_t mPos = 0; // 32.32 source frames
    uint64_t mStep = 1ull << 32;
    uint32_t mFrequency;
    uint32_t mLoopStart = 0;
    uint32_t mGain[2] = {65536, 65536};
    bool mPlaying = false;
    bool mLooping = false;
    std::function<void()> mOnEnd;
};

// Q16 gains from a DirectSound-style volume and pan in hundredths of a decibel: the volume
// (-10000..0) scales both channels by 10^(v/2000); a pan attenuates the other channel by |pan|.
// -10000 or below is silence.
void GainsFromVolumePan(int32_t volume, int32_t pan, uint32_t& left, uint32_t& right);

} // namespace Pavo::Audio
