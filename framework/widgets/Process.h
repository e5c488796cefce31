// An object stepped once per frame from one global registry until its update reports that it has
// finished; the registry then deletes it. Boards run the registry with their frame time (seconds).
// Main thread only.
#pragma once

#include <cstddef>

namespace Pavo {

class Process
{
public:
    // Seconds of frame time this process has been stepped through.
    float mElapsed = 0.0f;
    // Set by the registry just before it deletes the process, so the destructor leaves the
    // registry alone.
    bool mRemoved = false;

    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    // Takes the process out of the registry unless the registry is deleting it.
    virtual ~Process();

    // One step; false when the process has finished.
    virtual bool Update(float frameTime, float elapsed) = 0;

    // Steps every registered process in registration order, processes registered during the walk
    // included, then deletes the ones that finished, the last to finish first. A process deleted
    // by someone else during the pass (even one that already finished) is skipped and deleted
    // only once.
    static void UpdateAll(float frameTime);
    // Queues the process's entry for deletion at the end of the current pass (outside a pass: of
    // the next one); false when it is not registered. Deleting the process before then is safe.
    static bool ScheduleDelete(Process* process);
    // Takes the process's first entry out of the registry (without deleting it).
    static void RemoveFromRegistry(Process* process);
    // Deletes every registered process (shutdown).
    static void DestroyAll();
    // How many live processes the registry holds (an entry per registration).
    static size_t CountRegistered();
};

// Appends the process to the registry, which owns it from then on. Null is ignored.
void RegisterProcess(Process* process);
void AddProcessToRegistry(Process* const* process);

} // namespace Pavo
