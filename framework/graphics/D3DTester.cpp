// The 3-D capability test: device identity, video memory, the registry cache, the card lists and
// driver year, texture formats, and the five render tests read back from a 100 x 100 surface.
#include "framework/graphics/D3DTester.h"

#include "framework/base/StrUtil.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/DXErrors.h"
#include "framework/graphics/ImageTextureSet.h"
#include "platform/win32/PlatformLog.h"
#include "platform/win32/WinCrt.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinFile.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinModule.h"
#include "platform/win32/WinTime.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Pavo {

// Chooses the texture format for the test's textures and uploads: true means A8R8G8B8, false means
// A4R4G4B4. MainTest sets it from the device's formats before it makes the textures, and
// UploadTestTile reads it for every tile.
bool gD3DTestUseA8R8G8B8 = true;

namespace {

// Written as "Version" and required by ReadCache, so a cache written with another value is ignored
// and the test runs again.
constexpr DWORD kCacheVersion = 2;

// Releasing and then nulling lets Cleanup run any number of times: in the destructor, at the start
// of MainTest and at the end of RunTest.
template <class T> void ReleaseTesterCom(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// A render state and its value, with the text that becomes the operation in the failure message
// when setting it fails.
struct StateSetting
{
    D3DRENDERSTATETYPE state;
    DWORD value;
    const char* text;
};

// The blend settings the render tests combine; each test sets its whole group, so one test's blend
// does not carry into the next.
const StateSetting kAlphaEnable{D3DRENDERSTATE_ALPHABLENDENABLE, TRUE, "D3DRENDERSTATE_ALPHABLENDENABLE, TRUE"};
const StateSetting kSrcAlpha{D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA"};
const StateSetting kSrcOne{D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE"};
const StateSetting kDestInvSrcAlpha{D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA,
                                    "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA"};
const StateSetting kDestOne{D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE, "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE"};
const StateSetting kCullNone{D3DRENDERSTATE_CULLMODE, D3DCULL_NONE, "D3DRENDERSTATE_CULLMODE, D3DCULL_NONE"};

// The index of the highest set bit, found by scanning all 32 bits. An empty mask gives 0, the same
// as a mask of 1; for example 0xF800 gives 15.
int HighestSetBit(uint32_t mask)
{
    int bit = 0;
    for (int i = 0; i < 32; ++i)
        if (mask & (1u << i))
            bit = i;
    return bit;
}

// Shifts a channel so its top bit lands on bit `top`, then keeps the 8 bits below it. For an
// R5G6B5 red mask 0xF800 and top 23: shift 23 - 15 = 8, and 0xF800 << 8 = 0xF80000, kept by
// 0xFF0000. The low 3 bits stay zero. A 32-bit mask 0xFF0000 needs no shift.
uint32_t PlaceChannel(uint32_t pixel, uint32_t mask, int top)
{
    const int shift = top - HighestSetBit(mask);
    const uint32_t field = pixel & mask;
    return (shift >= 0 ? field << shift : field >> -shift) & (0xFFu << (top - 7));
}

// The sum of squared differences of the low three bytes, so alpha is ignored. The tests allow 768:
// a difference of 16 in every channel gives 3 x 256 = 768, which still passes.
uint32_t SquaredDistance(uint32_t a, uint32_t b)
{
    uint32_t sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        sum += uint32_t(d * d);
    }
    return sum;
}

} // namespace

// Any earlier pixels are freed and not kept. Either dimension below 1 leaves mBits null. New
// pixels are uninitialised until they are filled.
void D3DTestImage::Resize(int32_t width, int32_t height)
{
    delete[] mBits;
    mBits = nullptr;
    mWidth = width;
    mHeight = height;
    if (width >= 1 && height >= 1)
        mBits = new uint32_t[size_t(width) * size_t(height)];
}

// `start` is a linear index into mBits, and each row begins mWidth pixels after the last. Filling
// from 0 with mWidth by mHeight covers the whole image.
void D3DTestImage::FillRect(int32_t start, int32_t width, int32_t rows, uint32_t color)
{
    for (int32_t r = 0; r < rows; ++r)
        std::fill_n(mBits + start + size_t(r) * mWidth, width, color);
}

// Odd columns are opaque white and even columns opaque black, so after a draw each pixel's
// expected colour depends only on the parity of its column.
void D3DTestImage::FillColumnStripes()
{
    for (int32_t y = 0; y < mHeight; ++y)
        for (int32_t x = 0; x < mWidth; ++x)
            mBits[size_t(y) * mWidth + x] = (x & 1) ? 0xFFFFFFFFu : 0xFF000000u;
}

D3DTester::D3DTester(DisplayOwner* owner) : mOwner(owner)
{
    mTestImage.Resize(0, 0);
}

D3DTester::~D3DTester()
{
    Cleanup();
}

// A failed HRESULT becomes a TestException reading "DXError - <operation>: <error name>". MainTest
// and BlendTest catch it and store the text as mFailureReason.
void D3DTester::CheckTestResult(HRESULT hr, const char* operation)
{
    if (SUCCEEDED(hr))
        return;
    throw TestException(std::string("DXError - ") + operation + ": " + DirectXErrorName(hr));
}

// The device is released before the surfaces it renders to, and Direct3D before the DirectDraw
// object it was queried from. The registry key is closed too, so later cache reads or writes need
// a new MainTest.
void D3DTester::Cleanup()
{
    ReleaseTesterCom(mD3DDevice);
    ReleaseTesterCom(mTextureSurface);
    ReleaseTesterCom(mTextureSurface2);
    ReleaseTesterCom(mPrimarySurface);
    ReleaseTesterCom(mD3D);
    ReleaseTesterCom(mDD);
    if (mRegKey) {
        RegCloseKey(mRegKey);
        mRegKey = nullptr;
    }
}

// The owner's exchange is called in both cases, with the tester's failure reason, warning and
// fresh flag.
void D3DTester::Run(IDirectDraw7* dd, HWND window)
{
    // A replayed demo carries the recorded outcome instead.
    if (!(mOwner && mOwner->IsPlayingDemo()))
        RunTest(dd, window);
    if (mOwner)
        mOwner->ExchangeDeviceTestResult(mFailureReason, mWarning, mFreshResult);
}

// The render tests report only through mFailureReason and mWarning, so their return value is not
// needed here. A false from MainTest is not a failure by itself: a cache hit also returns false,
// with an empty cached reason. When MainTest stopped before the cache was read, or on a hit, the
// result counts as fresh only if there is no key or no stored "FailureReason". The cache is then
// written as well.
void D3DTester::RunTest(IDirectDraw7* dd, HWND window)
{
    mCacheWrite = false;
    if (MainTest(dd, window)) {
        RunRenderTests();
    } else if (!mCacheWrite && mUseRegistry) {
        DWORD type = 0, size = 0;
        mFreshResult = !mRegKey || RegQueryValueExA(mRegKey, "FailureReason", nullptr, &type, nullptr, &size) !=
                                       ERROR_SUCCESS;
        mCacheWrite = true;
    }
    if (mCacheWrite)
        WriteCache();
    Cleanup();
}

// Nothing is kept without a key. Strings are written with their terminating null, which is why the
// sizes add one.
void D3DTester::WriteCache()
{
    if (!mRegKey)
        return;
    const DWORD values[3] = {kCacheVersion, mMinVidMemory, mRecommendedVidMemory};
    const char* names[3] = {"Version", "MinVidMemory", "RecVidMemory"};
    // The first value not kept is logged: the rest fail for the same reason.
    const char* failedName = nullptr;
    LSTATUS failure = ERROR_SUCCESS;
    auto set = [&](const char* name, DWORD type, const BYTE* data, DWORD size) {
        const LSTATUS status = RegSetValueExA(mRegKey, name, 0, type, data, size);
        if (status != ERROR_SUCCESS && !failedName) {
            failedName = name;
            failure = status;
        }
    };
    for (int i = 0; i < 3; ++i)
        set(names[i], REG_DWORD, reinterpret_cast<const BYTE*>(&values[i]), sizeof(DWORD));
    set("DisplayGUID", REG_BINARY, reinterpret_cast<const BYTE*>(&mDisplayGUID), 16);
    set("FailureReason", REG_SZ, reinterpret_cast<const BYTE*>(mFailureReason.c_str()),
        DWORD(mFailureReason.size() + 1));
    set("Warning", REG_SZ, reinterpret_cast<const BYTE*>(mWarning.c_str()), DWORD(mWarning.size() + 1));
    // Through the platform's lines, which are held until the log opens: the device test runs
    // before it.
    if (failedName)
        PavoLogLine("Registry value not saved (the device test runs again at the next start): "
                    "HKEY_CURRENT_USER\\" +
                    mRegKeyPath + " \"" + failedName + "\": " + PavoErrorText(static_cast<DWORD>(failure)));
}

// The cache is used only when the version, both memory thresholds and the display GUID equal the
// current ones and both texts read back. It returns true only for a cached success. A cached
// failure gives false, so MainTest tests again, while mFreshResult stays false from the read.
bool D3DTester::ReadCache()
{
    mFreshResult = true;
    if (!mRegKey)
        return false;
    // `size` is reset for each value because RegQueryValueExA overwrites it with the length it
    // read.
    DWORD type = 0, value = 0, size = sizeof(value);
    auto readDword = [&](const char* name, DWORD want) {
        size = sizeof(value);
        return RegQueryValueExA(mRegKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                   ERROR_SUCCESS &&
               type == REG_DWORD && size == sizeof(DWORD) && value == want;
    };
    if (!readDword("Version", kCacheVersion) || !readDword("MinVidMemory", mMinVidMemory) ||
        !readDword("RecVidMemory", mRecommendedVidMemory))
        return false;
    GUID guid{};
    size = sizeof(guid);
    if (RegQueryValueExA(mRegKey, "DisplayGUID", nullptr, &type, reinterpret_cast<BYTE*>(&guid), &size) !=
            ERROR_SUCCESS ||
        size != 16 || std::memcmp(&guid, &mDisplayGUID, 16) != 0)
        return false;
    // At most 4095 bytes are read, so the last byte of the buffer stays zero. strnlen stops at the
    // stored terminator. A longer value makes the query fail, and then the whole cache is ignored.
    auto readText = [&](const char* name, std::string& out) {
        std::vector<char> buffer(4096, 0);
        DWORD length = DWORD(buffer.size() - 1);
        if (RegQueryValueExA(mRegKey, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &length) !=
            ERROR_SUCCESS)
            return false;
        out.assign(buffer.data(), strnlen(buffer.data(), std::min<size_t>(length, buffer.size() - 1)));
        return true;
    };
    if (!readText("FailureReason", mFailureReason) || !readText("Warning", mWarning))
        return false;
    mFreshResult = false;
    return mFailureReason.empty();
}

// Direct3D 8 is loaded only for the adapter's identity, then released and unloaded. A missing DLL,
// export, object or identifier returns false, and MainTest then takes the identity from
// DirectDraw.
bool D3DTester::ProbeDirect3D8()
{
    HMODULE module = LoadLibraryA("d3d8.dll");
    if (!module)
        return false;
    bool ok = false;
    using Create8 = IDirect3D8* (*)(UINT);
    if (auto create = reinterpret_cast<Create8>(GetProcAddress(module, "Direct3DCreate8"))) {
        if (IDirect3D8* d3d8 = create(220)) {
            D3DADAPTER_IDENTIFIER8 id{};
            if (SUCCEEDED(d3d8->GetAdapterIdentifier(0, 2, &id))) {
                mDisplayGUID = id.DeviceIdentifier;
                mDisplayDriver = id.Driver;
                mDisplayDescription = id.Description;
                ok = true;
            }
            d3d8->Release();
        }
    }
    FreeLibrary(module);
    return ok;
}

// A driver name without a path separator is looked for in the system directory. The year comes
// from the file's last-write time. If the file cannot be opened, mDriverYear keeps the 0 that
// MainTest set.
void D3DTester::ReadDriverYear()
{
    std::string path = mDisplayDriver;
    if (path.find('/') == std::string::npos && path.find('\\') == std::string::npos) {
        char system[MAX_PATH] = {};
        GetSystemDirectoryA(system, MAX_PATH);
        path = EnsureTrailingSeparator(system) + path;
    }
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    FILETIME written{};
    SYSTEMTIME when{};
    if (GetFileTime(file, nullptr, nullptr, &written) && FileTimeToSystemTime(&written, &when))
        mDriverYear = when.wYear;
    CloseHandle(file);
}

// The checks run in order. A hit in the refused list gives false. If an accepted list exists, its
// result decides. Otherwise a driver older than 2002, including an unknown year of 0, needs one of
// three vendor fragments in the name. The result only ever sets a warning.
bool D3DTester::IsSupportedCard(const std::string& description)
{
    // Each list is one card-name fragment per line, matched anywhere in the description.
    auto matches = [&](FILE* f) {
        // A line longer than the buffer is read in pieces, and each piece is trimmed and matched
        // on its own.
        std::vector<char> line(4000);
        bool found = false;
        while (!found && std::fgets(line.data(), int(line.size()), f)) {
            const std::string name = Trim(line.data());
            found = !name.empty() && FindNoCase(description, name) >= 0;
        }
        return found;
    };
    if (FILE* refused = PavoFopen("vhwb.dat", "rt")) {
        const bool hit = matches(refused);
        std::fclose(refused);
        if (hit)
            return false;
    }
    if (FILE* accepted = PavoFopen("vhw.dat", "rt")) {
        const bool hit = matches(accepted);
        std::fclose(accepted);
        return hit;
    }
    if (mDriverYear < 2002)
        return FindNoCase(description, "nvidia") >= 0 || FindNoCase(description, "radeon") >= 0 ||
               FindNoCase(description, "ati ") >= 0;
    return true;
}

// Everything from any earlier run is released first. Without a registry key, ReadCache and
// WriteCache do nothing, so the results are not kept.
bool D3DTester::MainTest(IDirectDraw7* dd, HWND window)
{
    Cleanup();
    mDriverYear = 0;
    if (mUseRegistry && mOwner && !mOwner->GetRegistryKey().empty()) {
        mRegKeyPath = "SOFTWARE\\" + mOwner->GetRegistryKey() + "\\Test3D";
        char keyClass[] = "";
        DWORD disposition = 0;
        const LSTATUS status =
            RegCreateKeyExA(HKEY_CURRENT_USER, mRegKeyPath.c_str(), 0, keyClass, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &mRegKey, &disposition);
        if (status != ERROR_SUCCESS) {
            mRegKey = nullptr;
            PavoLogLine(
                "Registry key not made (the device test's results are not kept): HKEY_CURRENT_USER\\" +
                mRegKeyPath + ": " + PavoErrorText(static_cast<DWORD>(status)));
        }
    }
    try {
        // The caller's object gets its own reference, so the Release in Cleanup balances it.
        if (dd) {
            mDD = dd;
            mDD->AddRef();
        } else {
            RegisterDirectDrawModule();
            HMODULE ddraw = LoadLibraryA("ddraw.dll");
            auto create = ddraw ? reinterpret_cast<LPDIRECTDRAWCREATEEX>(GetProcAddress(ddraw, "DirectDrawCreateEx"))
                                : nullptr;
            if (!create) {
                if (ddraw)
                    FreeLibrary(ddraw);
                mFailureReason = "No DirectDrawCreateEx";
                return false;
            }
            const HRESULT hr = create(nullptr, reinterpret_cast<void**>(&mDD), IID_IDirectDraw7, nullptr);
            FreeLibrary(ddraw);
            CheckTestResult(hr, "DirectDrawCreateEx");
        }

        // The Direct3D 8 identity is preferred, and DirectDraw's identifier is read only when that
        // probe fails.
        if (!ProbeDirect3D8()) {
            DDDEVICEIDENTIFIER2 id{};
            CheckTestResult(mDD->GetDeviceIdentifier(&id, 0), "GetDeviceIdentifier");
            mDisplayGUID = id.guidDeviceIdentifier;
            mDisplayDriver = id.szDriver;
            mDisplayDescription = id.szDescription;
        }

        DDSCAPS2 caps{};
        caps.dwCaps = DDSCAPS_VIDEOMEMORY;
        DWORD total = 0, available = 0;
        // Desktop bytes plus total video memory, in MiB, are checked against the minimum. For
        // example, 1024 x 768 at 32 bits is 3 MiB; with 29 MiB of total memory that gives 32,
        // which meets a minimum of 32. If the query fails, the check is skipped.
        if (SUCCEEDED(mDD->GetAvailableVidMem(&caps, &total, &available))) {
            HDC screen = GetDC(nullptr);
            const uint64_t desktopBytes = uint64_t(GetDeviceCaps(screen, BITSPIXEL) / 8) *
                                          uint64_t(GetDeviceCaps(screen, HORZRES)) *
                                          uint64_t(GetDeviceCaps(screen, VERTRES));
            ReleaseDC(nullptr, screen);
            if (((desktopBytes + total) >> 20) < mMinVidMemory) {
                mFailureReason = "Not enough video memory.";
                return false;
            }
        }

        // The cache is read only after the memory check, so that check always runs live. A cached
        // success returns false with an empty reason, before any device is made.
        if (mUseRegistry) {
            if (ReadCache())
                return false;
            mCacheWrite = true;
        }
        // Clears whatever ReadCache loaded, so that only this run's findings remain.
        mFailureReason.clear();
        mWarning.clear();

        ReadDriverYear();
        if (!IsSupportedCard(mDisplayDescription))
            mWarning = FormatString("Unsupported video card: %s", mDisplayDescription.c_str());

        CheckTestResult(mDD->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&mD3D)),
                        "QueryInterface IID_IDirect3D7");
        CheckTestResult(mDD->SetCooperativeLevel(window, DDSCL_NORMAL), "SetCooperativeLevel");

        // The render target is a 100 x 100 offscreen 3-D surface. The size actually made is read
        // back, so that mTestImage matches it.
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = desc.dwHeight = 100;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        CheckTestResult(mDD->CreateSurface(&desc, &mPrimarySurface, nullptr), "CreateSurface (Primary)");
        DDSURFACEDESC2 made{};
        made.dwSize = sizeof(made);
        mPrimarySurface->GetSurfaceDesc(&made);
        mTestImage.Resize(int32_t(made.dwWidth), int32_t(made.dwHeight));

        CheckTestResult(mD3D->CreateDevice(IID_IDirect3DHALDevice, mPrimarySurface, &mD3DDevice), "CreateDevice");

        // A8R8G8B8 is preferred. A4R4G4B4 is accepted with a warning, and having neither ends the
        // test.
        uint32_t formats = 0;
        CheckTestResult(mD3DDevice->EnumTextureFormats(&AccumulateTextureFormat, &formats), "EnumTextureFormats");
        if (formats & TEXFMT_A8R8G8B8) {
            gD3DTestUseA8R8G8B8 = true;
        } else {
            mWarning = "A8R8G8B8 texture format not supported.";
            if (!(formats & TEXFMT_A4R4G4B4)) {
                mFailureReason = "A4R4G4B4 and A8R8G8B8 texture formats not supported.";
                return false;
            }
            gD3DTestUseA8R8G8B8 = false;
        }

        // The two 64 x 64 managed textures use the chosen format. The drawing below uses only
        // mTextureSurface.
        DDSURFACEDESC2 tex{};
        tex.dwSize = sizeof(tex);
        tex.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
        tex.dwWidth = tex.dwHeight = 64;
        tex.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        tex.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
        FillTexturePixelFormat(gD3DTestUseA8R8G8B8 ? TEXFMT_A8R8G8B8 : TEXFMT_A4R4G4B4, tex.ddpfPixelFormat);
        CheckTestResult(mDD->CreateSurface(&tex, &mTextureSurface, nullptr), "CreateSurface (TextureSurface1)");
        CheckTestResult(mDD->CreateSurface(&tex, &mTextureSurface2, nullptr), "CreateSurface (TextureSurfacd2)");
        return true;
    } catch (const TestException& e) {
        mFailureReason = e.mMessage;
        return false;
    }
}

// Copies a tile of up to 64 x 64 pixels from (tileX, tileY), honouring the surface pitch. For a
// 100-wide image at tileX 64, w = 100 - 64 = 36. A partial tile zeroes the whole texture first, so
// the texels outside the image are transparent black.
void D3DTester::UploadTestTile(const D3DTestImage& image, int32_t tileX, int32_t tileY)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    CheckTestResult(mTextureSurface->Lock(nullptr, &desc, DDLOCK_WRITEONLY | DDLOCK_WAIT, nullptr), "Lock Texture");
    const int32_t w = std::min(64, image.mWidth - tileX), h = std::min(64, image.mHeight - tileY);
    auto* base = static_cast<uint8_t*>(desc.lpSurface);
    if (w < 64 || h < 64)
        std::memset(base, 0, size_t(desc.dwHeight) * size_t(desc.lPitch));
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* in = image.mBits + size_t(tileY + y) * image.mWidth + tileX;
        uint8_t* out = base + size_t(y) * desc.lPitch;
        if (gD3DTestUseA8R8G8B8) {
            std::memcpy(out, in, size_t(w) * 4);
        } else {
            for (int32_t x = 0; x < w; ++x)
                reinterpret_cast<uint16_t*>(out)[x] = ToA4R4G4B4(in[x]);
        }
    }
    CheckTestResult(mTextureSurface->Unlock(nullptr), "Texture Unlock");
}

// Each 64 x 64 tile is uploaded and drawn as a full quad, even when the tile is partial; the
// zeroed texels are drawn too. The -0.5 offset puts texel centres on pixel centres. The strip
// order is top-left, top-right, bottom-left, bottom-right. The texture is unbound after each draw.
void D3DTester::DrawTestImage(const D3DTestImage& image, int32_t x, int32_t y, uint32_t vertexColor)
{
    for (int32_t ty = 0; ty < image.mHeight; ty += 64) {
        for (int32_t tx = 0; tx < image.mWidth; tx += 64) {
            UploadTestTile(image, tx, ty);
            const float l = float(x + tx) - 0.5f, t = float(y + ty) - 0.5f;
            D3DVertex v[4];
            v[0] = D3DVertex{l, t, 0, 1, vertexColor, 0, 0, 0};
            v[1] = D3DVertex{l + 64, t, 0, 1, vertexColor, 0, 1, 0};
            v[2] = D3DVertex{l, t + 64, 0, 1, vertexColor, 0, 0, 1};
            v[3] = D3DVertex{l + 64, t + 64, 0, 1, vertexColor, 0, 1, 1};
            CheckTestResult(mD3DDevice->SetTexture(0, mTextureSurface), "SetTexture theTexture");
            CheckTestResult(mD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, D3DDP_WAIT),
                            "DrawPrimitive");
            CheckTestResult(mD3DDevice->SetTexture(0, nullptr), "SetTexture NULL");
        }
    }
}

// 16- and 32-bit pixels become 0xFFRRGGBB through the surface's own masks. Only the overlap of the
// image and the surface is read. Any other depth throws.
void D3DTester::ReadTestSurface()
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    CheckTestResult(mPrimarySurface->Lock(nullptr, &desc, DDLOCK_READONLY | DDLOCK_WAIT, nullptr),
                    "CopyPrimary Lock");
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    const DWORD bits = pf.dwRGBBitCount;
    if (bits != 32 && bits != 16) {
        // Unlocked first, so the surface is not left locked for whoever comes next.
        mPrimarySurface->Unlock(nullptr);
        throw TestException(bits == 24 ? "Can't test 24-bit mode." : "Invalid Color Depth");
    }
    const int32_t w = std::min<int32_t>(mTestImage.mWidth, int32_t(desc.dwWidth));
    const int32_t h = std::min<int32_t>(mTestImage.mHeight, int32_t(desc.dwHeight));
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(desc.lpSurface) + size_t(y) * desc.lPitch;
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = bits == 32 ? reinterpret_cast<const uint32_t*>(row)[x]
                                          : reinterpret_cast<const uint16_t*>(row)[x];
            mTestImage.mBits[size_t(y) * mTestImage.mWidth + x] =
                0xFF000000u | PlaceChannel(p, pf.dwRBitMask, 23) | PlaceChannel(p, pf.dwGBitMask, 15) |
                PlaceChannel(p, pf.dwBBitMask, 7);
        }
    }
    mPrimarySurface->Unlock(nullptr);
}

// Each test begins a scene, clears to black, draws, ends the scene and reads the result back.
// inScene is cleared before EndScene, so a failing EndScene is not called a second time.
template <class Draw>
bool D3DTester::BlendTest(const Draw& draw, uint32_t expected, const char* failure, const char* warning)
{
    bool inScene = false;
    try {
        CheckTestResult(mD3DDevice->BeginScene(), "");
        inScene = true;
        CheckTestResult(mD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), "Clear");
        draw();
        inScene = false;
        CheckTestResult(mD3DDevice->EndScene(), "EndScene");
        ReadTestSurface();
    } catch (const TestException& e) {
        if (inScene)
            mD3DDevice->EndScene();
        mFailureReason = e.mMessage;
        return false;
    }
    // The clipping test uses a null failure text. Drawn at (-2, -2), column x shows stripe column
    // x + 2, which has the same parity. A mismatch only warns.
    if (!failure) {
        // The clipping test: stripes keep their column parity.
        for (int32_t y = 0; y < 62 && y < mTestImage.mHeight; ++y)
            for (int32_t x = 0; x < 62 && x < mTestImage.mWidth; ++x)
                if (SquaredDistance(mTestImage.mBits[size_t(y) * mTestImage.mWidth + x],
                                    (x & 1) ? 0xFFFFFFu : 0x000000u) > 768) {
                    mWarning = warning;
                    return true;
                }
        return true;
    }
    // Only the top-left 10 x 10 pixels are checked. Any pixel farther than 768 from the expected
    // colour fails the test. Pixels that pass but differ from the first pixel only give a warning.
    const uint32_t first = mTestImage.mBits[0];
    bool uniform = true;
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
            const uint32_t p = mTestImage.mBits[size_t(y) * mTestImage.mWidth + x];
            if (SquaredDistance(p, expected) > 768) {
                mFailureReason = failure;
                return false;
            }
            uniform = uniform && p == first;
        }
    }
    if (!uniform)
        mWarning = warning;
    return true;
}

// The five tests run in order, and the first failure stops the run. `solid` refills one shared
// image each time it is called.
bool D3DTester::RunRenderTests()
{
    auto setStates = [&](std::initializer_list<StateSetting> states) {
        for (const StateSetting& s : states)
            CheckTestResult(mD3DDevice->SetRenderState(s.state, s.value), s.text);
    };
    D3DTestImage image;
    auto solid = [&](uint32_t color) -> const D3DTestImage& {
        image.FillRect(0, image.mWidth, image.mHeight, color);
        return image;
    };
    // Opaque blue, then red at alpha 0x80 with source alpha over inverse source alpha. Red becomes
    // 255 x 128 / 255 = 0x80 and blue 255 x 127 / 255 = 0x7F. Against 0x7F007F that is a distance
    // of 1, so it passes.
    if (!BlendTest(
            [&] {
                setStates({kAlphaEnable, kSrcAlpha, kDestInvSrcAlpha, kCullNone});
                DrawTestImage(solid(0xFF0000FF), 0, 0, 0xFFFFFFFF);
                DrawTestImage(solid(0x80FF0000), 0, 0, 0xFFFFFFFF);
            },
            0x7F007F, "Alpha blend Not Supported", "Alpha blend test not uniform."))
        return false;
    // One plus one adds 0x40 + 0x40 = 0x80 in each channel.
    if (!BlendTest(
            [&] {
                setStates({kAlphaEnable, kSrcOne, kDestOne, kCullNone});
                DrawTestImage(solid(0xFF404040), 0, 0, 0xFFFFFFFF);
                DrawTestImage(solid(0xFF404040), 0, 0, 0xFFFFFFFF);
            },
            0x808080, "Additive blend not supported.", "Additive blend test not uniform."))
        return false;
    // Source alpha plus one: 0x40 + 0x80 x 128 / 255 ≈ 0x80 per channel.
    if (!BlendTest(
            [&] {
                setStates({kAlphaEnable, kSrcAlpha, kDestOne, kCullNone});
                DrawTestImage(solid(0xFF404040), 0, 0, 0xFFFFFFFF);
                DrawTestImage(solid(0x80808080), 0, 0, 0xFFFFFFFF);
            },
            0x808080, "AlphaAdd blend not supported.", "AlphaAdd blend test not uniform."))
        return false;
    // An opaque red texture is modulated by the vertex alpha 0x80, so it should blend like the
    // first test and give the same expected colour.
    if (!BlendTest(
            [&] {
                setStates({kAlphaEnable, kSrcAlpha, kDestInvSrcAlpha, kCullNone});
                CheckTestResult(mD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
                                "D3DTSS_ALPHAOP, D3DTOP_MODULATE");
                DrawTestImage(solid(0xFF0000FF), 0, 0, 0xFFFFFFFF);
                DrawTestImage(solid(0xFFFF0000), 0, 0, 0x80FFFFFF);
            },
            0x7F007F, "AlphaModulated blend not supported.", "AlphaModulated blend test not uniform."))
        return false;
    // The last test's result is the overall one. It fails only when a call or the read-back
    // throws, since stripe mismatches only warn.
    return BlendTest(
        [&] {
            setStates({kAlphaEnable, kSrcAlpha, kDestInvSrcAlpha, kCullNone});
            image.FillColumnStripes();
            DrawTestImage(image, -2, -2, 0xFFFFFFFF);
        },
        0, nullptr, "Clip problem detected.");
}

} // namespace Pavo
