#include "platform/win32/Handles.h"

#include <mutex>
#include <unordered_map>

namespace Pavo::Platform {
namespace {
// Never destroyed: a detached thread (_beginthread) may close its handle while the process
// is already running its exit-time destructors.
std::mutex& g_mutex = *new std::mutex;
std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>>& g_handles =
    *new std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>>;
uintptr_t g_next = 0x100;
} // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    uintptr_t value = g_next;
    g_next += 4; // handle values are multiples of 4, as on Windows
    g_handles.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> FindHandle(HANDLE handle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_handles.find(reinterpret_cast<uintptr_t>(handle));
    return it == g_handles.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle)
{
    std::shared_ptr<KernelObject> object;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_handles.find(reinterpret_cast<uintptr_t>(handle));
        if (it == g_handles.end())
            return false;
        object = std::move(it->second);
        g_handles.erase(it);
    }
    return true; // the object is released outside the lock
}

} // namespace Pavo::Platform
