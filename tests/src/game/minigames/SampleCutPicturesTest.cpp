// The sample workshop's cut pictures as the content build painted them into the program folder,
// measured on their pixels: the sliding tiles look whole only in the solved arrangement, and a
// jigsaw piece fits only its own neighbours.
#include "framework/resources/ImageLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace CutPictures {

const std::string kWorkshop = std::string(PAVO_GAME_DIR) + "/data/scenes/workshop/";

struct Picture
{
    std::unique_ptr<ImageLib::Image> mImage;
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t Width() const { return mImage->mWidth; }
    int32_t Height() const { return mImage->mHeight; }
    // 0xAARRGGBB; outside the picture nothing (0).
    uint32_t At(int32_t x, int32_t y) const
    {
        if (x < 0 || y < 0 || x >= mImage->mWidth || y >= mImage->mHeight)
            return 0;
        return mImage->mBits[static_cast<size_t>(y) * static_cast<size_t>(mImage->mWidth) + static_cast<size_t>(x)];
    }
};

// A layer's picture and its place as the workshop's layer index gives them.
Picture ReadLayer(const std::string& name)
{
    Picture picture;
    picture.mImage.reset(ImageLib::ReadPng((kWorkshop + name + ".png").c_str()));
    std::ifstream index(kWorkshop + "layers.ini");
    for (std::string line; std::getline(index, line);)
        if (line.rfind(name + "=", 0) == 0) {
            std::istringstream(line.substr(name.size() + 1)) >> picture.mX >> picture.mY;
            break;
        }
    return picture;
}

int32_t ColourStep(uint32_t a, uint32_t b)
{
    int32_t sum = 0;
    for (int shift : {0, 8, 16})
        sum += std::abs(static_cast<int32_t>((a >> shift) & 0xff) - static_cast<int32_t>((b >> shift) & 0xff));
    return sum;
}

// A step in colour this large between two touching pixels is a visible edge.
constexpr int32_t kJump = 40;
// The knobs cover the ends of a seam at the inner corners; the rest of it is what a player sees.
constexpr int32_t kKnobReach = 28;

// How many pixel pairs along the seam between tile a and tile b (b right of a, or below it) step
// by more than kJump, over the part of the seam a player sees.
int32_t SeamJumps(const Picture& a, const Picture& b, bool across)
{
    int32_t jumps = 0;
    const int32_t length = across ? a.Height() : a.Width();
    for (int32_t i = kKnobReach; i < length - kKnobReach; ++i) {
        const uint32_t last = across ? a.At(a.Width() - 1, i) : a.At(i, a.Height() - 1);
        const uint32_t first = across ? b.At(0, i) : b.At(i, 0);
        jumps += ColourStep(last, first) > kJump;
    }
    return jumps;
}

} // namespace CutPictures

using namespace CutPictures;

// Every arrangement of the nine tiles but the solved one shows a break (most of a seam steps in
// colour) at some seam, and the solved picture has none: turning the knobs until the picture looks
// whole solves the lock.
TEST(SampleCutPicturesTest, OnlyTheSolvedSlidingTilesLookWhole)
{
    constexpr int32_t kTiles = 9;
    std::array<Picture, kTiles> tiles;
    for (int32_t i = 0; i < kTiles; ++i) {
        tiles[i] = ReadLayer("lock15/0" + std::to_string(i + 1));
        ASSERT_TRUE(tiles[i].mImage) << i;
        ASSERT_EQ(tiles[i].Width(), tiles[0].Width());
        ASSERT_EQ(tiles[i].Height(), tiles[0].Height());
        // The tiles lie edge to edge, three to a row.
        EXPECT_EQ(tiles[i].mX, tiles[0].mX + i % 3 * tiles[0].Width());
        EXPECT_EQ(tiles[i].mY, tiles[0].mY + i / 3 * tiles[0].Height());
    }
    const int32_t seen = tiles[0].Height() - 2 * kKnobReach;
    // Whether tile b beside tile a (right of it, or below it) makes a break, from the pixels.
    bool breakAcross[kTiles][kTiles];
    bool breakDown[kTiles][kTiles];
    for (int32_t a = 0; a < kTiles; ++a)
        for (int32_t b = 0; b < kTiles; ++b) {
            const int32_t across = a == b ? 0 : SeamJumps(tiles[a], tiles[b], true);
            const int32_t down = a == b ? 0 : SeamJumps(tiles[a], tiles[b], false);
            breakAcross[a][b] = across * 2 > seen;
            breakDown[a][b] = down * 2 > seen;
            // The solved picture's own seams show (almost) nothing: a line crossing one at a slant
            // steps at a few pixels.
            if (b == a + 1 && a % 3 != 2) {
                EXPECT_LE(across * 5, seen) << "the seam between tiles " << a + 1 << " and " << b + 1;
            }
            if (b == a + 3) {
                EXPECT_LE(down * 5, seen) << "the seam between tiles " << a + 1 << " and " << b + 1;
            }
        }
    std::array<int32_t, kTiles> at{};
    std::iota(at.begin(), at.end(), 0);
    int64_t wholeLooking = 0;
    std::string first;
    do {
        bool broken = false;
        for (int32_t p = 0; p < kTiles && !broken; ++p) {
            if (p % 3 != 2)
                broken = breakAcross[at[p]][at[p + 1]];
            if (!broken && p < 6)
                broken = breakDown[at[p]][at[p + 3]];
        }
        const bool solved = std::is_sorted(at.begin(), at.end());
        if (broken == solved) {
            ++wholeLooking;
            if (first.empty())
                for (int32_t home : at)
                    first += std::to_string(home + 1) + " ";
        }
    } while (std::next_permutation(at.begin(), at.end()));
    EXPECT_EQ(wholeLooking, 0) << "arrangements whose look does not tell whether they are solved, the first: "
                               << first;
}

// Two pieces laid side by side at their cells' distance close the seam between them (every pixel of
// it covered by exactly one) only when they are neighbours in the picture; an inner edge never fits
// another piece's edge, nor an outer one.
TEST(SampleCutPicturesTest, AJigsawPieceFitsOnlyItsNeighbours)
{
    constexpr int32_t kCols = 3;
    constexpr int32_t kRows = 2;
    std::vector<Picture> pieces;
    for (int32_t n = 1; n <= kCols * kRows; ++n) {
        pieces.push_back(ReadLayer("puzzle/parts/0" + std::to_string(n)));
        ASSERT_TRUE(pieces.back().mImage) << n;
    }
    // The cells' pitch from the pieces' places in the layer set; the margin round each cell.
    const int32_t pitch = pieces[1].mX - pieces[0].mX;
    ASSERT_GT(pitch, 0);
    ASSERT_EQ(pieces[kCols].mY - pieces[0].mY, pitch);
    const int32_t margin = (pieces[0].Width() - pitch) / 2;
    auto opaque = [&](int32_t n, int32_t x, int32_t y) { return (pieces[n].At(x, y) >> 24) > 127; };
    // Pixels of the band round the seam (b one pitch right of a, or below it) that are covered by
    // both pieces or by neither.
    auto misfits = [&](int32_t a, int32_t b, bool across) {
        int32_t count = 0;
        const int32_t seam = margin + pitch;
        for (int32_t along = margin; along < margin + pitch; ++along)
            for (int32_t off = seam - margin; off < seam + margin; ++off) {
                const int32_t x = across ? off : along;
                const int32_t y = across ? along : off;
                const int32_t bx = across ? x - pitch : x;
                const int32_t by = across ? y : y - pitch;
                count += opaque(a, x, y) == opaque(b, bx, by);
            }
        return count;
    };
    auto col = [&](int32_t n) { return n % kCols; };
    auto row = [&](int32_t n) { return n / kCols; };
    int32_t checked = 0;
    for (int32_t a = 0; a < kCols * kRows; ++a)
        for (int32_t b = 0; b < kCols * kRows; ++b) {
            if (a == b)
                continue;
            for (bool across : {true, false}) {
                const bool outerA = across ? col(a) == kCols - 1 : row(a) == kRows - 1;
                const bool outerB = across ? col(b) == 0 : row(b) == 0;
                // Two outer edges never meet in the picture.
                if (outerA && outerB)
                    continue;
                const bool neighbours = across ? b == a + 1 && col(b) != 0 : b == a + kCols;
                const int32_t count = misfits(a, b, across);
                SCOPED_TRACE(std::to_string(a + 1) + (across ? " left of " : " above ") + std::to_string(b + 1));
                if (neighbours)
                    EXPECT_LE(count, pitch / 2) << "neighbours that do not close their seam";
                else
                    EXPECT_GE(count, pitch * 3) << "pieces that fit though they are no neighbours";
                ++checked;
            }
        }
    EXPECT_GT(checked, 0);
}

// The tray, less the margin the scatter keeps, holds a slot of a piece's size for each loose piece,
// inside the board and clear of the picture's place, so the pieces start apart and in view.
TEST(SampleCutPicturesTest, TheJigsawTrayHoldsEachLoosePieceApart)
{
    const Picture board = ReadLayer("puzzle/back");
    const Picture tray = ReadLayer("puzzle/redy");
    ASSERT_TRUE(board.mImage && tray.mImage);
    std::vector<Picture> pieces;
    for (int32_t n = 1; n <= 6; ++n) {
        pieces.push_back(ReadLayer("puzzle/parts/0" + std::to_string(n)));
        ASSERT_TRUE(pieces.back().mImage) << n;
    }
    const int32_t x = tray.mX + 20;
    const int32_t y = tray.mY + 20;
    const int32_t width = tray.Width() - 40;
    const int32_t height = tray.Height() - 40;
    EXPECT_GE((width / pieces[0].Width()) * (height / pieces[0].Height()), static_cast<int32_t>(pieces.size()) - 1);
    EXPECT_GE(x, board.mX);
    EXPECT_GE(y, board.mY);
    EXPECT_LE(x + width, board.mX + board.Width());
    EXPECT_LE(y + height, board.mY + board.Height());
    for (const Picture& piece : pieces)
        EXPECT_TRUE(piece.mX + piece.Width() <= x || piece.mY + piece.Height() <= y || piece.mX >= x + width ||
                    piece.mY >= y + height)
            << "the tray lies over the picture's place at " << piece.mX << ", " << piece.mY;
}
