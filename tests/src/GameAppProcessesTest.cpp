// The game application ends every process still registered when it goes away.
#include "src/GameApp.h"

#include "framework/app/AppTestSupport.h"
#include "framework/widgets/FloatTrLine.h"
#include "framework/widgets/Process.h"

#include <gtest/gtest.h>

#include <type_traits>

using namespace Pavo;

static_assert(std::is_base_of_v<BoardTransformerListener, GameApp>);

namespace {

class Watched : public Process
{
public:
    explicit Watched(int* deleted) : mDeleted(deleted) {}
    ~Watched() override { ++*mDeleted; }
    bool Update(float, float) override { return true; }
    int* mDeleted;
};

} // namespace

TEST(GameAppProcesses, TheDestructorDestroysEveryRegisteredProcess)
{
    AppScratch scratch;
    int deleted = 0;
    FloatTransformerListener owner;
    {
        GameApp app;
        RegisterProcess(new Watched(&deleted));
        RegisterProcess(new Watched(&deleted));
        auto* tween = new FloatTrLine(0.0f, 1.0f, 10.0f, 0);
        tween->AddListener(&owner);
        RegisterProcess(tween);
        Process::UpdateAll(0.5f);
        EXPECT_EQ(3u, Process::CountRegistered());
    }
    EXPECT_EQ(2, deleted);
    EXPECT_EQ(0u, Process::CountRegistered());
    // The tween went too: its listener no longer knows it.
    EXPECT_TRUE(owner.mSenders.empty());
}
