// The program's run of its application: an uncaught missing-resource error ends in the fatal box
// with exit code 1, never in std::terminate.
#include "src/ProgramEntry.h"

#include "framework/resources/ResourceManager.h"
#include "src/GameApp.h"
#include "tests/framework/app/AppTestSupport.h"

#include <gtest/gtest.h>

using namespace Pavo;

namespace {

// Asks for a resource nobody declared where start-up would, without catching.
class MissingImageApp : public GameApp
{
public:
    void Init() override { mResourceManager->RequireImage("IMAGE_NOWHERE"); }
};

class EndedApp : public GameApp
{
public:
    explicit EndedApp(bool* deleted) : mDeleted(deleted) {}
    ~EndedApp() override { *mDeleted = true; }
    // Shut down before the loop: Start returns at once.
    void Init() override { mShutdown = true; }
    bool* mDeleted;
};

} // namespace

TEST(ProgramEntryDeathTest, AnUncaughtResourceErrorShowsTheFatalBoxAndExitsWith1)
{
    AppScratch scratch;
    EXPECT_EXIT(RunApplication(new MissingImageApp()), ::testing::ExitedWithCode(1),
                "FATAL ERROR.*Image resource not found: IMAGE_NOWHERE");
    EXPECT_NE(scratch.Trace().find("caption=\"FATAL ERROR\" text=\"Image resource not found: IMAGE_NOWHERE\""),
              std::string::npos)
        << scratch.Trace();
}

TEST(ProgramEntry, ANormalEndDeletesTheApplicationAndReturns0)
{
    AppScratch scratch;
    bool deleted = false;
    EXPECT_EQ(RunApplication(new EndedApp(&deleted)), 0);
    EXPECT_TRUE(deleted);
}
