// The main menu on a real GameApp with its generated layout: buttons from layer triples, the flicker
// phases and the light-arrow interval on the seeded rand, the player's name rising to the right,
// and the credits board reached and left.
#include "src/game/shell/MainMenu.h"

#include "ShellBoardFixture.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/TGameButton.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/ShellColors.h"
#include "src/game/shell/AboutScreen.h"

#include <cstdlib>

using namespace Pavo;

namespace {

class MainMenuTest : public ShellTest::ShellBoardFixture
{
protected:
    // Switching boards makes the new menu the current board; the raw pointer is kept only for
    // inspection.
    MainMenu* StartMenu()
    {
        auto* menu = new MainMenu();
        mApp->SwitchBoard(menu);
        return menu;
    }
    // Searches only the menu's direct children and returns nullptr when no TGameButton has the id,
    // which the ASSERTs below report.
    TGameButton* Button(MainMenu* menu, int32_t id)
    {
        for (Widget* child : menu->mChildren)
            if (auto* button = dynamic_cast<TGameButton*>(child); button && button->mId == id)
                return button;
        return nullptr;
    }
};

TEST_F(MainMenuTest, ActivationBuildsTheFiveButtonsWithTheirPressedLayersAndHidesWhatTheMenuDrawsItself)
{
    MakeProfile(L"Anna");
    MainMenu* menu = StartMenu();
    ASSERT_EQ(Current<MainMenu>(), menu);
    // Ids 0 to 4 cover the five buttons.
    for (int32_t id = 0; id < 5; ++id)
        ASSERT_NE(Button(menu, id), nullptr) << id;
    // The pressed layer sits two pixels lower than the button; credits has none.
    EXPECT_NE(Button(menu, MainMenu::kPlay)->mDownImage, nullptr);
    EXPECT_EQ(Button(menu, MainMenu::kPlay)->mDownOffset, Point(0, 2));
    EXPECT_EQ(Button(menu, MainMenu::kCredits)->mDownImage, nullptr);
    EXPECT_FALSE(menu->mLayout->FindLayer("buttons/play_dn")->mVisible);

    for (const char* hidden : {"_back", "_back2", "fx/lamp1", "fx/lamp2", "buttons/player_name"})
        EXPECT_FALSE(menu->mLayout->FindLayer(hidden)->mVisible) << hidden;
    EXPECT_EQ(menu->mFlickerEntries.size(), 2u);
    for (const MainMenu::FlickerEntry& entry : menu->mFlickerEntries) {
        EXPECT_EQ(entry.state, 0);
        EXPECT_GE(entry.duration, 1.0f);
        EXPECT_LE(entry.duration, 5.0f);
    }
    EXPECT_EQ(menu->mPlayerName, L"Anna");
    ASSERT_NE(menu->mNameImage, nullptr);
    // The name image is centred on x 512, and its top sits one font ascent above y 220.
    EXPECT_EQ(menu->mNameX, 512 - menu->mNameImage->mWidth / 2);
    EXPECT_EQ(menu->mNameY, 220 - mFont->Ascent());
    EXPECT_EQ(menu->GetBoardId(), "Menu");
    EXPECT_EQ(menu->GetMusicId(), "Menu");
    EXPECT_EQ(menu->mHouseEffects.size(), 2u);
    EXPECT_NE(menu->mSkyEffect, nullptr);
}

TEST_F(MainMenuTest, TheNameRisesToTheRightInTheHighlightColourAndAnEmptyNameDrawsNothing)
{
    MainMenu* menu = StartMenu();
    menu->SetPlayerName(L"Mmmmmmmmmm");
    MemoryImage image;
    image.CreateBlank(1024, 768);
    std::unique_ptr<Graphics> g(CreateGraphicsForImage(&image));
    menu->Draw(*g);
    // The name's pixels fitted by a line: y falls by tan 15 degrees per column (rising to the right).
    auto isName = [](uint32_t p) {
        return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 190 && (p & 0xFF) > 100 && (p & 0xFF) < 200;
    };
    // Running sums for a least-squares line through every name pixel in the top 400 rows.
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 1024; ++x)
            if (isName(image.GetPixelAt(x, y))) {
                n += 1;
                sx += x;
                sy += y;
                sxx += double(x) * x;
                sxy += double(x) * y;
            }
    ASSERT_GT(n, 200) << "the name is drawn";
    // Least-squares slope of y on x. Screen y grows downward, so text rising to the right gives
    // -tan 15°, about -0.2679.
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    EXPECT_NEAR(slope, -0.2679, 0.04);

    // An empty name drops the cached image instead of keeping an empty one.
    menu->SetPlayerName(L"");
    EXPECT_EQ(menu->mNameImage, nullptr);
    MemoryImage again;
    again.CreateBlank(1024, 768);
    std::unique_ptr<Graphics> g2(CreateGraphicsForImage(&again));
    menu->Draw(*g2);
    // Every third pixel is enough to catch drawn text, and ASSERT stops at the first hit.
    for (int y = 0; y < 400; y += 3)
        for (int x = 0; x < 1024; x += 3)
            ASSERT_FALSE(isName(again.GetPixelAt(x, y))) << x << "," << y;
}

TEST(MainMenuFlicker, LitPhasesLast20And20And40StepsAndDarkOnes200To600)
{
    // A fixed seed makes the random dark-phase lengths repeatable.
    srand(7);
    MainMenu::FlickerEntry entry;
    entry.duration = 1.0f; // the first dark phase: 200 steps
    std::vector<std::pair<int, int>> phases; // (state, steps)
    int state = entry.state, steps = 0;
    // When the state changes, the phase just ended is recorded with its step count, including the
    // step that changed it.
    while (phases.size() < 12) {
        MainMenu::StepFlicker(entry);
        ++steps;
        if (entry.state != state) {
            phases.emplace_back(state, steps);
            state = entry.state;
            steps = 0;
        }
        if (entry.state == 1)
            EXPECT_GE(entry.alpha, 0.0f);
        if (entry.state == 2) {
            EXPECT_GE(entry.alpha, 0.4f - 1e-5f);
            EXPECT_LE(entry.alpha, 1.2f + 1e-5f);
        }
        if (entry.state == 0)
            EXPECT_EQ(entry.alpha, 0.0f);
    }
    // The first dark phase follows the preset duration of 1.0, which lasts 200 steps.
    EXPECT_EQ(phases[0], std::make_pair(0, 200));
    // Lit states 1 and 2 last 20 steps each and state 3 lasts 40; any other state is a dark phase
    // of 200 to 600 steps.
    for (size_t i = 1; i < phases.size(); ++i) {
        const auto [s, n] = phases[i];
        switch (s) {
        case 1: EXPECT_EQ(n, 20) << i; break;
        case 2: EXPECT_EQ(n, 20) << i; break;
        case 3: EXPECT_EQ(n, 40) << i; break;
        default:
            EXPECT_GE(n, 200) << i;
            EXPECT_LE(n, 600) << i;
        }
    }
}

TEST_F(MainMenuTest, ALightArrowStartsEvery100To300UpdatesAtARandomPlace)
{
    srand(11);
    MainMenu* menu = StartMenu();
    std::vector<int> intervals;
    int since = 0;
    float last = menu->mArrowTimer;
    EXPECT_GE(last, 1.0f);
    EXPECT_LE(last, 3.0f);
    for (int i = 0; i < 3000; ++i) {
        Step();
        ++since;
        // A rise in mArrowTimer marks a newly scheduled arrow, and since counts the updates from
        // the previous one.
        if (menu->mArrowTimer > last) {
            intervals.push_back(since);
            since = 0;
        }
        last = menu->mArrowTimer;
    }
    ASSERT_GE(intervals.size(), 10u);
    // The first interval runs from the loop's start rather than from a rescheduling, so only the
    // later intervals are bounded.
    for (size_t i = 1; i < intervals.size(); ++i) {
        EXPECT_GE(intervals[i], 100);
        EXPECT_LE(intervals[i], 301);
    }
}

TEST_F(MainMenuTest, CreditsComeFromTheMenuAndAPressLeadsBackToANewMenu)
{
    MainMenu* menu = StartMenu();
    // Releasing the credits button starts a board switch; StepUntil returns a negative value if
    // the condition never holds.
    menu->OnButtonReleased(MainMenu::kCredits);
    ASSERT_GE(StepUntil([&] { return Current<AboutScreen>() != nullptr && !mApp->IsSwitchingBoards(); }), 0);
    AboutScreen* credits = Current<AboutScreen>();
    // This music id keeps the menu's music playing through the credits.
    EXPECT_EQ(credits->GetMusicId(), "do_not_change_music");
    // A press on the credits stops the scrolling at once, and the next switch lands on a new
    // MainMenu.
    credits->OnMouseButtonDown(5, 5, 1, 1);
    EXPECT_FALSE(credits->mScrolling);
    ASSERT_GE(StepUntil([&] { return Current<MainMenu>() != nullptr && !mApp->IsSwitchingBoards(); }), 0);
}

} // namespace
