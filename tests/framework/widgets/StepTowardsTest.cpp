// The stepping functions, float for float, and the random jitter built on them.
#include "framework/widgets/StepTowards.h"
#include "framework/base/Random.h"
#include "framework/widgets/RandomShake.h"

#include "platform/win32/WinRand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

using namespace Pavo;

namespace {

struct Stepped
{
    float value;
    bool arrived;
    bool operator==(const Stepped&) const = default;
};

template <class Fn> std::vector<Stepped> Steps(Fn fn, float start, float step, float target, int calls)
{
    std::vector<Stepped> out;
    float value = start;
    for (int i = 0; i < calls; ++i) {
        const bool arrived = fn(value, step, target);
        out.push_back({value, arrived});
    }
    return out;
}

void PrintTo(const Stepped& s, std::ostream* os)
{
    *os << s.value << (s.arrived ? " arrived" : "");
}

} // namespace

TEST(StepTowards, Sequences)
{
    struct Case
    {
        float start, step, target;
        std::vector<Stepped> expected;
    };
    const Case cases[] = {
        // A gap of exactly one step is stepped (false); arrival is reported on the next call.
        {0.0f, 0.25f, 1.0f, {{0.25f, false}, {0.5f, false}, {0.75f, false}, {1.0f, false}, {1.0f, true}}},
        {1.0f, 0.25f, 0.0f, {{0.75f, false}, {0.5f, false}, {0.25f, false}, {0.0f, false}, {0.0f, true}}},
        // A gap below one step lands on the target at once.
        {0.9f, 0.25f, 1.0f, {{1.0f, true}, {1.0f, true}}},
        {-3.0f, 2.0f, 0.5f, {{-1.0f, false}, {0.5f, true}}},
        // Already there, whatever the step.
        {2.0f, 0.0f, 2.0f, {{2.0f, true}}},
        // A step of 0 never moves.
        {1.0f, 0.0f, 2.0f, {{1.0f, false}, {1.0f, false}}},
        // Single precision: the last gap, 0.3f - 0.2f, is a little more than 0.1f, so it is stepped
        // (landing exactly on 0.3f) rather than snapped.
        {0.0f, 0.1f, 0.3f, {{0.1f, false}, {0.2f, false}, {0.3f, false}, {0.3f, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " by " << c.step << " to " << c.target);
        EXPECT_EQ(c.expected, Steps(StepTowards, c.start, c.step, c.target, int(c.expected.size())));
    }
}

TEST(StepTowards, AngleGoesTheShorterWayAndWraps)
{
    // From 0.1 toward 6.2: downward through 0, wrapping to just below 2 pi.
    const std::vector<Stepped> down = {
        {0.05f, false}, {0.0f, false}, {-0.05f + TWO_PI_F, false}, {6.2f, true}, {6.2f, true}};
    EXPECT_EQ(down, Steps(StepAngleTowards, 0.1f, 0.05f, 6.2f, 5));
    EXPECT_LT(down[2].value, TWO_PI_F);

    // From 6.2 toward 0.1: upward through 2 pi, wrapping to 0 and on.
    const float up1 = 6.2f + 0.05f;
    const float up2 = up1 + 0.05f - TWO_PI_F;
    const float up3 = up2 + 0.05f;
    const std::vector<Stepped> up = {{up1, false}, {up2, false}, {up3, false}, {0.1f, true}};
    EXPECT_EQ(up, Steps(StepAngleTowards, 6.2f, 0.05f, 0.1f, 4));

    // Within half a turn no wrap happens.
    EXPECT_EQ((std::vector<Stepped>{{1.5f, false}, {2.0f, false}, {2.0f, true}}),
              Steps(StepAngleTowards, 1.0f, 0.5f, 2.0f, 3));
    // Exactly half a turn apart (pi) is not more than pi: the direct way.
    EXPECT_EQ((std::vector<Stepped>{{1.0f, false}}), Steps(StepAngleTowards, 0.0f, 1.0f, PI_F, 1));
}

TEST(StepTowards, NormalizeAngle)
{
    struct Case
    {
        float in, out;
    };
    const Case cases[] = {
        {-0.5f, TWO_PI_F - 0.5f},
        {0.0f, 0.0f},
        {TWO_PI_F, 0.0f},
        {-TWO_PI_F, 0.0f},
        {7.0f, 7.0f - TWO_PI_F},
        {13.0f, 13.0f - TWO_PI_F - TWO_PI_F},
        {-7.0f, -7.0f + TWO_PI_F + TWO_PI_F},
        {3.0f, 3.0f},
    };
    for (const Case& c : cases) {
        float a = c.in;
        NormalizeAngle(a);
        EXPECT_EQ(c.out, a) << c.in;
    }
    // Angles too large for a turn to change them still end in range instead of looping for ever.
    for (float huge : {1e9f, -1e9f, 3e38f}) {
        float a = huge;
        NormalizeAngle(a);
        EXPECT_GE(a, 0.0f) << huge;
        EXPECT_LT(a, TWO_PI_F) << huge;
    }
    float inf = std::numeric_limits<float>::infinity();
    NormalizeAngle(inf);
    EXPECT_TRUE(std::isinf(inf));
}

TEST(RandomShake, TargetsComeFromTheGlobalGeneratorAndTheTimerFromTheRangeHelper)
{
    gMersenneRandom.Seed(1234);
    MersenneRandom reference(1234);
    srand(77);
    const int firstRand = rand();
    srand(77);

    RandomShake shake;
    shake.mAmplitudeX = 3;
    shake.mAmplitudeY = 2;
    shake.mInterval = {0.02f, 0.05f};
    shake.mSpeed = 1000.0f;
    // The timer starts at 0: the first update draws the first targets.
    shake.Update(0.001f);
    EXPECT_EQ(0.0f, shake.mOffsetX);
    EXPECT_EQ(int32_t(reference.Next() % 6u) - 3, shake.mTargetX);
    EXPECT_EQ(int32_t(reference.Next() % 4u) - 2, shake.mTargetY);
    EXPECT_EQ(0.02f + (float(firstRand) / 32767.0f) * (0.05f - 0.02f), shake.mTimer);

    // The offset then chases the target at speed x frame time, landing on it.
    const float target = float(shake.mTargetX);
    float expected = 0.0f;
    StepTowards(expected, 0.001f * 1000.0f, target);
    shake.Update(0.001f);
    EXPECT_EQ(expected, shake.mOffsetX);
    gMersenneRandom.Seed(MersenneRandom::kDefaultSeed);
}

TEST(RandomShake, TargetsCoverExactlyMinusAmplitudeToAmplitudeMinusOne)
{
    RandomShake shake;
    shake.mAmplitudeX = 2;
    shake.mAmplitudeY = 0; // below 1: that axis stays still
    shake.mInterval = {0.0f, 0.0f};
    shake.mSpeed = 1.0f;
    std::set<int32_t> seen;
    for (int i = 0; i < 400; ++i) {
        shake.Update(0.01f);
        seen.insert(shake.mTargetX);
        ASSERT_EQ(0, shake.mTargetY);
    }
    EXPECT_EQ((std::set<int32_t>{-2, -1, 0, 1}), seen);
    EXPECT_EQ(0.0f, shake.mOffsetY);
}
