// Scene exits on a real GameApp: two exits taken in one frame both switch boards, the second
// queued behind the first, in the order they were clicked.
#include "BoardTestSupport.h"

#include "src/GameApp.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/actions/QstGameFlow.h"

#include "framework/app/AppTestSupport.h"
#include "framework/resources/IniFile.h"
#include "framework/widgets/BoardTransformerFactory.h"
#include "platform/win32/WinTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace Pavo;
using BoardTest::HookLog;
using BoardTest::LogBoard;

namespace {

// The shell's side as the quest board will do it: a board per scene through the switch.
class BoardFlow : public QstGameFlow
{
public:
    // The flow keeps both pointers without owning them; it is declared after the application and
    // the log, so it is destroyed first.
    BoardFlow(GameApp* app, HookLog* log) : mApp(app), mLog(log) {}
    void ShowScene(const std::string& sceneName, QstScene*) override
    {
        // The new board's id is the scene name, which is what the frame loop below records.
        mApp->SwitchBoard(new LogBoard(sceneName, mLog));
    }
    // Movies, hidden-object levels and progress do nothing here, and no hidden-object level is
    // ever shown.
    void ShowMovie(const std::string&, const QstMovieParams&) override {}
    bool ShowHiddenObjectLevel(const std::string&, const SBackFromHOGData&) override { return false; }
    void AddProgress() override {}

    GameApp* mApp;
    HookLog* mLog;
};

} // namespace

TEST(QstActionToScene, TwoExitsInOneFrameSwitchInTurn)
{
    PavoClockSetManual(true);
    ::setenv("PAVO_HEADLESS", "1", 1);
    AppScratch scratch;
    // Drops ini sections and the current section left by earlier tests, so the scene loads from a
    // clean state.
    GameIni().mSections.clear();
    GameIni().mCurrentSection = nullptr;
    ForgetDefaultScreenEffect();
    std::filesystem::create_directories("data/scenes");
    // Two items whose click each runs a ToScene action; GetScene below loads this file by its name
    // "qa_exits".
    std::ofstream("data/scenes/qa_exits.xml", std::ios::binary) << R"(<Scene ambient_sounds="">
        <Field name="main" mask="none/">
          <Item name="west" start_state="s"><State name="s"><OnClick><ToScene scene_name="qa_west"/></OnClick></State></Item>
          <Item name="east" start_state="s"><State name="s"><OnClick><ToScene scene_name="qa_east"/></OnClick></State></Item>
        </Field></Scene>)";
    {
        // The boards log into it until the application deletes them.
        HookLog log;
        auto app = std::make_unique<GameApp>();
        BoardFlow flow(app.get(), &log);
        // Global registration; it is reset to null before the flow goes out of scope, so it never
        // points at a dead object.
        QstGameFlow::Set(&flow);
        app->SwitchBoard(new LogBoard("start", &log));
        QstScene* scene = QstGameControllerScene::Instance()->GetScene("qa_exits");
        ASSERT_NE(scene->FindItem("east"), nullptr);

        // One frame: both clicks.
        scene->FindItem("west")->mCurrentState->OnClick();
        scene->FindItem("east")->mCurrentState->OnClick();
        // The first exit takes the switch and only the second waits in the queue.
        EXPECT_EQ(app->mQueuedBoards.size(), 1u);

        std::vector<std::string> shown;
        // Records each change of board id and stops once "qa_east" is shown with no switch under
        // way; 2000 steps bound a hang.
        for (int step = 0; step < 2000; ++step) {
            const std::string current = app->mBoard ? app->mBoard->GetBoardId() : "";
            if (shown.empty() || shown.back() != current)
                shown.push_back(current);
            if (current == "qa_east" && !app->IsSwitchingBoards())
                break;
            app->DoUpdateFrames();
            // Deletes boards replaced during the frame.
            app->SweepDeferredDeletes();
            Sleep(10);
        }
        EXPECT_EQ(shown, (std::vector<std::string>{"start", "qa_west", "qa_east"}));
        // Empties the scene store so "qa_exits" does not outlive this test.
        QstGameControllerScene::Instance()->ClearStore();
        QstGameFlow::Set(nullptr);
    }
    PavoClockSetManual(false);
}
