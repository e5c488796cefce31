// The process registry: stepping order, processes added during a pass, the deletion sweep in
// reverse finishing order, deletions by others during a pass, and shutdown.
#include "framework/widgets/Process.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

using Log = std::vector<std::string>;

// Runs f on the first call only (a handler cannot reset itself while it runs).
std::function<void()> RunOnce(std::function<void()> f)
{
    return [f, done = false]() mutable {
        if (!done) {
            done = true;
            f();
        }
    };
}

class Recorder : public Process
{
public:
    Recorder(std::string name, Log* log, int steps) : mName(std::move(name)), mLog(log), mStepsLeft(steps) {}
    ~Recorder() override
    {
        mLog->push_back("delete " + mName);
        if (mOnDelete)
            mOnDelete();
    }
    bool Update(float frameTime, float elapsed) override
    {
        mLog->push_back("step " + mName + " " + std::to_string(frameTime) + " " + std::to_string(elapsed));
        if (mOnUpdate)
            mOnUpdate();
        return --mStepsLeft > 0;
    }

    std::string mName;
    Log* mLog;
    int mStepsLeft;
    std::function<void()> mOnUpdate;
    std::function<void()> mOnDelete;
};

class ProcessRegistry : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(0u, Process::CountRegistered()); }
    void TearDown() override
    {
        Process::DestroyAll();
        EXPECT_EQ(0u, Process::CountRegistered());
    }

    Recorder* Add(const std::string& name, int steps)
    {
        auto* p = new Recorder(name, &mLog, steps);
        RegisterProcess(p);
        return p;
    }

    Log mLog;
};

} // namespace

TEST_F(ProcessRegistry, StepsInOrderAndDeletesFinishedOnesAfterThePassLastFinishedFirst)
{
    Add("a", 1);
    Add("b", 2);
    Process* c = new Recorder("c", &mLog, 1);
    AddProcessToRegistry(&c);
    Process::UpdateAll(0.5f);
    EXPECT_EQ((Log{"step a 0.500000 0.000000", "step b 0.500000 0.000000", "step c 0.500000 0.000000",
                   "delete c", "delete a"}),
              mLog);
    EXPECT_EQ(1u, Process::CountRegistered());

    mLog.clear();
    Process::UpdateAll(0.25f);
    // The elapsed time passed in is the sum of the earlier frame times.
    EXPECT_EQ((Log{"step b 0.250000 0.500000", "delete b"}), mLog);
    EXPECT_EQ(0u, Process::CountRegistered());
}

TEST_F(ProcessRegistry, AProcessRegisteredDuringAPassRunsInThatPassWithTheSameFrameTime)
{
    auto* a = Add("a", 3);
    a->mOnUpdate = RunOnce([this, a] { Add("late", 1); });
    Add("b", 3);
    Process::UpdateAll(0.125f);
    EXPECT_EQ((Log{"step a 0.125000 0.000000", "step b 0.125000 0.000000", "step late 0.125000 0.000000",
                   "delete late"}),
              mLog);
}

TEST_F(ProcessRegistry, DeletingAProcessAlreadyQueuedForDeletionDeletesItOnce)
{
    auto* done = Add("done", 1);
    auto* owner = Add("owner", 5);
    // The owner deletes the process that finished earlier in the same pass.
    owner->mOnUpdate = RunOnce([&] { delete done; });
    Process::UpdateAll(0.5f);
    EXPECT_EQ((Log{"step done 0.500000 0.000000", "step owner 0.500000 0.000000", "delete done"}), mLog);
    EXPECT_EQ(1u, Process::CountRegistered());
}

TEST_F(ProcessRegistry, AProcessDeletedDuringAPassBeforeItsTurnIsNotStepped)
{
    Recorder* later = nullptr;
    auto* first = Add("first", 5);
    later = Add("later", 5);
    Add("last", 5);
    first->mOnUpdate = RunOnce([&] { delete later; });
    Process::UpdateAll(0.5f);
    EXPECT_EQ((Log{"step first 0.500000 0.000000", "delete later", "step last 0.500000 0.000000"}), mLog);
    EXPECT_EQ(2u, Process::CountRegistered());
}

TEST_F(ProcessRegistry, AProcessMayDeleteItselfDuringItsUpdate)
{
    class SelfDeleting : public Process
    {
    public:
        explicit SelfDeleting(Log* log) : mLog(log) {}
        ~SelfDeleting() override { mLog->push_back("delete self"); }
        bool Update(float, float) override
        {
            mLog->push_back("step self");
            delete this;
            return false;
        }
        Log* mLog;
    };
    RegisterProcess(new SelfDeleting(&mLog));
    Add("next", 5);
    Process::UpdateAll(0.5f);
    EXPECT_EQ((Log{"step self", "delete self", "step next 0.500000 0.000000"}), mLog);
    EXPECT_EQ(1u, Process::CountRegistered());
}

TEST_F(ProcessRegistry, ADestructorRunInTheSweepMayDeleteAnotherQueuedProcess)
{
    auto* a = Add("a", 1);
    auto* b = Add("b", 1);
    // b finishes last, so it is deleted first, and takes a with it.
    b->mOnDelete = [a] { delete a; };
    Process::UpdateAll(0.5f);
    EXPECT_EQ((Log{"step a 0.500000 0.000000", "step b 0.500000 0.000000", "delete b", "delete a"}), mLog);
    EXPECT_EQ(0u, Process::CountRegistered());
}

TEST_F(ProcessRegistry, ScheduleDeleteAndRemovalOutsideAPass)
{
    Recorder loose("loose", &mLog, 1);
    EXPECT_FALSE(Process::ScheduleDelete(&loose));
    EXPECT_FALSE(Process::ScheduleDelete(nullptr));

    auto* a = Add("a", 5);
    Add("b", 5);
    // A process deleted by its owner leaves the registry at once.
    delete a;
    EXPECT_EQ(1u, Process::CountRegistered());
    mLog.clear();
    Process::UpdateAll(0.5f);
    EXPECT_EQ((Log{"step b 0.500000 0.000000"}), mLog);

    // Queued by hand, it goes with the next pass's sweep.
    auto* c = Add("c", 5);
    EXPECT_TRUE(Process::ScheduleDelete(c));
    mLog.clear();
    Process::UpdateAll(0.5f);
    EXPECT_EQ((Log{"step b 0.500000 0.500000", "step c 0.500000 0.000000", "delete c"}), mLog);
}

TEST_F(ProcessRegistry, AProcessQueuedOutsideAPassAndDeletedByItsOwnerLeavesNoTrace)
{
    // RunOnce or twice, then deleted by the owner before any pass: the queue must not keep the
    // erased entry for the next sweep to read.
    for (int queued : {1, 2}) {
        SCOPED_TRACE(queued);
        auto* a = Add("a", 5);
        for (int i = 0; i < queued; ++i)
            EXPECT_TRUE(Process::ScheduleDelete(a));
        auto* b = Add("b", 5);
        EXPECT_TRUE(Process::ScheduleDelete(b));
        delete a;
        mLog.clear();
        Process::UpdateAll(0.5f);
        // b's queued entry still goes; a is gone without a second deletion.
        EXPECT_EQ((Log{"step b 0.500000 0.000000", "delete b"}), mLog);
        EXPECT_EQ(0u, Process::CountRegistered());
        mLog.clear();
        Process::UpdateAll(0.5f);
        EXPECT_TRUE(mLog.empty());
    }
}

TEST_F(ProcessRegistry, DestroyAllDeletesEveryProcessInOrderOnceEach)
{
    auto* a = Add("a", 5);
    auto* b = Add("b", 5);
    Add("c", 5);
    // A process that owns another deletes it from its destructor.
    a->mOnDelete = [b] { delete b; };
    Process::DestroyAll();
    EXPECT_EQ((Log{"delete a", "delete b", "delete c"}), mLog);
    EXPECT_EQ(0u, Process::CountRegistered());
    // The registry is usable afterwards.
    mLog.clear();
    Add("d", 1);
    Process::UpdateAll(0.5f);
    EXPECT_EQ((Log{"step d 0.500000 0.000000", "delete d"}), mLog);
}

TEST_F(ProcessRegistry, NullRegistrationsAreIgnored)
{
    RegisterProcess(nullptr);
    AddProcessToRegistry(nullptr);
    Process* none = nullptr;
    AddProcessToRegistry(&none);
    EXPECT_EQ(0u, Process::CountRegistered());
    Process::UpdateAll(0.5f);
    EXPECT_TRUE(mLog.empty());
}
