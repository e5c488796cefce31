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
    std::vector<uint64_t> Run(bool withNewBoard)
    {
        WriteGameIni(std::string("[Game]\nScreenFade=0.2\nMovieFadeInTime=0.12\nMovieFadeOutTime=0.08\n"
                                 "[ScreenEffect]\ndefault=") +
                     GetParam() + "\n");
        ForgetDefaultScreenEffect();
        Start(withNewBoard);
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

INSTANTIATE_TEST_SUITE_P(Kinds, TransitionFrames,
                         ::testing::Values("none", "fade", "slide", "page", "fade_in", "to_movie",
                                           "from_movie"));
