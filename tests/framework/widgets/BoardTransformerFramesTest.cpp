// Every kind driven frame by frame on the manual clock: the frames are a pure function of the
// clock, so two runs give the same picture at every step.
#include "TransitionTestSupport.h"

#include <set>
#include <vector>

using namespace TransitionTest;

namespace {

uint64_t Hash(MemoryImage& image)
{
    uint64_t h = 1469598103934665603ull;
    const uint32_t* p = image.GetPixels();
    for (int32_t i = 0; i < image.mWidth * image.mHeight; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

class TransitionFrames : public TransitionFixture, public ::testing::WithParamInterface<const char*>
{
protected:
    // Hashes of the screen after each 10 ms frame, from the switch until two frames after the end.
    // With `before` on the screen as the transition starts, and boards whose fill is not quite opaque when
    // `translucent` (half opaque: what lay beneath would show for several frames).
    std::vector<uint64_t> Run(bool withNewBoard, uint32_t before = 0, bool translucent = false)
    {
        WriteGameIni(std::string("[Game]\nScreenFade=0.2\nMovieFadeInTime=0.12\nMovieFadeOutTime=0.08\n"
                                 "[ScreenEffect]\ndefault=") +
                     GetParam() + "\n");
        ForgetDefaultScreenEffect();
        Start(withNewBoard);
        if (translucent) {
            for (TestBoard* board : {mOld.get(), mNew.get()}) {
                if (board)
                    board->mFill = (board->mFill & 0x00FFFFFFu) | 0x80000000u;
            }
        }
        // What the frame before left.
        std::fill(mScreen.GetPixels(), mScreen.GetPixels() + SCREEN_W * SCREEN_H, before);
        std::vector<uint64_t> hashes;
        int afterEnd = 0;
        for (int frame = 0; frame < 100 && afterEnd < 2; ++frame) {
            Frame(10);
            hashes.push_back(Hash(mScreen));
            if (mListener.mEnded)
                ++afterEnd;
        }
        EXPECT_EQ(1, mListener.mEnded);
        mManager.RemoveChild(mTransition);
        delete mTransition;
        mTransition = nullptr;
        mManager.RemoveChild(mOld.get());
        if (mNew)
            mManager.RemoveChild(mNew.get());
        mNew.reset();
        mListener.mEnded = 0;
        // The next run starts from the same screen.
        std::fill(mScreen.GetPixels(), mScreen.GetPixels() + SCREEN_W * SCREEN_H, 0u);
        return hashes;
    }
};

} // namespace

TEST_P(TransitionFrames, TwoRunsGiveTheSameFrames)
{
    for (bool withNewBoard : {true, false}) {
        SCOPED_TRACE(withNewBoard ? "with a new board" : "without a new board");
        const std::vector<uint64_t> first = Run(withNewBoard);
        const std::vector<uint64_t> second = Run(withNewBoard);
        EXPECT_EQ(first, second);
        // The picture really moves from frame to frame (none excepted, which ends at once).
        const std::set<uint64_t> distinct(first.begin(), first.end());
        if (std::string(GetParam()) != "none") {
            EXPECT_GE(distinct.size(), 8u);
        }
    }
}

// A board drawn by a transition lies over opaque black, as the widget manager draws a board: art
// that is not quite opaque does not blend with the frame before, so the frames do not depend on
// what the screen held.
TEST_P(TransitionFrames, FramesDoNotDependOnWhatTheScreenHeldBefore)
{
    // "none" draws nothing: the last picture stays, whatever it was.
    if (std::string(GetParam()) == "none")
        return;
    for (bool withNewBoard : {true, false}) {
        SCOPED_TRACE(withNewBoard ? "with a new board" : "without a new board");
        const std::vector<uint64_t> fromBlack = Run(withNewBoard, 0xFF000000u, true);
        const std::vector<uint64_t> fromWhite = Run(withNewBoard, 0xFFFFFFFFu, true);
        EXPECT_EQ(fromBlack, fromWhite);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TransitionFrames,
                         ::testing::Values("none", "fade", "slide", "page", "fade_in", "to_movie",
                                           "from_movie"));
