// The DirectDraw 7 interfaces of the display stand-in: names, structures and constant values as
// documented for DirectX 7, implemented over surfaces in memory and presented through SDL.
//
// Two generations of each interface exist, as the program uses both: IDirectDraw / IDirectDraw7
// and IDirectDrawSurface / IDirectDrawSurface7 (108-byte DDSURFACEDESC and 124-byte
// DDSURFACEDESC2 in the 32-bit layout; ours are larger by the width of the surface pointer, and
// dwSize must equal sizeof of our own structure).  One object answers both generations through
// QueryInterface and keeps one reference count.
//
// Calls the program never makes are left out; the ones listed but never used report
// "unexpected call" and fail with DDERR_UNSUPPORTED.
#pragma once

#include "platform/ddraw/DXResults.h"
#include "platform/win32/WinUnknown.h"

// --- interface identifiers ---
inline constexpr IID IID_IDirectDraw = {0x6C14DB80, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
// IID_IDirectDraw7 and IID_IDirectDrawSurface7 share their last eight bytes and third field, and
// IID_IDirectDraw, IID_IDirectDrawSurface, IID_IDirectDrawPalette and IID_IDirectDrawClipper
// differ only in their first field, so any match against these identifiers has to compare all
// sixteen bytes.
inline constexpr IID IID_IDirectDraw7 = {0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
inline constexpr IID IID_IDirectDrawSurface = {0x6C14DB81, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectDrawSurface7 = {0x06675A80, 0x3B9B, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
inline constexpr IID IID_IDirectDrawPalette = {0x6C14DB84, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectDrawClipper = {0x6C14DB85, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

// --- surface description flags (dwFlags) ---
constexpr DWORD DDSD_CAPS = 0x00000001;
// Each DDSD_ bit marks one group of DDSURFACEDESC or DDSURFACEDESC2 members as meaningful. The
// bits are distinct, so they combine with |: for example, DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH is
// 0x7.
constexpr DWORD DDSD_HEIGHT = 0x00000002;
constexpr DWORD DDSD_WIDTH = 0x00000004;
// DDSD_PITCH and DDSD_LINEARSIZE name the two members of one union (lPitch and dwLinearSize), so a
// description can carry only one of them.
constexpr DWORD DDSD_PITCH = 0x00000008;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020;
constexpr DWORD DDSD_ZBUFFERBITDEPTH = 0x00000040;
constexpr DWORD DDSD_ALPHABITDEPTH = 0x00000080;
// Marks lpSurface as set, the pointer to the first pixel of the surface memory.
constexpr DWORD DDSD_LPSURFACE = 0x00000800;
constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;
constexpr DWORD DDSD_CKDESTOVERLAY = 0x00002000;
constexpr DWORD DDSD_CKDESTBLT = 0x00004000;
constexpr DWORD DDSD_CKSRCOVERLAY = 0x00008000;
constexpr DWORD DDSD_CKSRCBLT = 0x00010000;
// DDSD_MIPMAPCOUNT and DDSD_REFRESHRATE (and DDSD_ZBUFFERBITDEPTH in DDSURFACEDESC) name members
// of the same union, so setting two of them cannot hold two values; the last write wins.
constexpr DWORD DDSD_MIPMAPCOUNT = 0x00020000;
constexpr DWORD DDSD_REFRESHRATE = 0x00040000;
constexpr DWORD DDSD_LINEARSIZE = 0x00080000;
constexpr DWORD DDSD_TEXTURESTAGE = 0x00100000;

// --- surface capabilities (DDSCAPS.dwCaps) ---
constexpr DWORD DDSCAPS_ALPHA = 0x00000002;
// These bits go into DDSCAPS.dwCaps and equally into DDSCAPS2.dwCaps.
constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004;
constexpr DWORD DDSCAPS_COMPLEX = 0x00000008;
constexpr DWORD DDSCAPS_FLIP = 0x00000010;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x00000020;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr DWORD DDSCAPS_OVERLAY = 0x00000080;
constexpr DWORD DDSCAPS_PALETTE = 0x00000100;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
// DDSCAPS_SYSTEMMEMORY and DDSCAPS_VIDEOMEMORY are independent bits, so nothing in the values
// keeps a request from carrying both.
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
constexpr DWORD DDSCAPS_TEXTURE = 0x00001000;
constexpr DWORD DDSCAPS_3DDEVICE = 0x00002000;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;
constexpr DWORD DDSCAPS_VISIBLE = 0x00008000;
constexpr DWORD DDSCAPS_WRITEONLY = 0x00010000;
constexpr DWORD DDSCAPS_ZBUFFER = 0x00020000;
constexpr DWORD DDSCAPS_OWNDC = 0x00040000;
constexpr DWORD DDSCAPS_MIPMAP = 0x00400000;
constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;
constexpr DWORD DDSCAPS_NONLOCALVIDMEM = 0x20000000;
// DDSCAPS2.dwCaps2
constexpr DWORD DDSCAPS2_HARDWAREDEVICE = 0x00000002;
// These go only into DDSCAPS2.dwCaps2. Their values overlap the DDSCAPS_ set; for example,
// DDSCAPS2_HARDWAREDEVICE and DDSCAPS_ALPHA are both 0x2, so a value put in the wrong word means
// something else.
constexpr DWORD DDSCAPS2_TEXTUREMANAGE = 0x00000010;
constexpr DWORD DDSCAPS2_D3DTEXTUREMANAGE = 0x00020000;

// --- pixel format flags (DDPIXELFORMAT.dwFlags) ---
constexpr DWORD DDPF_ALPHAPIXELS = 0x00000001;
// Set in DDPIXELFORMAT.dwFlags, these choose which name of each union is meant. DDPF_RGB makes the
// slots dwRGBBitCount, dwRBitMask, dwGBitMask and dwBBitMask, while DDPF_ZBUFFER reads the same
// storage as dwZBufferBitDepth, dwStencilBitDepth, dwZBitMask and dwStencilBitMask.
constexpr DWORD DDPF_ALPHA = 0x00000002;
constexpr DWORD DDPF_FOURCC = 0x00000004;
constexpr DWORD DDPF_PALETTEINDEXED4 = 0x00000008;
constexpr DWORD DDPF_PALETTEINDEXEDTO8 = 0x00000010;
constexpr DWORD DDPF_PALETTEINDEXED8 = 0x00000020;
constexpr DWORD DDPF_RGB = 0x00000040;
constexpr DWORD DDPF_ZBUFFER = 0x00000400;
constexpr DWORD DDPF_PALETTEINDEXED1 = 0x00000800;
constexpr DWORD DDPF_PALETTEINDEXED2 = 0x00001000;
constexpr DWORD DDPF_LUMINANCE = 0x00020000;

// --- Lock ---
constexpr DWORD DDLOCK_SURFACEMEMORYPTR = 0x00000000;
// DDLOCK_SURFACEMEMORYPTR is zero, so OR-ing it adds nothing and testing flags against it is
// always false. DDLOCK_WAIT and DDLOCK_DONOTWAIT are separate bits, so the values allow both at
// once.
constexpr DWORD DDLOCK_WAIT = 0x00000001;
constexpr DWORD DDLOCK_EVENT = 0x00000002;
constexpr DWORD DDLOCK_READONLY = 0x00000010;
constexpr DWORD DDLOCK_WRITEONLY = 0x00000020;
constexpr DWORD DDLOCK_NOSYSLOCK = 0x00000800;
constexpr DWORD DDLOCK_NOOVERWRITE = 0x00001000;
constexpr DWORD DDLOCK_DISCARDCONTENTS = 0x00002000;
constexpr DWORD DDLOCK_DONOTWAIT = 0x00004000;

// --- Blt ---
constexpr DWORD DDBLT_ASYNC = 0x00000200;
// These are the Blt flags. BltFast has its own DDBLTFAST_ set: DDBLT_WAIT is 0x01000000 while
// DDBLTFAST_WAIT is 0x10, so a flag from one set passed to the other call does not mean the same
// thing.
constexpr DWORD DDBLT_COLORFILL = 0x00000400;
constexpr DWORD DDBLT_DDFX = 0x00000800;
constexpr DWORD DDBLT_DDROPS = 0x00001000;
constexpr DWORD DDBLT_KEYDEST = 0x00002000;
constexpr DWORD DDBLT_KEYDESTOVERRIDE = 0x00004000;
constexpr DWORD DDBLT_KEYSRC = 0x00008000;
constexpr DWORD DDBLT_KEYSRCOVERRIDE = 0x00010000;
constexpr DWORD DDBLT_ROP = 0x00020000;
constexpr DWORD DDBLT_ROTATIONANGLE = 0x00040000;
constexpr DWORD DDBLT_ZBUFFER = 0x00080000;
constexpr DWORD DDBLT_WAIT = 0x01000000;
constexpr DWORD DDBLT_DEPTHFILL = 0x02000000;
constexpr DWORD DDBLT_DONOTWAIT = 0x08000000;
// DDBLTFX.dwDDFX
constexpr DWORD DDBLTFX_ARITHSTRETCHY = 0x00000001;
// These go into DDBLTFX.dwDDFX, which DDBLT_DDFX selects. The mirror bits combine: 0x2 | 0x4 = 0x6
// mirrors both ways.
constexpr DWORD DDBLTFX_MIRRORLEFTRIGHT = 0x00000002;
constexpr DWORD DDBLTFX_MIRRORUPDOWN = 0x00000004;
constexpr DWORD DDBLTFX_NOTEARING = 0x00000008;
// BltFast
constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x00000000;
// DDBLTFAST_NOCOLORKEY is zero, the absence of both key bits. The source and destination key bits
// are separate and can be tested on their own.
constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x00000001;
constexpr DWORD DDBLTFAST_DESTCOLORKEY = 0x00000002;
constexpr DWORD DDBLTFAST_WAIT = 0x00000010;
constexpr DWORD DDBLTFAST_DONOTWAIT = 0x00000020;

// --- Flip ---
constexpr DWORD DDFLIP_WAIT = 0x00000001;
// DDFLIP_WAIT has the same value, 1, as DDLOCK_WAIT, but DDFLIP_DONOTWAIT is 0x20 where
// DDLOCK_DONOTWAIT is 0x4000, so the wait flags of one call cannot be copied to another.
constexpr DWORD DDFLIP_EVEN = 0x00000002;
constexpr DWORD DDFLIP_ODD = 0x00000004;
constexpr DWORD DDFLIP_NOVSYNC = 0x00000008;
constexpr DWORD DDFLIP_DONOTWAIT = 0x00000020;

// --- cooperative levels ---
constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
// In DirectDraw, full-screen use pairs DDSCL_FULLSCREEN with DDSCL_EXCLUSIVE (0x1 | 0x10 = 0x11),
// while windowed use passes DDSCL_NORMAL, 0x8.
constexpr DWORD DDSCL_ALLOWREBOOT = 0x00000002;
constexpr DWORD DDSCL_NOWINDOWCHANGES = 0x00000004;
constexpr DWORD DDSCL_NORMAL = 0x00000008;
constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;
constexpr DWORD DDSCL_ALLOWMODEX = 0x00000040;
constexpr DWORD DDSCL_SETFOCUSWINDOW = 0x00000080;
constexpr DWORD DDSCL_SETDEVICEWINDOW = 0x00000100;
constexpr DWORD DDSCL_CREATEDEVICEWINDOW = 0x00000200;
constexpr DWORD DDSCL_MULTITHREADED = 0x00000400;
constexpr DWORD DDSCL_FPUSETUP = 0x00000800;
constexpr DWORD DDSCL_FPUPRESERVE = 0x00001000;

// --- colour keys ---
constexpr DWORD DDCKEY_COLORSPACE = 0x00000001;
// These select one of a surface's four keys, matching the ddckCKDestBlt, ddckCKDestOverlay,
// ddckCKSrcBlt and ddckCKSrcOverlay members of the surface descriptions. DDCKEY_COLORSPACE marks a
// key that is a range from low to high rather than one value.
constexpr DWORD DDCKEY_DESTBLT = 0x00000002;
constexpr DWORD DDCKEY_DESTOVERLAY = 0x00000004;
constexpr DWORD DDCKEY_SRCBLT = 0x00000008;
constexpr DWORD DDCKEY_SRCOVERLAY = 0x00000010;

// --- palettes ---
constexpr DWORD DDPCAPS_4BIT = 0x00000001;
// DDPCAPS_4BIT and DDPCAPS_8BIT give palettes of 16 and 256 entries. DDPCAPS_ALPHA turns peFlags
// of each PALETTEENTRY into alpha.
constexpr DWORD DDPCAPS_8BITENTRIES = 0x00000002;
constexpr DWORD DDPCAPS_8BIT = 0x00000004;
constexpr DWORD DDPCAPS_INITIALIZE = 0x00000008;
constexpr DWORD DDPCAPS_PRIMARYSURFACE = 0x00000010;
constexpr DWORD DDPCAPS_ALLOW256 = 0x00000040;
constexpr DWORD DDPCAPS_VSYNC = 0x00000080;
constexpr DWORD DDPCAPS_1BIT = 0x00000100;
constexpr DWORD DDPCAPS_2BIT = 0x00000200;
constexpr DWORD DDPCAPS_ALPHA = 0x00000400;

// --- other calls ---
constexpr DWORD DDGDI_GETHOSTIDENTIFIER = 0x00000001;
// This has the same value, 1, as DDGDI_GETHOSTIDENTIFIER but belongs to a different parameter:
// WaitForVerticalBlank's flags, not GetDeviceIdentifier's.
constexpr DWORD DDWAITVB_BLOCKBEGIN = 0x00000001;

// --- structures ---
struct DDCOLORKEY
{
    // The low and high bounds of a key in the surface's own pixel format. A single-colour key has
    // both bounds equal.
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};
using LPDDCOLORKEY = DDCOLORKEY*;

// The DDPF_ bits in dwFlags say which name of each union is meant. Every name in one union shares
// the same four bytes, so writing one overwrites the others.
struct DDPIXELFORMAT
{
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    union {
        DWORD dwRGBBitCount;
        DWORD dwYUVBitCount;
        DWORD dwZBufferBitDepth;
        DWORD dwAlphaBitDepth;
        DWORD dwLuminanceBitCount;
    };
    union {
        DWORD dwRBitMask;
        DWORD dwYBitMask;
        DWORD dwStencilBitDepth;
        DWORD dwLuminanceBitMask;
    };
    union {
        DWORD dwGBitMask;
        DWORD dwUBitMask;
        DWORD dwZBitMask;
    };
    union {
        DWORD dwBBitMask;
        DWORD dwVBitMask;
        DWORD dwStencilBitMask;
    };
    union {
        DWORD dwRGBAlphaBitMask;
        DWORD dwYUVAlphaBitMask;
        DWORD dwLuminanceAlphaBitMask;
        DWORD dwRGBZBitMask;
    };
};
using LPDDPIXELFORMAT = DDPIXELFORMAT*;
// The structure is eight DWORD slots, five of them unions of DWORDs: 8 × 4 = 32 holds only when
// DWORD is four bytes. It has no pointer, so its size is the same in every build.
static_assert(sizeof(DDPIXELFORMAT) == 32);

struct DDSCAPS
{
    DWORD dwCaps;
};
using LPDDSCAPS = DDSCAPS*;

// A four-DWORD version of DDSCAPS: dwCaps takes the DDSCAPS_ bits and dwCaps2 takes the DDSCAPS2_
// bits.
struct DDSCAPS2
{
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCaps3;
    DWORD dwCaps4;
};
using LPDDSCAPS2 = DDSCAPS2*;

// 108 bytes in the 32-bit layout.
struct DDSURFACEDESC
{
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    // lPitch is the signed step in bytes from one row to the next and can exceed width times bytes
    // per pixel, so row y starts at lpSurface + y × lPitch, never at y × width.
    union {
        LONG lPitch;
        DWORD dwLinearSize;
    };
    DWORD dwBackBufferCount;
    // dwZBufferBitDepth shares storage here with the mipmap count and refresh rate. DDSURFACEDESC2
    // drops it from this union.
    union {
        DWORD dwMipMapCount;
        DWORD dwZBufferBitDepth;
        DWORD dwRefreshRate;
    };
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    LPVOID lpSurface;
    // The four keys are valid under DDSD_CKDESTOVERLAY, DDSD_CKDESTBLT, DDSD_CKSRCOVERLAY and
    // DDSD_CKSRCBLT, in that order.
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
};
using LPDDSURFACEDESC = DDSURFACEDESC*;

// 124 bytes in the 32-bit layout.
struct DDSURFACEDESC2
{
    // Up to and including ddpfPixelFormat, each member or union has the same size and order as in
    // DDSURFACEDESC, so those offsets agree between the two. They part at ddsCaps, which grows
    // from one DWORD to four, followed by dwTextureStage.
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    union {
        LONG lPitch;
        DWORD dwLinearSize;
    };
    // dwDepth and dwBackBufferCount are one DWORD, so DDSD_BACKBUFFERCOUNT decides which meaning
    // the value has.
    union {
        DWORD dwBackBufferCount;
        DWORD dwDepth;
    };
    union {
        DWORD dwMipMapCount;
        DWORD dwRefreshRate;
        DWORD dwSrcVBHandle;
    };
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    LPVOID lpSurface;
    // dwEmptyFaceColor overlays the low bound of ddckCKDestOverlay; writing either changes the
    // other.
    union {
        DDCOLORKEY ddckCKDestOverlay;
        DWORD dwEmptyFaceColor;
    };
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    // dwFVF overlays the first DWORD of ddpfPixelFormat, its dwSize.
    union {
        DDPIXELFORMAT ddpfPixelFormat;
        DWORD dwFVF;
    };
    DDSCAPS2 ddsCaps;
    // Valid only when dwFlags has DDSD_TEXTURESTAGE.
    DWORD dwTextureStage;
};
using LPDDSURFACEDESC2 = DDSURFACEDESC2*;

// DDBLTFX holds IDirectDrawSurface pointers before the interface is defined below, so it must be
// declared here.
struct IDirectDrawSurface;
struct IDirectDrawSurface7;

// Several unions pair a DWORD with an IDirectDrawSurface pointer. Where pointers are eight bytes,
// each such union is eight bytes and writing its DWORD member leaves the upper half as it was, so
// a caller zeroes the structure before filling it.
struct DDBLTFX
{
    DWORD dwSize;
    DWORD dwDDFX;
    DWORD dwROP;
    DWORD dwDDROP;
    DWORD dwRotationAngle;
    DWORD dwZBufferOpCode;
    DWORD dwZBufferLow;
    DWORD dwZBufferHigh;
    DWORD dwZBufferBaseDest;
    DWORD dwZDestConstBitDepth;
    union {
        DWORD dwZDestConst;
        IDirectDrawSurface* lpDDSZBufferDest;
    };
    DWORD dwZSrcConstBitDepth;
    union {
        DWORD dwZSrcConst;
        IDirectDrawSurface* lpDDSZBufferSrc;
    };
    DWORD dwAlphaEdgeBlendBitDepth;
    DWORD dwAlphaEdgeBlend;
    DWORD dwReserved;
    DWORD dwAlphaDestConstBitDepth;
    union {
        DWORD dwAlphaDestConst;
        IDirectDrawSurface* lpDDSAlphaDest;
    };
    DWORD dwAlphaSrcConstBitDepth;
    union {
        DWORD dwAlphaSrcConst;
        IDirectDrawSurface* lpDDSAlphaSrc;
    };
    // Used with DDBLT_COLORFILL as a raw pixel in the destination's format: pure red is 0xF800 in
    // a 5-6-5 surface but 0x7C00 with 5-5-5 masks.
    union {
        DWORD dwFillColor;
        DWORD dwFillDepth;
        DWORD dwFillPixel;
        IDirectDrawSurface* lpDDSPattern;
    };
    // These are used with DDBLT_KEYDESTOVERRIDE and DDBLT_KEYSRCOVERRIDE in place of the surfaces'
    // own keys.
    DDCOLORKEY ddckDestColorkey;
    DDCOLORKEY ddckSrcColorkey;
};
using LPDDBLTFX = DDBLTFX*;

// Four bytes in red, green, blue, flags order, the layout SetEntries and GetEntries copy.
struct PALETTEENTRY
{
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags; // the alpha of a DDPCAPS_ALPHA palette
};
using LPPALETTEENTRY = PALETTEENTRY*;

// Each string buffer holds at most 511 characters plus its terminating null.
constexpr int MAX_DDDEVICEID_STRING = 512;
struct DDDEVICEIDENTIFIER2
{
    char szDriver[MAX_DDDEVICEID_STRING];
    char szDescription[MAX_DDDEVICEID_STRING];
    LARGE_INTEGER liDriverVersion;
    DWORD dwVendorId;
    DWORD dwDeviceId;
    DWORD dwSubSysId;
    DWORD dwRevision;
    GUID guidDeviceIdentifier;
    DWORD dwWHQLLevel;
};
using LPDDDEVICEIDENTIFIER2 = DDDEVICEIDENTIFIER2*;

// --- interfaces ---
struct IDirectDrawClipper : IUnknown
{
    virtual HRESULT GetHWnd(HWND* hwnd) = 0;
    virtual HRESULT IsClipListChanged(BOOL* changed) = 0;
    virtual HRESULT SetHWnd(DWORD flags, HWND hwnd) = 0;
};
using LPDIRECTDRAWCLIPPER = IDirectDrawClipper*;

// GetEntries and SetEntries work on count entries from index start, so start + count must stay
// within the palette's size, for example 256 for DDPCAPS_8BIT.
struct IDirectDrawPalette : IUnknown
{
    virtual HRESULT GetCaps(LPDWORD caps) = 0;
    virtual HRESULT GetEntries(DWORD flags, DWORD start, DWORD count, LPPALETTEENTRY entries) = 0;
    virtual HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, LPPALETTEENTRY entries) = 0;
};
using LPDIRECTDRAWPALETTE = IDirectDrawPalette*;

// The declaration order sets the order of the virtual slots, so callers must be built against this
// declaration. Every method uses the first-generation types: IDirectDrawSurface*, DDSCAPS and
// DDSURFACEDESC.
struct IDirectDrawSurface : IUnknown
{
    virtual HRESULT Blt(LPRECT destRect, IDirectDrawSurface* source, LPRECT sourceRect, DWORD flags,
                        LPDDBLTFX fx) = 0;
    virtual HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, LPRECT sourceRect, DWORD flags) = 0;
    virtual HRESULT Flip(IDirectDrawSurface* target, DWORD flags) = 0;
    virtual HRESULT GetAttachedSurface(LPDDSCAPS caps, IDirectDrawSurface** attached) = 0;
    virtual HRESULT GetClipper(LPDIRECTDRAWCLIPPER* clipper) = 0;
    virtual HRESULT GetColorKey(DWORD flags, LPDDCOLORKEY key) = 0;
    virtual HRESULT GetDC(HDC* dc) = 0;
    virtual HRESULT GetPalette(LPDIRECTDRAWPALETTE* palette) = 0;
    virtual HRESULT GetPixelFormat(LPDDPIXELFORMAT format) = 0;
    virtual HRESULT GetSurfaceDesc(LPDDSURFACEDESC desc) = 0;
    virtual HRESULT IsLost() = 0;
    // Lock fills desc with lpSurface and lPitch for the locked area. Each Lock is paired with an
    // Unlock, as each GetDC is with a ReleaseDC.
    virtual HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) = 0;
    virtual HRESULT ReleaseDC(HDC dc) = 0;
    virtual HRESULT Restore() = 0;
    virtual HRESULT SetClipper(LPDIRECTDRAWCLIPPER clipper) = 0;
    virtual HRESULT SetColorKey(DWORD flags, LPDDCOLORKEY key) = 0;
    virtual HRESULT SetPalette(LPDIRECTDRAWPALETTE palette) = 0;
    // This Unlock takes the lpSurface pointer that Lock returned, whereas
    // IDirectDrawSurface7::Unlock takes the rectangle given to Lock.
    virtual HRESULT Unlock(LPVOID surfaceData) = 0;
};
using LPDIRECTDRAWSURFACE = IDirectDrawSurface*;

// The same methods in the same order as IDirectDrawSurface, but using IDirectDrawSurface7*,
// DDSCAPS2 and DDSURFACEDESC2. A dwSize check therefore tells the two descriptions apart.
struct IDirectDrawSurface7 : IUnknown
{
    virtual HRESULT Blt(LPRECT destRect, IDirectDrawSurface7* source, LPRECT sourceRect, DWORD flags,
                        LPDDBLTFX fx) = 0;
    virtual HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, LPRECT sourceRect, DWORD flags) = 0;
    virtual HRESULT Flip(IDirectDrawSurface7* target, DWORD flags) = 0;
    virtual HRESULT GetAttachedSurface(LPDDSCAPS2 caps, IDirectDrawSurface7** attached) = 0;
    virtual HRESULT GetClipper(LPDIRECTDRAWCLIPPER* clipper) = 0;
    virtual HRESULT GetColorKey(DWORD flags, LPDDCOLORKEY key) = 0;
    virtual HRESULT GetDC(HDC* dc) = 0;
    virtual HRESULT GetPalette(LPDIRECTDRAWPALETTE* palette) = 0;
    virtual HRESULT GetPixelFormat(LPDDPIXELFORMAT format) = 0;
    virtual HRESULT GetSurfaceDesc(LPDDSURFACEDESC2 desc) = 0;
    virtual HRESULT IsLost() = 0;
    virtual HRESULT Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event) = 0;
    virtual HRESULT ReleaseDC(HDC dc) = 0;
    virtual HRESULT Restore() = 0;
    virtual HRESULT SetClipper(LPDIRECTDRAWCLIPPER clipper) = 0;
    virtual HRESULT SetColorKey(DWORD flags, LPDDCOLORKEY key) = 0;
    virtual HRESULT SetPalette(LPDIRECTDRAWPALETTE palette) = 0;
    virtual HRESULT Unlock(LPRECT rect) = 0;
};
using LPDIRECTDRAWSURFACE7 = IDirectDrawSurface7*;

// CreateSurface here hands back a first-generation surface and takes a DDSURFACEDESC.
struct IDirectDraw : IUnknown
{
    virtual HRESULT CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) = 0;
    virtual HRESULT CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* palette,
                                  IUnknown* outer) = 0;
    virtual HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* surface, IUnknown* outer) = 0;
    virtual HRESULT FlipToGDISurface() = 0;
    virtual HRESULT GetMonitorFrequency(LPDWORD frequency) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
    virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) = 0;
    virtual HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) = 0;
};
using LPDIRECTDRAW = IDirectDraw*;

// The first nine methods follow IDirectDraw's order, but CreateSurface uses the second-generation
// types and SetDisplayMode adds a refresh rate and flags. The last three methods exist only here.
struct IDirectDraw7 : IUnknown
{
    virtual HRESULT CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) = 0;
    virtual HRESULT CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* palette,
                                  IUnknown* outer) = 0;
    virtual HRESULT CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface, IUnknown* outer) = 0;
    virtual HRESULT FlipToGDISurface() = 0;
    virtual HRESULT GetMonitorFrequency(LPDWORD frequency) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
    virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                                   DWORD flags) = 0;
    virtual HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) = 0;
    // total and free are DWORD byte counts, so any answer stays below 4 GiB; VideoMemoryBudget
    // keeps to this with its 4095 MB limit (4293918720 bytes).
    virtual HRESULT GetAvailableVidMem(LPDDSCAPS2 caps, LPDWORD total, LPDWORD free) = 0;
    virtual HRESULT TestCooperativeLevel() = 0;
    // The flags take DDGDI_GETHOSTIDENTIFIER.
    virtual HRESULT GetDeviceIdentifier(LPDDDEVICEIDENTIFIER2 identifier, DWORD flags) = 0;
};
using LPDIRECTDRAW7 = IDirectDraw7*;

// The exports of "ddraw.dll".  The driver GUID must be null (the one display); outer must be null.
HRESULT DirectDrawCreate(GUID* driver, LPDIRECTDRAW* directDraw, IUnknown* outer);
// Writes into *directDraw, as a void pointer, the interface that iid names. The caller casts it to
// match, for example to LPDIRECTDRAW7 for IID_IDirectDraw7.
HRESULT DirectDrawCreateEx(GUID* driver, LPVOID* directDraw, REFIID iid, IUnknown* outer);
using LPDIRECTDRAWCREATE = HRESULT (*)(GUID*, LPDIRECTDRAW*, IUnknown*);
using LPDIRECTDRAWCREATEEX = HRESULT (*)(GUID*, LPVOID*, REFIID, IUnknown*);

// Test control: PAVO_DDRAW_FAIL is read again at the next call that may fail (it is read once, not
// on every call; see docs/environment.md).
void PavoReloadDDrawControls();

namespace Pavo {
// Puts "ddraw.dll" (DirectDrawCreate, DirectDrawCreateEx) into the platform's module table.
// Idempotent; the program calls it before loading the library by name.
void RegisterDirectDrawModule();
} // namespace Pavo
