/*
 * Table-driven checks of Color. They cover building a colour from a packed 32-bit value, where a
 * zero top byte counts as opaque, and channel-wise modulation that truncates and clamps. They also
 * cover alpha scaling by a clamped factor, equality, packing back to ARGB, and the white and black
 * constants. Each case prints its inputs on failure so the failing row can be found.
 */
#include "framework/graphics/Color.h"

#include <gtest/gtest.h>

using Pavo::Color;

namespace {

// One packed input and the colour the constructor must make from it.
struct ArgbCase
{
    uint32_t value;
    Color expected;
};

TEST(ColorTest, FromArgbTreatsMissingAlphaByteAsOpaque)
{
    const ArgbCase cases[] = {
        {0x00FF0000u, Color(255, 0, 0, 255)}, // no alpha byte: opaque red
        {0x00000000u, Color(0, 0, 0, 255)},   // zero is opaque black, not transparent
        {0x00FFFFFFu, Color(255, 255, 255, 255)},
        {0x01000000u, Color(0, 0, 0, 1)}, // smallest value with an alpha byte
        {0xFF2B0E00u, Color(43, 14, 0, 255)},
        {0x80102030u, Color(16, 32, 48, 128)}, // alpha taken unsigned
        {0xFFFFFFFFu, Color(255, 255, 255, 255)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Color(c.value), c.expected) << std::hex << c.value;
}

TEST(ColorTest, ModulateTruncatesAndClamps)
{
    // Modulation works channel by channel: white leaves a colour unchanged, and a zero in either
    // operand gives zero. Green 1*254/255 = 0.996 truncates to 0, while blue 255*1/255 stays 1.
    struct Case
    {
        Color a, b, expected;
    };
    const Case cases[] = {
        {Color(12, 200, 0, 77), Color::White, Color(12, 200, 0, 77)},
        {Color(128, 128, 128, 128), Color(128, 128, 128, 128), Color(64, 64, 64, 64)}, // 16384/255 = 64.25
        {Color(254, 1, 255, 255), Color(254, 254, 1, 0), Color(253, 0, 1, 0)},         // 64516/255 = 253.0039
        {Color(300, -5, 255, 255), Color(255, 255, 255, 255),
         Color(255, 0, 255, 255)}, // out-of-range clamped
    };
    for (const auto& c : cases) {
        Color r = Color::Modulate(c.a, c.b);
        EXPECT_EQ(r, c.expected) << r.mRed << "," << r.mGreen << "," << r.mBlue << "," << r.mAlpha;
    }
}

TEST(ColorTest, WithAlphaClampsTheFactor)
{
    const Color base(1, 2, 3, 4);
    // The factor is clamped to 0..1, and alpha becomes factor*255 truncated: 0.5 gives 127.5, so
    // 127, and 0.999 gives 254.7, so 254. The base alpha of 4 is replaced, not scaled.
    const std::pair<float, int> cases[] = {{1.5f, 255}, {-0.2f, 0}, {0.5f, 127},
                                           {1.0f, 255}, {0.0f, 0},  {0.999f, 254}};
    for (auto [f, alpha] : cases)
        EXPECT_EQ(Color::WithAlpha(base, f), Color(1, 2, 3, alpha)) << f;
}

TEST(ColorTest, EqualityPackingAndWhite)
{
    EXPECT_TRUE(Color::IsWhite(Color(255, 255, 255)));
    // IsWhite needs alpha 255 as well as the three colour channels.
    EXPECT_FALSE(Color::IsWhite(Color(255, 255, 255, 254)));
    EXPECT_NE(Color(1, 2, 3, 4), Color(1, 2, 3, 5));
    // Alpha goes to the top byte, then red, green and blue.
    EXPECT_EQ(Color(0x12, 0x34, 0x56, 0x78).ToARGB(), 0x78123456u);
    EXPECT_EQ(Color::Black, Color(0, 0, 0, 255));
    EXPECT_EQ(Color(), Color::Black);
}

} // namespace
