// The spy glass: a lens following the mouse shows the closer view; the game is won after its time
// on screen. The room's plain view is green | blue, the closer one red | yellow, both 600 x 500 at
// (200, 100) with the halves meeting at x = 500.
#include "Mg2Room.h"

#include "src/game/ground/PopInAnimation.h"
#include "src/game/minigames/QstFieldSpyGlass.h"

#include <cmath>

using namespace Pavo;
using namespace MinigameTest;

namespace {

class SpyGlassTest : public Mg2Room
{
protected:
    QstFieldSpyGlass* OpenSpy(const std::string& from = "", const std::string& to = "")
    {
        LoadMg2Room(from, to);
        return Open<QstFieldSpyGlass>("spy");
    }
    // The field drawn with the mouse at a screen point.
    void DrawAt(QstFieldSpyGlass* spy, int32_t x, int32_t y, MemoryImage& screen)
    {
        Move(x, y);
        DrawField(spy, screen);
    }
};

// The views' colours come through the field's colour, which may lose a step or two.
bool Is(uint32_t pixel, uint32_t rgb)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 4)
            return false;
    return true;
}

// Red or yellow: the closer view.
bool IsCloser(uint32_t pixel)
{
    return Is(pixel, 0xFF0000u) || Is(pixel, 0xFFFF00u);
}

} // namespace

TEST_F(SpyGlassTest, ReadsItsAttributesWithoutTutorialOrSkip)
{
    LoadMg2Room("time_out=\"2\"", "time_out=\"2\" num_parts=\"3\" radius=\"90\"");
    auto* spy = Field<QstFieldSpyGlass>("spy");
    EXPECT_TRUE(spy->mPlayable);
    EXPECT_EQ(spy->mSegments, 3);
    EXPECT_EQ(spy->mRadius, 90);
    EXPECT_EQ(spy->mTimeLeft, 2.0f);
    EXPECT_FALSE(spy->mHasTutorial);
    EXPECT_FALSE(spy->mSkipShown);
    EXPECT_FALSE(spy->IsHintExcluded());
    Open<QstFieldSpyGlass>("spy");
    EXPECT_EQ(Tutorial(), nullptr);
    EXPECT_FALSE(spy->mButtons[1] && spy->mButtons[1]->mVisible);
}

TEST_F(SpyGlassTest, AttributeErrorsAndLimits)
{
    LoadMg2Room("time_out=\"2\"", "");
    EXPECT_FALSE(Field<QstFieldSpyGlass>("spy")->mPlayable);
    EXPECT_EQ(LogCount("Attribute \"time_out\" not found"), 1) << mLog;
    mScene->mParent->RemoveChild(mScene);
    mStore->ClearStore();

    LoadMg2Room("time_out=\"2\"", "time_out=\"2\" num_parts=\"100000\"");
    EXPECT_EQ(Field<QstFieldSpyGlass>("spy")->mSegments, QstFieldSpyGlass::kMaxSegments);
    EXPECT_EQ(LogCount("100000 lens triangles"), 1) << mLog;
}

TEST_F(SpyGlassTest, OpensFadesInAndClosesLikeEveryField)
{
    // Without the field's own update the field would stay invisible and never close.
    auto* spy = OpenSpy();
    ASSERT_NE(spy, nullptr);
    EXPECT_EQ(spy->mOpenProgress, 1.0f);
    spy->Close();
    EXPECT_TRUE(StepUntil([&] { return spy->mClosed; }));
}

TEST_F(SpyGlassTest, WinsAfterItsTimeOnScreenOnly)
{
    LoadMg2Room();
    auto* spy = Field<QstFieldSpyGlass>("spy");
    // Off screen the scene does not update the field: no countdown.
    Steps(300);
    EXPECT_EQ(spy->mTimeLeft, 2.0f);
    Open<QstFieldSpyGlass>("spy");
    ASSERT_TRUE(StepUntil([&] { return spy->mWon; }));
    EXPECT_EQ(spy->mTimeLeft, 1000.0f);
    EXPECT_TRUE(StepUntil([&] { return ItemState("prize") == "spy"; }));
}

TEST_F(SpyGlassTest, TimeOutZeroWinsAtTheFirstUpdate)
{
    LoadMg2Room("time_out=\"2\"", "time_out=\"0\"");
    auto* spy = Field<QstFieldSpyGlass>("spy");
    spy->Update(0.0f);
    EXPECT_TRUE(spy->mWon);
}

TEST_F(SpyGlassTest, TheGlareTurnsWithTheLens)
{
    auto* spy = OpenSpy();
    // The glare image is 20 px wide.
    EXPECT_FLOAT_EQ(spy->GlareAngle(120, 0), 0.0f);
    EXPECT_FLOAT_EQ(spy->GlareAngle(20, 50), 2 * std::atan2(50.0f, 0.0f));
    EXPECT_FLOAT_EQ(spy->GlareAngle(-80, 100), 2 * std::atan2(100.0f, -100.0f));
    Move(400, 300);
    float cx = 0;
    float cy = 0;
    spy->GetLensCentre(cx, cy);
    EXPECT_EQ(cx, float(400 - spy->mX));
    EXPECT_EQ(cy, float(300 - spy->mY));
}

TEST_F(SpyGlassTest, TheLensShowsTheCloserViewAtItsPlace)
{
    auto* spy = OpenSpy();
    MemoryImage screen;
    DrawAt(spy, 650, 350, screen);
    // Inside the lens: the closer view as if placed at its psd position (200, 100) in field
    // coordinates, so its red | yellow edge lies at field x 500.
    const int32_t edge = spy->mX + 500;
    EXPECT_TRUE(Is(screen.GetPixelAt(edge - 20, 450), 0xFF0000u)) << std::hex << screen.GetPixelAt(edge - 20, 450);
    EXPECT_TRUE(Is(screen.GetPixelAt(edge + 20, 450), 0xFFFF00u)) << std::hex << screen.GetPixelAt(edge + 20, 450);
    // Outside it, the field's own layer.
    EXPECT_TRUE(Is(screen.GetPixelAt(470, 350), 0x00FF00u));
    EXPECT_TRUE(Is(screen.GetPixelAt(650, 350 + 170), 0x0000FFu));
    // The lens follows the mouse.
    DrawAt(spy, 450, 350, screen);
    EXPECT_TRUE(Is(screen.GetPixelAt(450, 450), 0xFF0000u));
    EXPECT_TRUE(Is(screen.GetPixelAt(650, 350), 0x0000FFu));
}

TEST_F(SpyGlassTest, FewerSegmentsCutTheCircleShorter)
{
    struct Case
    {
        int32_t segments;
        bool rimShows; // a point just inside the circle, between two corners of a triangle lens
    };
    // Three segments: the first corner points straight down, the next ones up left and up right,
    // so a point just inside the circle straight up lies outside the triangle.
    const Case cases[] = {{3, false}, {40, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segments);
        auto* spy = OpenSpy("time_out=\"2\"", "time_out=\"2\" num_parts=\"" + std::to_string(c.segments) + "\"");
        MemoryImage screen;
        DrawAt(spy, 600, 350, screen);
        const uint32_t up = screen.GetPixelAt(600, 350 - 120);
        EXPECT_EQ(IsCloser(up), c.rimShows) << std::hex << up;
        EXPECT_EQ(IsCloser(screen.GetPixelAt(600, 350 + 100)), c.segments > 0);
        mScene->mParent->RemoveChild(mScene);
        mStore->ClearStore();
        mScene = nullptr;
    }
}

// While the close-up opens or closes, each of the glass's own pictures (the lens, the ticks, the
// glare and the frame) grows and shrinks with it about its centre: the pixels a picture drawn alone
// changes make the box it makes barely zoomed, enlarged about the close-up's centre. The pointer is
// off that centre, so a picture left at its rest size and place lands tens of pixels away.
TEST_F(SpyGlassTest, EachPictureOfTheGlassZoomsWithItsCloseUp)
{
    auto* spy = OpenSpy();
    ASSERT_NE(spy, nullptr);
    const float originX = static_cast<float>(spy->mX) + static_cast<float>(spy->mWidth) * 0.5f;
    const float originY = static_cast<float>(spy->mY) + static_cast<float>(spy->mHeight) * 0.5f;
    Move(static_cast<int32_t>(originX) - 60, static_cast<int32_t>(originY) - 30);
    struct Part
    {
        const char* name;
        MinigameLayer* layer;
        Image* image;
    };
    Part parts[] = {{"lens", spy->mBack, nullptr},
                    {"ticks", spy->mTicks, nullptr},
                    {"glare", spy->mGlare, nullptr},
                    {"frame", spy->mFrame, nullptr}};
    for (Part& part : parts) {
        part.image = part.layer->mImage;
        part.layer->mImage = nullptr;
    }
    // The field owns the pictures: they go back whatever fails.
    struct PutBack
    {
        Part (&parts)[4];
        ~PutBack()
        {
            for (Part& part : parts)
                part.layer->mImage = part.image;
        }
    } putBack{parts};
    // The field at an open progress with none of the glass's pictures or with one alone, so that
    // none covers another.
    auto draw = [&](float progress, Part* alone) {
        spy->mOpenProgress = progress;
        if (alone)
            alone->layer->mImage = alone->image;
        MemoryImage screen;
        DrawField(spy, screen);
        if (alone)
            alone->layer->mImage = nullptr;
        spy->mOpenProgress = 1;
        return QuestTest::Pixels(screen);
    };
    auto changedBox = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int left = 1024, top = 768, right = -1, bottom = -1;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                if (a[size_t(y) * 1024 + x] != b[size_t(y) * 1024 + x]) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        return Rect(left, top, right - left + 1, bottom - top + 1);
    };
    auto text = [](const Rect& r) {
        return "(" + std::to_string(r.mX) + ", " + std::to_string(r.mY) + ", " + std::to_string(r.mWidth) +
               " x " + std::to_string(r.mHeight) + ")";
    };
    // Barely zoomed (PopInScale 1.0012), every picture goes through the zoomed draws as below;
    // growing (0.67) and at the overshoot (1.2).
    constexpr float kBarely = 0.99f;
    const float progresses[] = {0.3f, 0.8f};
    const std::vector<uint32_t> barelyNone = draw(kBarely, nullptr);
    std::vector<std::vector<uint32_t>> nones;
    for (float progress : progresses)
        nones.push_back(draw(progress, nullptr));
    for (Part& part : parts) {
        SCOPED_TRACE(part.name);
        const Rect barely = changedBox(draw(kBarely, &part), barelyNone);
        ASSERT_GE(barely.mWidth, 8);
        ASSERT_GE(barely.mHeight, 8);
        for (size_t i = 0; i < std::size(progresses); ++i) {
            SCOPED_TRACE(progresses[i]);
            const float s = PopInScale(progresses[i]);
            const Rect want(int(originX + (barely.mX - originX) * s),
                            int(originY + (barely.mY - originY) * s), int(barely.mWidth * s),
                            int(barely.mHeight * s));
            const Rect got = changedBox(draw(progresses[i], &part), nones[i]);
            EXPECT_TRUE(std::abs(got.mX - want.mX) <= 2 && std::abs(got.mY - want.mY) <= 2 &&
                        std::abs(got.mX + got.mWidth - want.mX - want.mWidth) <= 2 &&
                        std::abs(got.mY + got.mHeight - want.mY - want.mHeight) <= 2)
                << text(got) << " for " << text(want);
        }
    }
}
