// What the hidden-object board draws: fixed pixels of a small picture of its own (a plain sprite, a
// rotated one, the additive highlight, a found object along its pop and flight), the count of
// objects left summed over the level's pictures, and the hints: the glow once a second, the effect
// stepped once per update and drawn only within the picture, and no glow left behind.
#include "ISpyFixture.h"

#include "framework/graphics/Graphics.h"
#include "framework/particles/GlobalParticlesHandle.h"
#include "framework/particles/Particles2.h"
#include "framework/widgets/Process.h"
#include "platform/magic/Magic.h"

#include <cmath>

using namespace HogTest;
using Pavo::ISpy;
using Pavo::TPaintElement;
using Pavo::TPicture;

namespace {

constexpr uint32_t kBlack = 0xFF000000u;

class ISpyDrawTest : public ISpyFixture
{
protected:
    void SetUp() override
    {
        ISpyFixture::SetUp();
        // One 10 x 10 white box at (20, 20) of a picture at the screen's corner.
        WritePictureFolder("dp", "[dp]\r\nbox=20 20 0 0 0 255 1\r\n", "[dp]\r\n");
        WritePng(ScratchDir() + "/data/hog/dp/box.png", 10, 10, Square(10));
        WriteGameIni("[Game]\r\nPicture=0,0,400,400\r\nItemsInHog=7\r\n");
        mPicture = std::make_unique<TPicture>("dp", nullptr, true);
        mPicture->Reset();
        mBox = mPicture->FindPaintElement("box");
        ASSERT_NE(mBox, nullptr);
        ASSERT_NE(mBox->mCurrent, nullptr);
        mBoard = std::make_unique<ISpy>();
        mBoard->SetBounds(0, 0, 1024, 768);
        mBoard->SetPicture(mPicture.get());
    }
    void TearDown() override
    {
        mBoard.reset();
        mPicture.reset();
        ISpyFixture::TearDown();
    }
    static Pixels Square(int size)
    {
        Pixels all;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                all.emplace_back(x, y);
        return all;
    }
    // The picture drawn on black.
    uint32_t Draw(int x, int y)
    {
        mTarget.CreateBlank(1024, 768);
        uint32_t* bits = mTarget.GetPixels();
        std::fill(bits, bits + 1024 * 768, kBlack);
        mTarget.MarkPixelsChanged();
        Pavo::Graphics g(&mTarget);
        mBoard->DrawPicture(mPicture.get(), g);
        return At(x, y);
    }
    uint32_t At(int x, int y) { return mTarget.GetPixelAt(x, y) | 0xFF000000u; }
    // A found object at a tween value.
    void Found(float value)
    {
        mPicture->mDrawn.clear();
        mPicture->mFound = {mBox};
        mBox->mTweenValues[0] = value;
        mBox->mTweenDone[0] = value >= 1.0f;
    }
    static bool Near(uint32_t pixel, int grey)
    {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - grey) > 2)
                return false;
        return true;
    }

    std::unique_ptr<TPicture> mPicture;
    std::unique_ptr<ISpy> mBoard;
    TPaintElement* mBox = nullptr;
    Pavo::MemoryImage mTarget;
};

} // namespace

TEST_F(ISpyDrawTest, ElementsDrawThroughTheirTransformColourAndHighlight)
{
    EXPECT_EQ(Draw(25, 25), 0xFFFFFFFFu);
    EXPECT_EQ(At(22, 28), 0xFFFFFFFFu);
    EXPECT_EQ(At(35, 25), kBlack);
    EXPECT_EQ(At(15, 15), kBlack);

    // A quarter turn about the sprite's corner (counter-clockwise on screen): the box now lies
    // above it.
    mBox->mRotation = 90;
    EXPECT_EQ(Draw(25, 15), 0xFFFFFFFFu);
    EXPECT_EQ(At(25, 25), kBlack);
    EXPECT_EQ(At(15, 15), kBlack);
    mBox->mRotation = 0;

    // Scale and the second scale multiply.
    mBox->mScale = 2.0f;
    mBox->mScale2 = 1.5f;
    mBox->mRotation = 0;
    EXPECT_EQ(Draw(48, 48), 0xFFFFFFFFu);
    EXPECT_EQ(At(52, 52), kBlack);
    mBox->mScale = mBox->mScale2 = 1.0f;

    // Grey from the colour, then the highlight pass over it: the same draw again in additive mode
    // with the highlight as the colour (what that mode gives is the destination's affair).
    mBox->mColour = 0xFF808080u;
    EXPECT_TRUE(Near(Draw(25, 25), 0x80)) << std::hex << At(25, 25);
    mBox->mHighlight = 0xFF404040u;
    Draw(25, 25);
    Pavo::MemoryImage expected;
    expected.CreateBlank(1024, 768);
    {
        Pavo::Graphics g(&expected);
        g.mColor = Pavo::Color(0, 0, 0, 255);
        g.FillRectangle(0, 0, 1024, 768);
        g.mColorizeImages = true;
        g.mColor = Pavo::Color(0xFF808080u);
        g.DrawImagePartTransformed(mBox->mCurrent->mImage, mBox->mCurrent->mTransform, mBox->mCurrent->mSource, 0, 0,
                                   false);
        g.mDrawMode = 1;
        g.mColor = Pavo::Color(0xFF404040u);
        g.DrawImagePartTransformed(mBox->mCurrent->mImage, mBox->mCurrent->mTransform, mBox->mCurrent->mSource, 0, 0,
                                   false);
    }
    for (int y = 15; y < 35; ++y)
        for (int x = 15; x < 35; ++x)
            ASSERT_EQ(At(x, y), expected.GetPixelAt(x, y) | 0xFF000000u) << x << "," << y;
    EXPECT_FALSE(Near(At(25, 25), 0x80));
    EXPECT_EQ(At(35, 25), kBlack);
    // An alpha of 0 counts as opaque.
    mBox->mHighlight = 0;
    mBox->mColour = 0x00FFFFFFu;
    EXPECT_EQ(Draw(25, 25), 0xFFFFFFFFu);
}

TEST_F(ISpyDrawTest, EveryTexelLandsOnThePixelItsLayerPutsItAt)
{
    // Sprites of sizes that are and are not powers of two, each texel a colour of its own, in a
    // picture whose corner is off the screen's: each texel exactly at the layer's position plus its
    // own, every other pixel black.
    struct Layer
    {
        const char* name;
        int x, y, w, h;
    };
    const Layer layers[] = {{"a", 3, 4, 7, 5},    {"b", 30, 4, 13, 9},    {"c", 60, 4, 3, 17},
                            {"d", 80, 4, 8, 8},   {"e", 100, 30, 33, 21}, {"f", 150, 40, 101, 67},
                            {"g", 3, 120, 1, 1}, {"h", 20, 120, 64, 3}};
    std::string ini = "[exact]\r\n";
    for (const Layer& layer : layers)
        ini += std::string(layer.name) + "=" + std::to_string(layer.x) + " " + std::to_string(layer.y) +
               " 0 0 0 255 1\r\n";
    WritePictureFolder("exact", ini, "[exact]\r\n");
    std::vector<std::vector<uint32_t>> texels;
    for (const Layer& layer : layers) {
        ImageLib::Image image(layer.w, layer.h);
        for (int y = 0; y < layer.h; ++y)
            for (int x = 0; x < layer.w; ++x)
                image.mBits[y * layer.w + x] = 0xFF000000u | static_cast<uint32_t>((x * 7 + 1) & 0xFF) << 16 |
                                               static_cast<uint32_t>((y * 11 + 2) & 0xFF) << 8 |
                                               static_cast<uint32_t>(layer.name[0]);
        texels.emplace_back(image.mBits, image.mBits + layer.w * layer.h);
        ASSERT_TRUE(ImageLib::SavePng(&image, (ScratchDir() + "/data/hog/exact/" + layer.name + ".png").c_str()));
    }
    WriteGameIni("[Game]\r\nPicture=12,17,412,317\r\n");
    mBoard->SetPicture(nullptr);
    mPicture = std::make_unique<TPicture>("exact", nullptr, true);
    mPicture->Reset();
    ASSERT_EQ(mPicture->mDrawn.size(), std::size(layers));
    mBoard->SetPicture(mPicture.get());

    Draw(0, 0);
    std::vector<uint32_t> expected(static_cast<size_t>(1024) * 768, kBlack);
    for (size_t i = 0; i < std::size(layers); ++i) {
        const Layer& layer = layers[i];
        for (int y = 0; y < layer.h; ++y)
            for (int x = 0; x < layer.w; ++x)
                expected[static_cast<size_t>(17 + layer.y + y) * 1024 + 12 + layer.x + x] = texels[i][y * layer.w + x];
    }
    int wrong = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 450; ++x)
            if (At(x, y) != expected[static_cast<size_t>(y) * 1024 + x] && ++wrong <= 10)
                ADD_FAILURE() << std::hex << "pixel " << std::dec << x << "," << y << std::hex << ": " << At(x, y)
                              << ", its image says " << expected[static_cast<size_t>(y) * 1024 + x];
    EXPECT_EQ(wrong, 0);
}

TEST_F(ISpyDrawTest, AFoundObjectPopsThenFliesToTheBottomWhileFading)
{
    const struct
    {
        float value;
        int x, y;
        int grey;
    } cases[] = {
        // Popped to 1.2 times its size about its corner, still in place and opaque.
        {0.125f, 31, 31, 0xFF},
        {0.125f, 34, 34, 0x00},
        // Back to its size at the end of the pop.
        {0.25f, 25, 25, 0xFF},
        {0.25f, 31, 31, 0x00},
        // Halfway: 246 right, 274 down (an arc 100 px above the straight line), half faded.
        {0.625f, 271, 299, 127},
        {0.625f, 25, 25, 0x00},
        {0.625f, 271, 399, 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.x << "," << c.y);
        Found(c.value);
        EXPECT_TRUE(Near(Draw(c.x, c.y), c.grey)) << std::hex << At(c.x, c.y);
    }
    // Its tween finished: dropped from the found objects, nothing drawn.
    Found(1.0f);
    Draw(0, 0);
    EXPECT_TRUE(mPicture->mFound.empty());
    for (int y = 0; y < 768; y += 3)
        for (int x = 0; x < 1024; x += 3)
            ASSERT_EQ(At(x, y), kBlack) << x << "," << y;
}

TEST_F(ISpyDrawTest, AnObjectFoundAgainPopsFromItsFirstDraw)
{
    // Found once, flown to the end and dropped from the found objects.
    mPicture->TakeFoundElement(mBox);
    for (int i = 0; i < 1000 && !mBox->mTweenDone[0]; ++i)
        Pavo::Process::UpdateAll(0.01f);
    ASSERT_TRUE(mBox->mTweenDone[0]);
    Draw(0, 0);
    ASSERT_TRUE(mPicture->mFound.empty());
    // A new hunt draws it again; found again and drawn before the new tween's first step: in its
    // place at the start of its pop, and still on its way.
    mPicture->Reset();
    mPicture->TakeFoundElement(mBox);
    EXPECT_EQ(Draw(25, 25), 0xFFFFFFFFu);
    EXPECT_EQ(At(35, 25), kBlack);
    EXPECT_EQ(mPicture->mFound, (std::vector<TPaintElement*>{mBox}));
    Pavo::Process::UpdateAll(0.01f);
    EXPECT_FALSE(mBox->mTweenDone[0]);
    EXPECT_EQ(Draw(25, 25), 0xFFFFFFFFu);
}

TEST_F(ISpyDrawTest, TheCountOfObjectsLeftSumsEveryPictureOfTheLevel)
{
    // A level of two pictures: two rows left on one, one on the other.
    Pavo::TLevel level("dp");
    level.mLoadImagesAtOnce = true;
    level.Init();
    level.mPictures.push_back(new TPicture("dp", &level, true));
    level.mPictures[0]->mNotepad.AddRecord(L"a", 1);
    level.mPictures[0]->mNotepad.AddRecord(L"b", 2);
    level.mPictures[1]->mNotepad.AddRecord(L"c", 1);
    mBoard->SetPicture(level.mPictures[0]);
    WriteGameIni("[Game]\r\nPicture=0,0,400,400\r\nNotepad=00ff0000,ff000000\r\nGameItemsLeftPos=300,500\r\n");

    mScreen.CreateBlank(1024, 768);
    Pavo::Graphics g(&mScreen);
    mBoard->Draw(g);
    Pavo::MemoryImage expected;
    expected.CreateBlank(1024, 768);
    Pavo::Graphics reference(&expected);
    reference.mColor = Pavo::Color(0, 0, 0, 255);
    reference.FillRectangle(0, 0, 1024, 768);
    reference.mFont = mFont.get();
    // The alpha of 0 is opaque.
    reference.mColor = Pavo::Color(255, 0, 0, 255);
    reference.WriteColoredText(L"Left: 3", 300, 500, 120, 0, true, 0, -1, -1);
    int red = 0;
    for (int y = 470; y < 520; ++y) {
        for (int x = 300; x < 420; ++x) {
            ASSERT_EQ(mScreen.GetPixelAt(x, y) | 0xFF000000u, expected.GetPixelAt(x, y) | 0xFF000000u)
                << x << "," << y;
            const uint32_t pixel = mScreen.GetPixelAt(x, y);
            red += ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) < 40;
        }
    }
    EXPECT_GT(red, 10);
    mBoard->SetPicture(mPicture.get());
}

TEST_F(ISpyDrawTest, AHintGlowsOncePerSecondAndLeavesNoGlowBehind)
{
    mBoard->ShowHint(mBox);
    ASSERT_EQ(mBoard->mHints.size(), 1u);
    Pavo::ISpyHint& hint = *mBoard->mHints[0];
    EXPECT_EQ(hint.mTimeLeft, 5000.0f);
    ASSERT_NE(hint.mEffect, nullptr);
    EXPECT_TRUE(hint.mEffect->mDrawnByHolder);
    auto* effect = dynamic_cast<Pavo::Particles2*>(hint.mEffect->mEffect);
    ASSERT_NE(effect, nullptr);
    // The box's centre: (20 + 10 / 2, 20 + 10 / 2).
    EXPECT_EQ(effect->GetPosition().mX, 25.0f);
    EXPECT_EQ(effect->GetPosition().mY, 25.0f);

    const struct
    {
        float dt;
        uint32_t v;
    } steps[] = {{0.25f, 180}, {0.25f, 255}, {0.25f, 180}, {0.25f, 1}};
    for (const auto& s : steps) {
        mBoard->UpdateHints(s.dt);
        EXPECT_NEAR(static_cast<int>(mBox->mHighlight & 0xFF), static_cast<int>(s.v), 1);
        EXPECT_EQ(mBox->mHighlight, (mBox->mHighlight & 0xFF) * 0x01010101u);
    }

    // A second hint replaces the first; the old object keeps no glow.
    TPaintElement* other = mBox;
    mBoard->UpdateHints(0.5f);
    ASSERT_NE(mBox->mHighlight, 0u);
    ASSERT_LT(mBoard->mHints[0]->mTimeLeft, mBoard->mHints[0]->mDuration);
    mBoard->ShowHint(other);
    EXPECT_EQ(mBoard->mHints.size(), 1u);
    // A fresh hint with its whole time, not the old one kept (the allocator may reuse its address).
    EXPECT_EQ(mBoard->mHints[0]->mTimeLeft, mBoard->mHints[0]->mDuration);
    // Found: the entry goes and the glow with it.
    mBoard->UpdateHints(0.5f);
    ASSERT_NE(mBox->mHighlight, 0u);
    mBoard->RemoveHintsOn(mBox);
    EXPECT_TRUE(mBoard->mHints.empty());
    EXPECT_EQ(mBox->mHighlight, 0u);
    // Run out: gone, no glow.
    mBoard->ShowHint(mBox);
    mBoard->mHints[0]->mTimeLeft = 0.004f;
    mBoard->UpdateHints(0.01f);
    EXPECT_TRUE(mBoard->mHints.empty());
    EXPECT_EQ(mBox->mHighlight, 0u);
}

namespace {

// The largest difference of one colour channel (the interface's opaque layers round a colour
// beneath them by a level at most).
int ChannelDistance(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

} // namespace

TEST_F(ISpyFixture, TheHintEffectStepsOncePerUpdateAndDrawsOnlyInThePicture)
{
    ASSERT_NE(Enter(), nullptr);
    ISpy* board = Board();
    TPaintElement* element = ToFind(*Picture()).front();
    board->ShowHint(element);
    Pavo::GlobalParticlesHandle* handle = board->mHints[0]->mEffect;
    ASSERT_NE(handle, nullptr);
    auto* effect = dynamic_cast<Pavo::Particles2*>(handle->mEffect);
    ASSERT_NE(effect, nullptr);
    // On the picture's left edge, so half of it would spill over the rail and the bench.
    handle->MoveTo(Pavo::Vector2F(12.0f, 560.0f));
    const double before = Magic_GetPosition(effect->GetEmitter());
    const float played = board->mStatistics.mPlayTime;
    Step(100);
    const double seconds = board->mStatistics.mPlayTime - played;
    ASSERT_GT(seconds, 0.9);
    // Advanced once by the board's own frame times, about a second (the loop is 1.5 s: stepped by
    // the layer too it would read about 0.5 s).
    EXPECT_NEAR(Magic_GetPosition(effect->GetEmitter()) - before, seconds * 1000.0, 1.0);

    // The board's own drawing with the hint and without it differ only inside the picture.
    auto frame = [&] {
        mScreen.CreateBlank(1024, 768);
        Pavo::Graphics g(&mScreen);
        board->Draw(g);
        const uint32_t* bits = mScreen.GetPixels();
        // The colour shown; the screen's alpha byte is not.
        std::vector<uint32_t> colours(bits, bits + 1024 * 768);
        for (uint32_t& pixel : colours)
            pixel &= 0xFFFFFFu;
        return colours;
    };
    // The find list's rows fade in draw by draw: drawn in full first.
    for (int i = 0; i < 200; ++i)
        frame();
    const std::vector<uint32_t> with = frame();
    board->mHints[0]->mEffect = nullptr;
    const std::vector<uint32_t> without = frame();
    board->mHints[0]->mEffect = handle;
    const Pavo::Rect inside = Picture()->mPictureRect;
    int changedInside = 0;
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const size_t i = static_cast<size_t>(y) * 1024 + x;
            if (inside.ContainsXY(x, y))
                changedInside += with[i] != without[i];
            else
                ASSERT_LE(ChannelDistance(with[i], without[i]), 2) << "effect pixel outside the picture at " << x
                                                                   << "," << y;
        }
    }
    EXPECT_GT(changedInside, 50);
}

// A drifting element (mode 4: clouds past a window) scrolls inside its own place: drawn where it lies,
// shifted by its size times its pause once per period and wrapped round, it fills its rectangle and
// never shows outside it.
TEST_F(ISpyDrawTest, ADriftingElementScrollsInsideItsOwnPlace)
{
    mBox->mMode = 4;
    mBox->mPeriod = 1.0f;
    mBox->mPause = 1.0f;
    for (const float time : {0.0f, 0.3f, 0.75f}) {
        SCOPED_TRACE(time);
        mBox->mTime = time;
        Draw(0, 0);
        int32_t inside = 0;
        int32_t outside = 0;
        for (int y = 10; y < 45; ++y)
            for (int x = 10; x < 45; ++x) {
                const bool lit = At(x, y) != kBlack;
                const bool home = x >= 20 && x < 30 && y >= 20 && y < 30;
                (home ? inside : outside) += lit;
            }
        EXPECT_EQ(inside, 100) << "its place is filled";
        EXPECT_EQ(outside, 0) << "pixels beyond its place";
    }
}
