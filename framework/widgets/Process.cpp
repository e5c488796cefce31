#include "framework/widgets/Process.h"

#include <algorithm>
#include <deque>
#include <list>

namespace Pavo {

namespace {

using ProcessList = std::list<Process*>;

// While a pass or a shutdown walks the list, entries of processes that go away are set to null
// instead of being erased: walk positions and queued positions stay valid, and nobody deletes a
// process twice. The nulls are erased once the walk is over.
struct Registry
{
    ProcessList mList;
    std::deque<ProcessList::iterator> mPendingDeletion;
    int mWalkDepth = 0;

    ~Registry();

    void EraseGoneEntries() { mList.remove(nullptr); }
};

// Processes that outlive the registry at exit (statics destroyed after it) must not touch it.
bool gRegistryDestroyed = false;

Registry gRegistry;

Registry::~Registry()
{
    // The list's entries go without deleting the processes they point to.
    gRegistryDestroyed = true;
}

class WalkScope
{
public:
    WalkScope() { ++gRegistry.mWalkDepth; }
    ~WalkScope()
    {
        if (--gRegistry.mWalkDepth == 0)
            gRegistry.EraseGoneEntries();
    }
};

void DeleteAt(ProcessList::iterator position)
{
    Process* process = *position;
    if (!process)
        return;
    *position = nullptr;
    process->mRemoved = true;
    delete process;
}

} // namespace

Process::~Process()
{
    if (!mRemoved)
        RemoveFromRegistry(this);
}

void Process::UpdateAll(float frameTime)
{
    WalkScope walk;
    // end() is read at every step, so processes appended by an update run in this pass.
    for (auto it = gRegistry.mList.begin(); it != gRegistry.mList.end(); ++it) {
        Process* process = *it;
        if (!process)
            continue;
        const bool keep = process->Update(frameTime, process->mElapsed);
        // The update may have deleted the process (or had it deleted).
        if (*it != process)
            continue;
        if (!keep)
            gRegistry.mPendingDeletion.push_back(it);
        process->mElapsed += frameTime;
    }
    // A nested pass leaves the deletions to the outermost one, whose walk still stands on them.
    if (gRegistry.mWalkDepth > 1)
        return;
    while (!gRegistry.mPendingDeletion.empty()) {
        auto position = gRegistry.mPendingDeletion.back();
        gRegistry.mPendingDeletion.pop_back();
        DeleteAt(position);
    }
}

bool Process::ScheduleDelete(Process* process)
{
    if (!process)
        return false;
    auto it = std::find(gRegistry.mList.begin(), gRegistry.mList.end(), process);
    if (it == gRegistry.mList.end())
        return false;
    gRegistry.mPendingDeletion.push_back(it);
    return true;
}

void Process::RemoveFromRegistry(Process* process)
{
    if (gRegistryDestroyed || !process)
        return;
    auto it = std::find(gRegistry.mList.begin(), gRegistry.mList.end(), process);
    if (it == gRegistry.mList.end())
        return;
    if (gRegistry.mWalkDepth > 0) {
        *it = nullptr;
        return;
    }
    // Queued outside a pass (ScheduleDelete), the entry must leave the queue with the list, or
    // the next sweep would read the erased position.
    std::erase(gRegistry.mPendingDeletion, it);
    gRegistry.mList.erase(it);
}

void Process::DestroyAll()
{
    {
        WalkScope walk;
        // Destructors may delete or register processes; both are seen by this walk.
        for (auto it = gRegistry.mList.begin(); it != gRegistry.mList.end(); ++it)
            DeleteAt(it);
    }
    // Inside a pass the entries are only nulled; that pass erases them.
    if (gRegistry.mWalkDepth == 0)
        gRegistry.mPendingDeletion.clear();
}

size_t Process::CountRegistered()
{
    if (gRegistryDestroyed)
        return 0;
    return gRegistry.mList.size() - std::count(gRegistry.mList.begin(), gRegistry.mList.end(), nullptr);
}

void RegisterProcess(Process* process)
{
    if (process && !gRegistryDestroyed)
        gRegistry.mList.push_back(process);
}

void AddProcessToRegistry(Process* const* process)
{
    if (process)
        RegisterProcess(*process);
}

} // namespace Pavo
