/*
 * Makes device contexts that draw into a caller-given PavoDCTarget and stores them in the shared
 * handle table, so each HDC here is a table key that FindDeviceContext maps back to its
 * DeviceContext.
 */
#include "platform/win32/DeviceContext.h"

namespace Pavo::Platform {

HDC AddDeviceContext(std::shared_ptr<DeviceContext> dc)
{
    return static_cast<HDC>(AddHandle(std::move(dc)));
}

std::shared_ptr<DeviceContext> FindDeviceContext(HDC dc)
{
    return FindHandleAs<DeviceContext>(dc);
}

} // namespace Pavo::Platform

HDC PavoCreateSurfaceDC(const PavoDCTarget& target)
{
    auto dc = std::make_shared<Pavo::Platform::DeviceContext>();
    dc->target = target;
    return Pavo::Platform::AddDeviceContext(std::move(dc));
}

bool PavoDeleteSurfaceDC(HDC dc)
{
    auto found = Pavo::Platform::FindDeviceContext(dc);
    // A context whose target has no bits is left in the table, and false is returned.
    if (!found || !found->target.bits)
        return false;
    return Pavo::Platform::RemoveHandle(dc);
}

bool PavoGetSurfaceDCTarget(HDC dc, PavoDCTarget* target)
{
    auto found = Pavo::Platform::FindDeviceContext(dc);
    if (!found)
        return false;
    if (target)
        *target = found->target;
    return true;
}
