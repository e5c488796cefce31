#include "platform/win32/WinSurfaceDC.h"

#include "platform/win32/Handles.h"

namespace {

struct SurfaceDC : Pavo::Platform::KernelObject
{
    PavoDCTarget target;
};

} // namespace

HDC PavoCreateSurfaceDC(const PavoDCTarget& target)
{
    auto dc = std::make_shared<SurfaceDC>();
    dc->target = target;
    return static_cast<HDC>(Pavo::Platform::AddHandle(dc));
}

bool PavoDeleteSurfaceDC(HDC dc)
{
    if (!Pavo::Platform::FindHandleAs<SurfaceDC>(dc))
        return false;
    return Pavo::Platform::RemoveHandle(dc);
}

bool PavoGetSurfaceDCTarget(HDC dc, PavoDCTarget* target)
{
    auto found = Pavo::Platform::FindHandleAs<SurfaceDC>(dc);
    if (!found)
        return false;
    if (target)
        *target = found->target;
    return true;
}
