#include "HogPictureSupport.h"

#include <cmath>
#include <limits>

using namespace HogTest;
using Pavo::TPaintElement;
using Pavo::TPicture;

namespace {

// A picture of no files whose drawn list the test fills with elements of 10 × 10 images.
class PictureHitTest : public HogFixture
{
protected:
    void SetUp() override
    {
        HogFixture::SetUp();
        std::filesystem::remove_all(ScratchDir() + "/data/hog/hits");
        mPicture = std::make_unique<TPicture>("hits", nullptr, false);
        mPicture->mPictureRect = Pavo::Rect();
    }
    void TearDown() override
    {
        mPicture.reset();
        Pavo::PendingFrameImages().clear();
        HogFixture::TearDown();
    }
    // An element whose layer lies at (x, y) with a 10 × 10 image opaque at the given pixels,
    // appended to the drawn list (nearest the viewer last).
    TPaintElement* Add(const std::string& name, int x, int y, int depth, const Pixels& opaque, bool inactive = false)
    {
        ElementFiles files(name + "=" + std::to_string(x) + " " + std::to_string(y) + " 0 0 0 255 " +
                           std::to_string(depth) + "\n");
        TPaintElement* element = files.Make(name).release();
        mPicture->mObjects.push_back(element);
        element->mFrames[0].mSprite->SetImage(NewImage(10, 10, opaque));
        element->ResetFrame();
        element->SetInactive(inactive);
        mPicture->mDrawn.push_back(element);
        return element;
    }
    std::string HitAt(int x, int y) const
    {
        const TPaintElement* hit = mPicture->HitTest(x, y);
        return hit ? hit->mName : "-";
    }

    std::unique_ptr<TPicture> mPicture;
};

} // namespace

TEST_F(PictureHitTest, NineSamplesReachTwoPixelsAroundTheOpaquePixel)
{
    // Pixel (5, 5) of a layer at (100, 100) covers the picture's pixel (106, 106): the sprite
    // keeps the layer position plus half a pixel, and the inverse truncates.
    Add("dot", 100, 100, 1, {{5, 5}});
    const struct
    {
        int x, y;
        bool hit;
    } cases[] = {{106, 106, true}, {104, 106, true}, {103, 106, false}, {108, 106, true}, {109, 106, false},
                 {106, 104, true}, {106, 103, false}, {106, 108, true}, {106, 109, false}, {104, 104, true},
                 {108, 108, true}, {104, 105, false}, {105, 103, false}};
    for (const auto& c : cases)
        EXPECT_EQ(HitAt(c.x, c.y), c.hit ? "dot" : "-") << c.x << "," << c.y;

    // In board coordinates the picture rectangle's corner comes off first.
    mPicture->mPictureRect = Pavo::Rect(40, 30, 500, 400);
    EXPECT_EQ(HitAt(146, 136), "dot");
    EXPECT_EQ(HitAt(106, 106), "-");
}

TEST_F(PictureHitTest, RotatedAndScaledSpritesAreSampledThroughTheirInverse)
{
    TPaintElement* turned = Add("turned", 100, 100, 1, {{5, 2}});
    turned->mCurrent->mAngle = static_cast<float>(M_PI / 2);
    // Unrotated the pixel would lie at (105, 102); turned a quarter it lies at (103, 95).
    EXPECT_EQ(HitAt(103, 95), "turned");
    EXPECT_EQ(HitAt(105, 103), "-");

    turned->mCurrent->mAngle = 0.0f;
    turned->mCurrent->mScaleX = 2.0f;
    turned->mCurrent->mFactorY = 3;
    // Twice as wide and three times as tall: pixel (5, 2) covers x 110..111, y 106..108.
    EXPECT_EQ(HitAt(111, 107), "turned");
    EXPECT_EQ(HitAt(105, 102), "-");

    turned->mCurrent->mOriginX = 5.0f;
    turned->mCurrent->mScaleX = 1.0f;
    turned->mCurrent->mFactorY = 1;
    // The origin shifts the image five pixels left: pixel (5, 2) lies at (101, 103).
    EXPECT_EQ(HitAt(101, 103), "turned");
    EXPECT_EQ(HitAt(106, 103), "-");
}

TEST_F(PictureHitTest, FindableBeforeInactiveAndTheLowestInactiveAsFallback)
{
    const Pixels full = [] {
        Pixels all;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                all.push_back({x, y});
        return all;
    }();
    Add("backdrop", 0, 0, 0, full);
    Add("low", 0, 0, 2, full, true);
    Add("findable", 0, 0, 3, full);
    Add("high", 0, 0, 4, full, true);
    TPaintElement* effect = Add("spark", 0, 0, 9, full);
    effect->mIsEffect = true;

    // The findable one under an inactive one nearer the viewer.
    EXPECT_EQ(HitAt(5, 5), "findable");
    // Only inactive ones: the one lowest in the drawn order that was hit.
    mPicture->mDrawn[2]->SetInactive(true);
    EXPECT_EQ(HitAt(5, 5), "low");
    // A depth-0 element is never returned, an effect never either.
    mPicture->mDrawn[1]->SetInactive(false);
    mPicture->mDrawn[1]->mDepth = 0;
    EXPECT_EQ(HitAt(5, 5), "findable");
    mPicture->mDrawn[2]->mDepth = 0;
    mPicture->mDrawn[3]->mDepth = 0;
    EXPECT_EQ(HitAt(5, 5), "-");
    // Not drawn: not hit.
    mPicture->mDrawn.clear();
    EXPECT_EQ(HitAt(5, 5), "-");
}

TEST_F(PictureHitTest, UnusableSpritesAreNeverHit)
{
    TPaintElement* element = Add("odd", 0, 0, 1, {{0, 0}, {1, 1}, {2, 2}, {5, 5}});
    Pavo::LayerSprite& sprite = *element->mCurrent;
    ASSERT_EQ(HitAt(5, 5), "odd");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* what;
        void (*spoil)(Pavo::LayerSprite&, float, float);
    } cases[] = {
        {"zero scale", [](Pavo::LayerSprite& s, float, float) { s.mScaleX = 0.0f; }},
        {"zero factor", [](Pavo::LayerSprite& s, float, float) { s.mFactorY = 0; }},
        {"nan scale", [](Pavo::LayerSprite& s, float n, float) { s.mScaleY = n; }},
        {"infinite scale", [](Pavo::LayerSprite& s, float, float i) { s.mScaleX = i; }},
        {"nan angle", [](Pavo::LayerSprite& s, float n, float) { s.mAngle = n; }},
        {"source wider than the image", [](Pavo::LayerSprite& s, float, float) { s.mSource.mWidth = 11; }},
        {"source below the image", [](Pavo::LayerSprite& s, float, float) { s.mSource.mY = 5; }},
        {"negative source", [](Pavo::LayerSprite& s, float, float) { s.mSource.mX = -1; }},
        {"no image", [](Pavo::LayerSprite& s, float, float) { s.SetImage(nullptr); }},
    };
    for (const auto& c : cases) {
        Pavo::MemoryImage* image = static_cast<Pavo::MemoryImage*>(sprite.mImage);
        c.spoil(sprite, nan, inf);
        EXPECT_EQ(HitAt(5, 5), "-") << c.what;
        EXPECT_EQ(HitAt(1, 1), "-") << c.what;
        // Back to the whole image at scale 1.
        sprite.SetImage(NewImage(10, 10, {{0, 0}, {1, 1}, {2, 2}, {5, 5}}));
        delete image;
        sprite.mScaleX = sprite.mScaleY = 1.0f;
        sprite.mFactorX = sprite.mFactorY = 1;
        sprite.mAngle = 0.0f;
        ASSERT_EQ(HitAt(5, 5), "odd") << c.what;
    }
}
