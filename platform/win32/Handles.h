// Kernel objects behind HANDLE values (files, mappings, listings, threads, mutexes).  Internal to
// the platform layer.
#pragma once

#include <memory>

#include "platform/win32/WinTypes.h"

namespace Pavo::Platform {

struct KernelObject
{
    virtual ~KernelObject() = default;
};

// Registers an object and returns its new handle value (never null or INVALID_HANDLE_VALUE).
HANDLE AddHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null when the handle is unknown (or of another type).
std::shared_ptr<KernelObject> FindHandle(HANDLE handle);
template <typename T> std::shared_ptr<T> FindHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(FindHandle(handle));
}
// Removes a handle; false when it was unknown.
bool RemoveHandle(HANDLE handle);

} // namespace Pavo::Platform
