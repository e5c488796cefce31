// The AVX2 loops run without the sanitizer's per-access checks; each checks the spans it will touch
// once on entry. A span one pixel short must still be reported, and the right sizes must not be.
#include <gtest/gtest.h>

#include <vector>

#include "framework/images/BlitKernelsDetail.h"

namespace Pavo::Blit::Detail {
namespace {

#if defined(__SANITIZE_ADDRESS__)

class VectorLoopBounds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Avx2Available())
            GTEST_SKIP() << "the processor runs no AVX2 loops";
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

constexpr int kRow = 21; // not a multiple of eight: the last group is partial

// Each buffer on the heap on its own, so that the byte past it is a red zone.
std::vector<uint32_t> Pixels(int n, uint32_t value = 0x80FF8040u)
{
    return std::vector<uint32_t>(static_cast<size_t>(n), value);
}

TEST_F(VectorLoopBounds, RowBlendsReportADestinationOnePixelShort)
{
    auto s = Pixels(kRow), d = Pixels(kRow), shortD = Pixels(kRow - 1), shortS = Pixels(kRow - 1);
    EXPECT_EQ(OverRowAvx2(s.data(), d.data(), kRow), 16);
    EXPECT_EQ(FilteredOverRowAvx2(s.data(), d.data(), kRow), 16);
    EXPECT_DEATH(OverRowAvx2(s.data(), shortD.data(), kRow), "heap-buffer-overflow.*\n.*WRITE");
    EXPECT_DEATH(OpaqueBlendRowAvx2(shortS.data(), d.data(), kRow), "heap-buffer-overflow.*\n.*READ");
    EXPECT_DEATH(ColorizeRowAvx2(s.data(), shortD.data(), kRow, 10, 20, 30, 128), "heap-buffer-overflow");
}

TEST_F(VectorLoopBounds, PairedRowsCheckTheirLastRow)
{
    // Three rows of kRow: the pairs take rows 0 and 1; a block of four rows ends one pixel short.
    auto s = Pixels(4 * kRow), d = Pixels(4 * kRow), shortD = Pixels(4 * kRow - 1);
    EXPECT_EQ(ColorizeRowPairsAvx2(s.data(), kRow, d.data(), kRow, kRow, 3, 10, 20, 30, 255), 2);
    EXPECT_EQ(ColorizeRowPairsAvx2(s.data(), kRow, shortD.data(), kRow, kRow, 3, 10, 20, 30, 255), 2);
    EXPECT_DEATH(ColorizeRowPairsAvx2(s.data(), kRow, shortD.data(), kRow, kRow, 4, 10, 20, 30, 255),
                 "heap-buffer-overflow");
}

TEST_F(VectorLoopBounds, TranslatedRowsCheckTheTapsTheirWeightsKeep)
{
    ShiftRow half;
    half.SampleAt(0x8000, 0x8000); // half-way: all four taps
    ShiftRow whole;
    whole.SampleAt(0, 0); // a whole-pixel position reads one tap only
    auto d = Pixels(kRow);
    // Two source rows of kRow + 1 (the right-hand tap), and the same one pixel short.
    auto src = Pixels(2 * (kRow + 1)), shortSrc = Pixels(2 * (kRow + 1) - 1);
    EXPECT_EQ(ShiftRowAvx2(src.data(), kRow + 1, d.data(), kRow, half), kRow);
    EXPECT_DEATH(ShiftRowAvx2(shortSrc.data(), kRow + 1, d.data(), kRow, half), "heap-buffer-overflow.*\n.*READ");
    // One row of exactly kRow is all a whole-pixel row may read.
    auto oneRow = Pixels(kRow);
    EXPECT_EQ(ShiftRowAvx2(oneRow.data(), kRow, d.data(), kRow, whole), kRow);

    // The one-pass surface row reads and writes what ShiftRowAvx2 does.
    EXPECT_EQ(ShiftSurfaceRowAvx2(oneRow.data(), kRow, d.data(), kRow, whole, false), kRow);
    EXPECT_EQ(ShiftSurfaceRowAvx2(src.data(), kRow + 1, d.data(), kRow, half, true), kRow);
    EXPECT_DEATH(ShiftSurfaceRowAvx2(shortSrc.data(), kRow + 1, d.data(), kRow, half, false),
                 "heap-buffer-overflow.*\n.*READ");
    auto shortD = Pixels(kRow - 1);
    EXPECT_DEATH(ShiftSurfaceRowAvx2(oneRow.data(), kRow, shortD.data(), kRow, whole, false),
                 "heap-buffer-overflow.*\n.*WRITE");

    // The sums are stored eight at a time: buffers of kRow are short, of kRow rounded up are not.
    const int room = (kRow + 7) & ~7;
    auto a = Pixels(room), rb = Pixels(room), ga = Pixels(room), shortA = Pixels(kRow);
    ShiftSumsAvx2(src.data(), kRow + 1, kRow, half, a.data(), rb.data(), ga.data());
    EXPECT_DEATH(ShiftSumsAvx2(src.data(), kRow + 1, kRow, half, shortA.data(), rb.data(), ga.data()),
                 "heap-buffer-overflow.*\n.*WRITE");
}

TEST_F(VectorLoopBounds, RotatedRowsCheckTheRowTheyWrite)
{
    auto src = Pixels(64 * 64), d = Pixels(kRow), shortD = Pixels(kRow - 1);
    RotateTint tint;
    // A shallow slope across the middle of the source: every tap inside it.
    EXPECT_EQ(RotateRowAvx2(src.data(), 64, d.data(), kRow, 8u << 16, 30u << 16, 0x10000, 0x1000, tint), 16);
    EXPECT_DEATH(RotateRowAvx2(src.data(), 64, shortD.data(), kRow, 8u << 16, 30u << 16, 0x10000, 0x1000, tint),
                 "heap-buffer-overflow.*\n.*WRITE");
}

TEST_F(VectorLoopBounds, AdditiveBlocksCheckEveryRow)
{
    if (!Avx512Available())
        GTEST_SKIP() << "the processor runs no AVX-512 loops";
    // Two rows of 2 * kRow pixels drawn kRow wide: the second row's span ends at the buffer's end.
    auto s = Pixels(2 * kRow), d = Pixels(2 * kRow), shortS = Pixels(2 * kRow - 1),
         shortD = Pixels(2 * kRow - 1);
    for (int form = 0; form < 4; ++form)
        AdditiveBlockAvx512(s.data() + kRow, kRow, d.data() + kRow, kRow, kRow, 1, form, 77 << 16 | 33, 55);
    AdditiveBlockAvx512(s.data(), kRow, d.data(), kRow, kRow, 2, 2, 0, 0);
    EXPECT_DEATH(AdditiveBlockAvx512(shortS.data(), kRow, d.data(), kRow, kRow, 2, 2, 0, 0),
                 "heap-buffer-overflow.*\n.*READ");
    EXPECT_DEATH(AdditiveBlockAvx512(s.data(), kRow, shortD.data(), kRow, kRow, 2, 0, 0, 0),
                 "heap-buffer-overflow.*\n.*WRITE");
}

#else

TEST(VectorLoopBounds, NeedsAddressSanitizer)
{
    GTEST_SKIP() << "the span checks report through AddressSanitizer";
}

#endif

} // namespace
} // namespace Pavo::Blit::Detail
