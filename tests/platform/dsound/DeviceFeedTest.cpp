// The feed between the clock's mix and a device at its own pace, driven without a device: the
// clock renders a known signal and the "device" asks for buffers at a chosen pace with uneven
// gaps, as a loaded machine gives them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include <gtest/gtest.h>

#include "platform/dsound/DeviceFeed.h"
#include "tests/platform/dsound/SoundTestUtil.h"

using Pavo::Audio::DeviceFeed;
using Pavo::Audio::kDeviceBufferFrames;

namespace {

// The clock's side.  The left channel counts the clock's frames, 16 steps a frame, up and down
// again every 8192 frames, so what the device hears on it is where in the clock's stream it is:
// linear interpolation keeps a ramp a ramp, and every frame skipped or played twice shows.  The right
// channel is a 149 Hz sine, to judge the sound as a listener would.
class Clock
{
public:
    Clock() : mSine(44100)
    {
        for (size_t i = 0; i < 44100; ++i)
            mSine[i] = static_cast<int16_t>(
                std::lround(8192 * std::sin(2 * M_PI * 149 * static_cast<double>(i) / 44100)));
    }
    // Renders `frames` more frames into the feed.
    void Render(DeviceFeed& feed, size_t frames)
    {
        std::vector<int16_t> block(2 * frames);
        for (size_t i = 0; i < frames; ++i, ++mFrame) {
            const int up = static_cast<int>(mFrame % 8192);
            block[2 * i] = static_cast<int16_t>(std::min(32767, -32768 + 16 * (up < 4096 ? up : 8192 - up)));
            block[2 * i + 1] = mSine[mFrame % 44100];
        }
        feed.Push(block.data(), frames);
    }
    uint64_t Frame() const { return mFrame; }

private:
    std::vector<int16_t> mSine;
    uint64_t mFrame = 0;
};

// Slips in the clock's stream as heard on the left channel from frame `from` on: a single frame
// whose step is larger or smaller than both its neighbours' (a frame skipped or repeated; a change
// of the resampling ratio changes the step for good).  Steps near the turns are left out.
size_t TimelineSlips(const std::vector<int16_t>& heard, size_t from)
{
    const size_t frames = heard.size() / 2;
    auto step = [&](size_t i, int& value) {
        const int a = heard[2 * (i - 1)], b = heard[2 * i];
        value = std::abs(b - a);
        return std::abs(a) < 32768 - 16 * 9 && std::abs(b) < 32768 - 16 * 9;
    };
    size_t slips = 0;
    for (size_t i = from + 2; i + 1 < frames; ++i) {
        int before, now, after;
        if (step(i - 1, before) && step(i, now) && step(i + 1, after) &&
            (now - std::max(before, after) > 4 || std::min(before, after) - now > 4))
            ++slips;
    }
    return slips;
}

// The device's side: asks for one buffer after the clock rendered `arrived` frames.
void Ask(DeviceFeed& feed, Clock& clock, size_t arrived, std::vector<int16_t>& heard,
         size_t frames = kDeviceBufferFrames)
{
    clock.Render(feed, arrived);
    std::vector<int16_t> buffer(2 * frames, 12345);
    feed.Pull(buffer.data(), frames, arrived);
    heard.insert(heard.end(), buffer.begin(), buffer.end());
}

// The device at the clock's pace for `times` buffers.
void AskSteadily(DeviceFeed& feed, Clock& clock, std::vector<int16_t>& heard, int times)
{
    for (int i = 0; i < times; ++i)
        Ask(feed, clock, kDeviceBufferFrames, heard);
}

// The first frame that is not silence (the feed starts with a buffer of it).
size_t FirstSound(const std::vector<int16_t>& heard)
{
    size_t i = 0;
    while (2 * i + 1 < heard.size() && heard[2 * i] == 0 && heard[2 * i + 1] == 0)
        ++i;
    return i;
}

} // namespace

TEST(DeviceFeed, FollowsADeviceAtAnyPaceWithoutASeamAndWithinOneBuffer)
{
    // Clock frames per device frame: far faster and slower devices than any sound card, a crystal
    // that drifts a little, and the clock's own pace.
    for (double pace : {0.3, 0.6, 0.97, 1.0, 1.03, 1.8, 3.5}) {
        SCOPED_TRACE("pace " + std::to_string(pace));
        DeviceFeed feed;
        Clock clock;
        std::vector<int16_t> heard;
        std::mt19937 random(7);
        std::uniform_real_distribution<double> unevenness(0.6, 1.4);
        std::vector<double> backlog;
        while (clock.Frame() < 20 * 44100u) {
            Ask(feed, clock,
                static_cast<size_t>(std::lround(kDeviceBufferFrames * pace * unevenness(random))), heard);
            if (clock.Frame() > 5 * 44100u)
                backlog.push_back(feed.Backlog());
        }
        const size_t start = FirstSound(heard);
        const SoundTest::SeamReport seams = SoundTest::FindSeams(heard, start, 1000, 1);
        EXPECT_EQ(seams.seams, 0u) << "largest second difference " << seams.worst << " at frame "
                                   << seams.worstAt;
        EXPECT_EQ(TimelineSlips(heard, start), 0u);
        // Nothing dropped or played twice: the device heard every cycle the clock rendered but
        // those still waiting.
        const double cycles = (static_cast<double>(clock.Frame()) - feed.Backlog()) * 149 / 44100;
        EXPECT_NEAR(static_cast<double>(SoundTest::RisingCrossings(heard, 1, start)), cycles, 1.5);
        EXPECT_NEAR(feed.Pace(), pace, pace * 0.1);
        // Nothing to report: no break was made.
        const Pavo::Audio::DeviceBreaks& breaks = feed.Breaks();
        EXPECT_EQ(breaks.cuts + breaks.dry + breaks.clamped, 0u);
        EXPECT_TRUE(breaks.places.empty());
        EXPECT_EQ(breaks.played, heard.size() / 2);
        std::sort(backlog.begin(), backlog.end());
        std::printf("pace %.2f: median backlog %.0f frames, largest %.0f, largest second difference %d\n",
                    pace, backlog[backlog.size() / 2], backlog.back(), seams.worst);
        EXPECT_LE(backlog[backlog.size() / 2], kDeviceBufferFrames) << "a change is heard within a buffer";
        EXPECT_LE(backlog.back(), kDeviceBufferFrames * pace * 1.5 + DeviceFeed::kTargetBacklog);
    }
}

TEST(DeviceFeed, AStalledDeviceIsCaughtUpOnOrDroppedToTheClock)
{
    struct Case
    {
        size_t stall; // clock frames rendered while the device did not ask
        bool splice;  // the backlog is dropped (one seam) rather than caught up on
    };
    for (Case c : {Case{44100 / 5, false}, Case{44100 * 3 / 4, true}}) {
        SCOPED_TRACE("stall of " + std::to_string(c.stall) + " frames");
        DeviceFeed feed;
        Clock clock;
        std::vector<int16_t> heard;
        AskSteadily(feed, clock, heard, 100);
        const size_t before = heard.size() / 2;
        Ask(feed, clock, c.stall, heard);
        int asked = 0;
        while (feed.Backlog() > kDeviceBufferFrames && asked < 100) {
            Ask(feed, clock, kDeviceBufferFrames, heard);
            ++asked;
        }
        EXPECT_LT(asked, 40) << "back within a buffer of the clock";
        AskSteadily(feed, clock, heard, 100);
        const SoundTest::SeamReport seams = SoundTest::FindSeams(heard, FirstSound(heard), 1000, 1);
        const size_t slips = TimelineSlips(heard, FirstSound(heard));
        const Pavo::Audio::DeviceBreaks& breaks = feed.Breaks();
        if (c.splice) {
            EXPECT_GE(slips, 1u);
            EXPECT_GE(seams.seams, 1u);
            EXPECT_GE(seams.worstAt, before);
            EXPECT_LT(seams.worstAt, before + kDeviceBufferFrames);
            // The one splice is reported where it was made, with how long the device was gone
            // and what was dropped.
            EXPECT_EQ(breaks.cuts, 1u);
            ASSERT_EQ(breaks.places.size(), 1u);
            EXPECT_EQ(breaks.places[0].kind, Pavo::Audio::DeviceBreak::Cut);
            EXPECT_EQ(breaks.places[0].from, before);
            EXPECT_EQ(breaks.places[0].to, before);
            EXPECT_EQ(breaks.places[0].away, c.stall);
            EXPECT_GT(breaks.cutFrames, c.stall - DeviceFeed::kMaxBacklogFrames);
            EXPECT_LT(breaks.cutFrames, c.stall);
            for (size_t at : seams.at) {
                EXPECT_GE(at, before);
                EXPECT_LE(at, before + 2);
            }
        } else {
            EXPECT_EQ(seams.seams, 0u)
                << "largest second difference " << seams.worst << " at frame " << seams.worstAt;
            EXPECT_EQ(slips, 0u);
            EXPECT_TRUE(breaks.places.empty());
            EXPECT_EQ(breaks.cuts + breaks.cutFrames + breaks.dry + breaks.clamped, 0u);
        }
        EXPECT_EQ(breaks.played, heard.size() / 2);
    }
}

TEST(DeviceFeed, AClockThatStopsRunsTheDeviceIntoSilenceAndBack)
{
    DeviceFeed feed;
    Clock clock;
    std::vector<int16_t> heard;
    AskSteadily(feed, clock, heard, 50);
    const size_t before = heard.size() / 2;
    for (int i = 0; i < 10; ++i)
        Ask(feed, clock, 0, heard);
    const size_t stopped = heard.size() / 2;
    // What waited is played out (stretched, never repeated), then silence: no stale buffer, no
    // leftover of an earlier call.
    std::vector<int16_t> tail(
        heard.begin() + static_cast<std::ptrdiff_t>(2 * (stopped - kDeviceBufferFrames)), heard.end());
    EXPECT_EQ(SoundTest::Rms(tail), 0.0);
    const std::vector<int16_t> played(
        heard.begin(), heard.begin() + 2 * static_cast<std::ptrdiff_t>(before + kDeviceBufferFrames));
    EXPECT_EQ(SoundTest::FindSeams(played, FirstSound(heard), 1000, 1).seams, 0u);
    EXPECT_EQ(TimelineSlips(played, FirstSound(heard)), 0u);
    EXPECT_LT(feed.Backlog(), 1.0);
    // The silence is reported as one break, from its first frame to the end of the last buffer
    // that ran dry.
    size_t silence = stopped;
    while (silence > 0 && heard[2 * (silence - 1)] == 0 && heard[2 * (silence - 1) + 1] == 0)
        --silence;
    const Pavo::Audio::DeviceBreaks breaks = feed.Breaks();
    EXPECT_GE(breaks.dry, 9u);
    ASSERT_EQ(breaks.places.size(), 1u);
    EXPECT_EQ(breaks.places[0].kind, Pavo::Audio::DeviceBreak::Dry);
    EXPECT_EQ(breaks.places[0].from, silence);
    EXPECT_EQ(breaks.places[0].to, stopped);
    EXPECT_EQ(breaks.cuts + breaks.clamped, 0u);
    // The clock goes on: so does the sound, and odd sizes are filled whole.
    for (size_t frames : {size_t{1}, size_t{333}, size_t{0}, size_t{kDeviceBufferFrames}})
        Ask(feed, clock, kDeviceBufferFrames, heard, frames);
    AskSteadily(feed, clock, heard, 50);
    EXPECT_EQ(heard.size() / 2, stopped + 1 + 333 + 51 * kDeviceBufferFrames);
    std::vector<int16_t> resumed(heard.end() - 2 * 20 * kDeviceBufferFrames, heard.end());
    EXPECT_GT(SoundTest::Rms(resumed), 4000.0);
    EXPECT_EQ(SoundTest::FindSeams(resumed, 0, 1000, 1).seams, 0u);
    EXPECT_EQ(TimelineSlips(resumed, 0), 0u);
    // The sound back is no break of its own (a one-frame buffer cannot lean its ratio as far as
    // the backlog asks, which is reported, but nothing is cut and nothing more runs dry).
    EXPECT_EQ(feed.Breaks().dry, breaks.dry);
    EXPECT_EQ(feed.Breaks().cuts, 0u);
    for (size_t i = 1; i < feed.Breaks().places.size(); ++i)
        EXPECT_EQ(feed.Breaks().places[i].kind, Pavo::Audio::DeviceBreak::Clamped);
}
