// A won minigame's delay actor: handed to the application's deferred delete, it starts the win
// actions when the sweep after the update step deletes it, not before.
#include "framework/app/AppTestSupport.h"

#include "framework/app/PavoAppBase.h"
#include "framework/widgets/DelayActor.h"
#include "framework/widgets/WinActionsRunner.h"

#include <gtest/gtest.h>

using namespace Pavo;

namespace {

class TestField : public WinActionsRunner
{
public:
    void RunOnWinActions() override { ++mRuns; }
    int mRuns = 0;
};

} // namespace

TEST(DelayActor, TheDeferredSweepRunsTheWinActionsOnce)
{
    AppScratch scratch;
    PavoAppBase app;
    TestField field;
    app.DeleteWidgetLater(new DelayActor(&field));
    // Queued: nothing runs during the rest of the step.
    EXPECT_EQ(0, field.mRuns);
    app.SweepDeferredDeletes();
    EXPECT_EQ(1, field.mRuns);
    app.SweepDeferredDeletes();
    EXPECT_EQ(1, field.mRuns);

    // An actor made without a field does nothing when deleted.
    app.DeleteWidgetLater(new DelayActor(nullptr));
    app.SweepDeferredDeletes();
    EXPECT_EQ(1, field.mRuns);
}
