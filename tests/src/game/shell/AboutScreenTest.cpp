// The credits board: the texts rendered once into one image, the block starting at the window's
// bottom edge and moving up half a pixel an update until it and the logos have left the screen,
// and "Continue" drawn only once the game is complete.
#include "src/game/shell/AboutScreen.h"

#include "ShellBoardFixture.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GuiLayer.h"

#include "src/Lang.h"

#include <fstream>

using namespace Pavo;

namespace {

class AboutScreenTest : public ShellTest::ShellBoardFixture
{
protected:
    void SetUp() override
    {
        ShellBoardFixture::SetUp();
        // The language table is a UTF-16 ini file.
        const std::u16string text = u"[Credits]\r\nHead1=Made by\r\nText1=One person and another person\r\n"
                                    u"Head2=Thanks\r\nText2=Everyone\r\nContinue=To be continued\r\nClick=Click\r\n";
        std::ofstream file("res/lang.ini", std::ios::binary);
        file.write("\xFF\xFE", 2);
        file.write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size() * 2));
    }
    void TearDown() override
    {
        GameControllerCommon::Instance()->GetPlayerInfo()->mGameComplete = false;
        ShellBoardFixture::TearDown();
    }
    std::unique_ptr<MemoryImage> Drawn(AboutScreen* credits)
    {
        auto image = std::make_unique<MemoryImage>();
        image->CreateBlank(1024, 768);
        std::unique_ptr<Graphics> g(CreateGraphicsForImage(image.get()));
        credits->Draw(*g);
        return image;
    }
};

TEST_F(AboutScreenTest, TheBlockScrollsHalfAPixelAnUpdateUntilItAndTheLogosHaveLeft)
{
    Lang::Instance()->Reload();
    auto* credits = new AboutScreen();
    mApp->SwitchBoard(credits);
    ASSERT_NE(credits->mTextImage, nullptr);
    EXPECT_GT(credits->mTextImage->mWidth, 100);
    EXPECT_EQ(credits->mScrollY, 768.0f);
    EXPECT_EQ(credits->mContinueText, L"To be continued");
    EXPECT_FALSE(credits->mLogosLayer->mVisible);
    EXPECT_FALSE(credits->mFadeLayer->mVisible);

    Step(100);
    EXPECT_FLOAT_EQ(credits->mScrollY, 768.0f - 50.0f);
    const float end = -100.0f - static_cast<float>(credits->mTextImage->mHeight);
    const int steps = StepUntil([&] { return !credits->mScrolling; }, 10000);
    ASSERT_GT(steps, 0);
    EXPECT_LT(credits->mScrollY, end);
    EXPECT_GE(credits->mScrollY, end - 0.5f);
    const float stopped = credits->mScrollY;
    Step(10);
    EXPECT_EQ(credits->mScrollY, stopped);
}

TEST_F(AboutScreenTest, ContinueIsDrawnOnlyOnceTheGameIsComplete)
{
    Lang::Instance()->Reload();
    auto* credits = new AboutScreen();
    mApp->SwitchBoard(credits);
    credits->mScrollY = 100.0f;
    auto before = Drawn(credits);
    GameControllerCommon::Instance()->GetPlayerInfo()->mGameComplete = true;
    auto after = Drawn(credits);
    // The only change: rows around board height / 2 + y2 - ascent.
    const int y2 = 100 + credits->mTextImage->mHeight + 10 + 100 + 10;
    const int top = 384 + y2 - mFont->Ascent();
    int changed = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            if (before->GetPixelAt(x, y) != after->GetPixelAt(x, y)) {
                ++changed;
                ASSERT_GE(y, top) << x << "," << y;
                ASSERT_LT(y, top + 2 * mFont->Height()) << x << "," << y;
            }
    EXPECT_GT(changed, 50);
}

} // namespace
