// The Direct3D 7 interfaces of the 3-D device stand-in: names, structures and constant values as
// documented for DirectX 7, implemented in software over the display stand-in's surfaces.
//
// IDirect3D7 is reached through IDirectDraw7::QueryInterface; its HAL device draws transformed,
// lit vertices (D3DFVF_XYZRHW | DIFFUSE | SPECULAR | TEX1) into a 16- or 32-bit render target with
// one texture stage, alpha blending and no depth buffer.  The device comes from "d3dim700.dll", so
// PAVO_ABSENT_MODULES can take it away.  Calls the program never makes are left out.
#pragma once

#include "platform/ddraw/DDraw.h"

#include <string>
#include <vector>

inline constexpr IID IID_IDirect3D7 = {0xF5049E77, 0x4861, 0x11D2, {0xA4, 0x07, 0x00, 0xA0, 0xC9, 0x06, 0x29, 0xA8}};
inline constexpr IID IID_IDirect3DHALDevice = {0x84E63DE0, 0x46AA, 0x11CF, {0x81, 0x6F, 0x00, 0x00, 0xC0, 0x20, 0x15, 0x6E}};
inline constexpr IID IID_IDirect3DRGBDevice = {0xA4665C60, 0x2673, 0x11CF, {0xA3, 0x1A, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};

using D3DCOLOR = DWORD;
using D3DVALUE = float;

// --- render states (the ones the program sets) ---
enum D3DRENDERSTATETYPE : DWORD {
    D3DRENDERSTATE_ZENABLE = 7,
    D3DRENDERSTATE_ZWRITEENABLE = 14,
    D3DRENDERSTATE_SRCBLEND = 19,
    D3DRENDERSTATE_DESTBLEND = 20,
    D3DRENDERSTATE_CULLMODE = 22,
    D3DRENDERSTATE_DITHERENABLE = 26,
    D3DRENDERSTATE_ALPHABLENDENABLE = 27,
    D3DRENDERSTATE_SPECULARENABLE = 29,
    D3DRENDERSTATE_LIGHTING = 137,
};
constexpr DWORD D3DZB_FALSE = 0;
constexpr DWORD D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3;
enum D3DBLEND : DWORD {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
};

// --- texture stage states ---
enum D3DTEXTURESTAGESTATETYPE : DWORD {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_ADDRESS = 12,
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
};
constexpr DWORD D3DTOP_DISABLE = 1, D3DTOP_SELECTARG1 = 2, D3DTOP_SELECTARG2 = 3, D3DTOP_MODULATE = 4;
constexpr DWORD D3DTA_DIFFUSE = 0, D3DTA_CURRENT = 1, D3DTA_TEXTURE = 2;
constexpr DWORD D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR = 2, D3DTADDRESS_CLAMP = 3;
constexpr DWORD D3DTFG_POINT = 1, D3DTFG_LINEAR = 2;
constexpr DWORD D3DTFN_POINT = 1, D3DTFN_LINEAR = 2;
constexpr DWORD D3DTFP_NONE = 1, D3DTFP_POINT = 2, D3DTFP_LINEAR = 3;

// --- primitives and vertices ---
enum D3DPRIMITIVETYPE : DWORD {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};
constexpr DWORD D3DFVF_XYZRHW = 0x004, D3DFVF_DIFFUSE = 0x040, D3DFVF_SPECULAR = 0x080, D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TLVERTEX = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1; // 0x1C4

constexpr DWORD D3DCLEAR_TARGET = 1, D3DCLEAR_ZBUFFER = 2, D3DCLEAR_STENCIL = 4;
constexpr DWORD D3DDP_WAIT = 0x00000001;

// --- capabilities ---
constexpr DWORD D3DPTEXTURECAPS_PERSPECTIVE = 0x001, D3DPTEXTURECAPS_POW2 = 0x002, D3DPTEXTURECAPS_ALPHA = 0x004,
                D3DPTEXTURECAPS_TRANSPARENCY = 0x008, D3DPTEXTURECAPS_SQUAREONLY = 0x020,
                D3DPTEXTURECAPS_ALPHAPALETTE = 0x080;
constexpr DWORD D3DPBLENDCAPS_ONE = 0x002, D3DPBLENDCAPS_SRCALPHA = 0x010, D3DPBLENDCAPS_INVSRCALPHA = 0x020;
constexpr DWORD D3DPTFILTERCAPS_NEAREST = 0x001, D3DPTFILTERCAPS_LINEAR = 0x002,
                D3DPTFILTERCAPS_MINFPOINT = 0x100, D3DPTFILTERCAPS_MINFLINEAR = 0x200,
                D3DPTFILTERCAPS_MAGFPOINT = 0x1000000, D3DPTFILTERCAPS_MAGFLINEAR = 0x2000000;
constexpr DWORD D3DPTADDRESSCAPS_CLAMP = 0x004;
constexpr DWORD D3DDEVCAPS_TLVERTEXSYSTEMMEMORY = 0x040, D3DDEVCAPS_DRAWPRIMTLVERTEX = 0x400,
                D3DDEVCAPS_HWRASTERIZATION = 0x80000;

struct D3DPRIMCAPS
{
    DWORD dwSize;
    DWORD dwMiscCaps, dwRasterCaps, dwZCmpCaps, dwSrcBlendCaps, dwDestBlendCaps, dwAlphaCmpCaps, dwShadeCaps,
        dwTextureCaps, dwTextureFilterCaps, dwTextureBlendCaps, dwTextureAddressCaps, dwStippleWidth,
        dwStippleHeight;
};

struct D3DDEVICEDESC7
{
    DWORD dwDevCaps;
    D3DPRIMCAPS dpcLineCaps, dpcTriCaps;
    DWORD dwDeviceRenderBitDepth, dwDeviceZBufferBitDepth;
    DWORD dwMinTextureWidth, dwMinTextureHeight, dwMaxTextureWidth, dwMaxTextureHeight;
    DWORD dwMaxTextureRepeat, dwMaxTextureAspectRatio, dwMaxAnisotropy;
    D3DVALUE dvGuardBandLeft, dvGuardBandTop, dvGuardBandRight, dvGuardBandBottom, dvExtentsAdjust;
    DWORD dwStencilCaps, dwFVFCaps, dwTextureOpCaps;
    WORD wMaxTextureBlendStages, wMaxSimultaneousTextures;
    DWORD dwMaxActiveLights;
    D3DVALUE dvMaxVertexW;
    GUID deviceGUID;
    WORD wMaxUserClipPlanes, wMaxVertexBlendMatrices;
    DWORD dwVertexProcessingCaps, dwReserved1, dwReserved2, dwReserved3, dwReserved4;
};
using LPD3DDEVICEDESC7 = D3DDEVICEDESC7*;

struct D3DVIEWPORT7
{
    DWORD dwX, dwY, dwWidth, dwHeight;
    D3DVALUE dvMinZ, dvMaxZ;
};
using LPD3DVIEWPORT7 = D3DVIEWPORT7*;

struct D3DRECT
{
    LONG x1, y1, x2, y2;
};
using LPD3DRECT = D3DRECT*;

// The enumeration callback of EnumTextureFormats: return D3DENUMRET_OK (1) to go on, 0 to stop.
constexpr HRESULT D3DENUMRET_CANCEL = 0, D3DENUMRET_OK = 1;
using LPD3DENUMPIXELFORMATSCALLBACK = HRESULT (*)(LPDDPIXELFORMAT format, LPVOID context);

struct IDirect3DDevice7 : IUnknown
{
    virtual HRESULT GetCaps(LPD3DDEVICEDESC7 desc) = 0;
    virtual HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT SetRenderTarget(LPDIRECTDRAWSURFACE7 surface, DWORD flags) = 0;
    virtual HRESULT GetRenderTarget(LPDIRECTDRAWSURFACE7* surface) = 0;
    virtual HRESULT Clear(DWORD count, LPD3DRECT rects, DWORD flags, D3DCOLOR color, D3DVALUE z, DWORD stencil) = 0;
    virtual HRESULT SetViewport(LPD3DVIEWPORT7 viewport) = 0;
    virtual HRESULT GetViewport(LPD3DVIEWPORT7 viewport) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) = 0;
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD count, DWORD flags) = 0;
    virtual HRESULT GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* texture) = 0;
    virtual HRESULT SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, LPDWORD value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
};
using LPDIRECT3DDEVICE7 = IDirect3DDevice7*;

struct IDirect3D7 : IUnknown
{
    virtual HRESULT CreateDevice(REFIID type, LPDIRECTDRAWSURFACE7 target, LPDIRECT3DDEVICE7* device) = 0;
};
using LPDIRECT3D7 = IDirect3D7*;

// --- Direct3D 8, only as far as identifying the adapter ("d3d8.dll": Direct3DCreate8) ---
struct D3DADAPTER_IDENTIFIER8
{
    char Driver[512];
    char Description[512];
    LARGE_INTEGER DriverVersion;
    DWORD VendorId, DeviceId, SubSysId, Revision;
    GUID DeviceIdentifier;
    DWORD WHQLLevel;
};
constexpr DWORD D3DENUM_NO_WHQL_LEVEL = 0x00000002;
constexpr UINT D3D_SDK_VERSION_8 = 220;

struct IDirect3D8 : IUnknown
{
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) = 0;
};
// The export of "d3d8.dll": null for an SDK version other than 220.
IDirect3D8* Direct3DCreate8(UINT sdkVersion);

namespace Pavo {
// Puts "d3dim700.dll" (the module the 3-D device comes from) and "d3d8.dll" into the platform's
// module table. Idempotent; registering "ddraw.dll" calls it.
void RegisterDirect3DModules();
// Test hook: every 3-D device appends one line per call that changes what it draws: "RS <state>
// <value>", "TSS <type> <value>", "TEX <null|set>", "DP <type> <vertex count>", "BEGIN", "END".
// Null stops the trace. Main thread only.
void SetDirect3DCallTrace(std::vector<std::string>* lines);
} // namespace Pavo
