// The sample workshop's close-ups as they are drawn: each is closed all round by its frame (the
// room never shows between the frame and the picture), every picture a game draws itself takes the
// close-up's colour, the spy glass's lens stays inside the close-up's picture wherever the pointer
// goes, and the burner's loose parts fade with their panel.
#include "MinigameHarness.h"

#include "src/game/minigames/QstFieldBuro.h"
#include "src/game/minigames/QstFieldGorelka.h"
#include "src/game/minigames/QstFieldSeif.h"
#include "src/game/minigames/QstFieldSpyGlass.h"

#include <filesystem>

using namespace Pavo;
using namespace MinigameTest;

namespace {

constexpr uint32_t kRoom = 0xffff00ffu;

class SampleCloseUpDrawTest : public MinigameHarness
{
protected:
    // The game's own popup frame in place of the harness's.
    void UseGameFrame()
    {
        namespace fs = std::filesystem;
        GameControllerCommon::Instance()->FreeSharedLayouts();
        fs::remove_all("data/gui/ramka");
        fs::copy(fs::path(PAVO_GAME_DIR) / "data/gui/ramka", "data/gui/ramka", fs::copy_options::recursive);
        GameControllerCommon::Instance()->LoadSharedLayouts();
    }
    // The field with its frame over a screen of the room's colour.
    static void DrawWithFrame(QstField* field, MemoryImage& screen)
    {
        QuestTest::Fill(screen, 1024, 768, kRoom);
        Graphics g(&screen);
        g.mTransX += static_cast<float>(field->mX);
        g.mTransY += static_cast<float>(field->mY);
        field->Draw(g);
        field->DrawAfterChildren(g);
    }
    // A child part drawn where the widget tree draws it, over black.
    static void DrawPart(QstField* field, Widget* part, MemoryImage& screen)
    {
        QuestTest::Fill(screen, 1024, 768, 0xff000000u);
        Graphics g(&screen);
        g.mTransX += static_cast<float>(field->mX + part->mX);
        g.mTransY += static_cast<float>(field->mY + part->mY);
        part->Draw(g);
    }
};

} // namespace

// Along the middle row and column of each close-up's frame, from one outer edge to the other,
// nothing of the room shows through.
TEST_F(SampleCloseUpDrawTest, EveryCloseUpIsClosedAllRoundByItsFrame)
{
    UseGameFrame();
    ASSERT_NE(LoadSampleScene(), nullptr);
    Move(2, 2);
    for (const char* type : {"safe", "buro", "door_lock", "lock15", "puzzle", "gorelka", "spy_glass", "musicbox",
                             "chain", "mummy"}) {
        SCOPED_TRACE(type);
        QstField* field = Open(type);
        ASSERT_NE(field, nullptr);
        if (Tutorial())
            CloseTutorial();
        MemoryImage screen;
        DrawWithFrame(field, screen);
        const int32_t top = field->mY + field->mTopMargin;
        const int32_t bottom = field->mY + field->mHeight - field->mBottomMargin;
        const int32_t middleX = field->mX + field->mWidth / 2;
        const int32_t middleY = (top + bottom) / 2;
        int32_t seen = 0;
        for (int32_t x = field->mX; x < field->mX + field->mWidth; ++x)
            seen += screen.GetPixelAt(x, middleY) == kRoom;
        for (int32_t y = top; y < bottom; ++y)
            seen += screen.GetPixelAt(middleX, y) == kRoom;
        EXPECT_EQ(seen, 0) << "pixels of the room inside the close-up's frame";
        field->Close();
        ASSERT_TRUE(StepUntil([&] { return mScene->mFieldStack.size() == 1; }));
    }
}

// A close-up fades in and out through its colour (the scene's, modulated by the pop-in colour);
// whatever a game draws itself goes with it, its glows and cross-fades too. In a scene colour of
// no alpha, nothing of any close-up shows.
TEST_F(SampleCloseUpDrawTest, EveryPictureAGameDrawsTakesTheCloseUpsColour)
{
    UseGameFrame();
    ASSERT_NE(LoadSampleScene(), nullptr);
    Move(512, 384);
    for (const char* type : {"safe", "buro", "door_lock", "lock15", "puzzle", "gorelka", "spy_glass",
                             "musicbox", "chain", "mummy"}) {
        SCOPED_TRACE(type);
        QstField* field = Open(type);
        ASSERT_NE(field, nullptr);
        if (Tutorial())
            CloseTutorial();
        // The pictures drawn only now and then: glows, and the burner half-way from one stage to the next.
        if (auto* buro = dynamic_cast<QstFieldBuro*>(field))
            for (QstFieldBuro::Button& button : buro->mBuroButtons)
                button.mHoverGlow = button.mPressGlow = 1;
        if (auto* safe = dynamic_cast<QstFieldSeif*>(field))
            for (QstFieldSeif::Button& button : safe->mDigitButtons)
                button.mGlow = 1;
        if (auto* burner = dynamic_cast<QstFieldGorelka*>(field)) {
            burner->mCurrentStage = 1;
            burner->mStageFade = 0.5f;
        }
        MemoryImage shown;
        DrawWithFrame(field, shown);
        const Color sceneColor = mScene->mColor;
        mScene->mColor = Color(255, 255, 255, 0);
        MemoryImage faded;
        DrawWithFrame(field, faded);
        mScene->mColor = sceneColor;
        int32_t drawn = 0, seen = 0;
        for (int32_t y = 0; y < 768; ++y)
            for (int32_t x = 0; x < 1024; ++x) {
                drawn += shown.GetPixelAt(x, y) != kRoom;
                seen += faded.GetPixelAt(x, y) != kRoom;
            }
        EXPECT_GT(drawn, 10000);
        EXPECT_EQ(seen, 0) << "pixels of the close-up in a colour of no alpha";
        field->Close();
        ASSERT_TRUE(StepUntil([&] { return mScene->mFieldStack.size() == 1; }));
    }
}

// With the pointer at the picture's corner, the lens draws only inside the close-up's picture.
TEST_F(SampleCloseUpDrawTest, TheSpyGlassLensStaysInsideItsPicture)
{
    UseGameFrame();
    ASSERT_NE(LoadSampleScene(), nullptr);
    auto* glass = Open<QstFieldSpyGlass>("spy_glass");
    ASSERT_NE(glass, nullptr);
    const Rect content = glass->GetContentRect();
    const Rect picture(glass->mX + content.mX, glass->mY + content.mY, content.mWidth, content.mHeight);
    // The closer view lies over the plain one (its place is in the field's coordinates), so the
    // lens shows it wherever it is on the picture.
    EXPECT_EQ(static_cast<int32_t>(glass->mBack->mX), content.mX);
    EXPECT_EQ(static_cast<int32_t>(glass->mBack->mY), content.mY);
    MemoryImage plain;
    QuestTest::Fill(plain, 1024, 768, 0xff000000u);
    {
        Graphics g(&plain);
        g.mTransX += static_cast<float>(glass->mX);
        g.mTransY += static_cast<float>(glass->mY);
        glass->QstField::Draw(g);
    }
    for (const Point& at : {Point(picture.mX + 10, picture.mY + 10),
                            Point(picture.mX + picture.mWidth - 10, picture.mY + picture.mHeight - 10)}) {
        SCOPED_TRACE(testing::Message() << at.mX << "," << at.mY);
        Move(at.mX, at.mY);
        MemoryImage screen;
        DrawField(glass, screen);
        int32_t outside = 0;
        int32_t inside = 0;
        for (int32_t y = 0; y < 768; ++y)
            for (int32_t x = 0; x < 1024; ++x) {
                const bool changed = screen.GetPixelAt(x, y) != plain.GetPixelAt(x, y);
                (picture.ContainsXY(x, y) ? inside : outside) += changed;
            }
        EXPECT_EQ(outside, 0) << "lens pixels outside the picture";
        EXPECT_GT(inside, 1000) << "the lens shows";
    }
}

// The parts are the close-up's: while it fades out they fade with it, and they never show outside
// its picture.
TEST_F(SampleCloseUpDrawTest, TheBurnersPartsFadeWithTheirPanelAndStayInside)
{
    ASSERT_NE(LoadSampleScene(), nullptr);
    auto* burner = Open<QstFieldGorelka>("gorelka");
    ASSERT_NE(burner, nullptr);
    CloseTutorial();
    ASSERT_FALSE(burner->mParts.empty());
    Widget* part = burner->mParts.front();
    const Point middle(burner->mX + part->mX + part->mWidth / 2, burner->mY + part->mY + part->mHeight / 2);
    MemoryImage open;
    DrawPart(burner, part, open);
    const uint32_t opaque = open.GetPixelAt(middle.mX, middle.mY);
    ASSERT_NE(opaque, 0xff000000u);

    burner->Close();
    ASSERT_TRUE(StepUntil([&] { return burner->mOpenProgress < 0.4f; }));
    MemoryImage closing;
    DrawPart(burner, part, closing);
    const uint32_t faded = closing.GetPixelAt(middle.mX, middle.mY);
    auto brightness = [](uint32_t p) { return ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff); };
    EXPECT_LT(brightness(faded) * 2, brightness(opaque)) << "the part stays as bright as the open panel's";
    burner->mOpenTarget = 1.0f;
    ASSERT_TRUE(StepUntil([&] { return burner->mOpenProgress == 1.0f; }));

    // Moved half out over the picture's left edge, it draws only its inner half.
    const Rect content = burner->GetContentRect();
    part->mX = content.mX - part->mWidth / 2;
    MemoryImage half;
    DrawPart(burner, part, half);
    int32_t outside = 0;
    int32_t drawn = 0;
    for (int32_t y = burner->mY + part->mY; y < burner->mY + part->mY + part->mHeight; ++y)
        for (int32_t x = burner->mX + part->mX; x < burner->mX + part->mX + part->mWidth; ++x) {
            const bool lit = half.GetPixelAt(x, y) != 0xff000000u;
            drawn += lit;
            outside += lit && x < burner->mX + content.mX;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(drawn, 0);
}
