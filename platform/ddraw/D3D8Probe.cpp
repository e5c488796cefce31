// "d3d8.dll": a Direct3D 8 object that only identifies the one display adapter, which is all the
// device test asks of it. The identity is the one IDirectDraw7::GetDeviceIdentifier reports.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ddraw/D3D.h"
#include "platform/ddraw/DDrawImpl.h"

namespace Pavo::DDraw {

namespace {

class Direct3D8Object final : public IDirect3D8
{
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return DDERR_INVALIDPARAMS;
        // Only IUnknown is answered; every other IID gives E_NOINTERFACE with the output nulled.
        if (IsEqualIID(riid, IID_IUnknown)) {
            AddRef();
            *object = static_cast<IUnknown*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) override
    {
        // Only adapter 0 exists, and D3DENUM_NO_WHQL_LEVEL is the one flag bit accepted; any other
        // bit refuses the call before the output is touched.
        if (adapter != 0 || !identifier || (flags & ~D3DENUM_NO_WHQL_LEVEL))
            return DDERR_INVALIDPARAMS;
        // Zeroing first leaves VendorId, DeviceId, SubSysId, Revision and WHQLLevel at 0.
        std::memset(identifier, 0, sizeof(*identifier));
        const DisplayIdentity id = DescribeDisplay();
        // snprintf truncates a longer driver name to 511 characters plus the terminator.
        std::snprintf(identifier->Driver, sizeof(identifier->Driver), "%s", id.driver.c_str());
        std::snprintf(identifier->Description, sizeof(identifier->Description), "%s", id.description.c_str());
        // Packs 7 into the top 16 bits and 1 into the next 16 bits, leaving the low 32 bits zero.
        identifier->DriverVersion.QuadPart = (7ll << 48) | (1ll << 32);
        identifier->DeviceIdentifier = id.guid;
        return D3D_OK;
    }

private:
    std::atomic<ULONG> refs_{1};
};

// {5D8E3A41-7C2B-4F0E-9A63-2B1C4D5E6F70}: the one display device.
constexpr GUID kDisplayGuid = {0x5D8E3A41, 0x7C2B, 0x4F0E, {0x9A, 0x63, 0x2B, 0x1C, 0x4D, 0x5E, 0x6F, 0x70}};

} // namespace

DisplayIdentity DescribeDisplay()
{
    DisplayIdentity id;
    const char* driver = std::getenv("PAVO_DISPLAY_DRIVER");
    // An unset or empty PAVO_DISPLAY_DRIVER falls back to the built-in driver name.
    id.driver = driver && *driver ? driver : "pavo-display.drv";
    id.description = "Pavo software display";
    id.guid = kDisplayGuid;
    return id;
}

} // namespace Pavo::DDraw

IDirect3D8* Direct3DCreate8(UINT sdkVersion)
{
    // Any SDK version but 220 yields null; the new object starts with one reference, owned by the
    // caller.
    if (sdkVersion != D3D_SDK_VERSION_8)
        return nullptr;
    return new Pavo::DDraw::Direct3D8Object();
}
