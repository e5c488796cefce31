// The objects behind the DirectDraw interfaces.  Internal to platform/ddraw.
//
// One DirectDrawObject answers IDirectDraw and IDirectDraw7, one Surface answers
// IDirectDrawSurface and IDirectDrawSurface7; each keeps one reference count.  The state they
// share (cooperative level, display mode, the surfaces made) lives in a Device that surfaces keep
// alive, so a surface released after its DirectDraw object never dangles.  All of this state is
// guarded by one process-wide mutex, held only briefly: pixel copies and presenting run outside it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ddraw/BltKernels.h"
#include "platform/ddraw/D3DRaster.h"
#include "platform/ddraw/DDraw.h"
#include "platform/ddraw/PixelFormat.h"

namespace Pavo::DDraw {

class Surface;
class Clipper;
class Palette;

std::recursive_mutex& StateMutex();

// What the display device says it is, to DirectDraw and Direct3D 8 alike. The driver file is
// PAVO_DISPLAY_DRIVER when set (so a test can date it), else a name found nowhere.
struct DisplayIdentity
{
    std::string driver;
    std::string description;
    GUID guid;
};
DisplayIdentity DescribeDisplay();

struct Device
{
    HWND cooperativeWindow = nullptr;
    DWORD cooperativeFlags = 0; // 0 until SetCooperativeLevel succeeds
    bool modeSet = false;
    int modeWidth = 0, modeHeight = 0;
    PixelFormat modeFormat;
    bool released = false; // the DirectDraw object is gone
    Surface* primary = nullptr;
    std::vector<Surface*> surfaces; // alive, made by this device
    int flipParity = 0;             // flips since the GDI buffer was in front, mod 2

    bool Exclusive() const { return (cooperativeFlags & DDSCL_EXCLUSIVE) != 0; }
    // The primary's layout and size as things stand: the mode's in full screen, else the desktop's.
    bool PrimaryLayout(PixelFormat* format, int* width, int* height) const;
    // Mode switches and loss of the device take video memory away.
    void LoseVideoMemory();
};

class DirectDrawObject final : public IDirectDraw, public IDirectDraw7
{
public:
    DirectDrawObject();

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) override;
    HRESULT CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* palette,
                          IUnknown* outer) override;
    HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* surface, IUnknown* outer) override;
    HRESULT CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface, IUnknown* outer) override;
    HRESULT FlipToGDISurface() override;
    HRESULT GetMonitorFrequency(LPDWORD frequency) override;
    HRESULT RestoreDisplayMode() override;
    HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                           DWORD flags) override;
    HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) override;
    HRESULT GetAvailableVidMem(LPDDSCAPS2 caps, LPDWORD total, LPDWORD free) override;
    HRESULT TestCooperativeLevel() override;
    HRESULT GetDeviceIdentifier(LPDDDEVICEIDENTIFIER2 identifier, DWORD flags) override;

private:
    ~DirectDrawObject();
    HRESULT CreateSurfaceFrom(const DDSURFACEDESC2& desc, Surface** made);
    void LeaveExclusive();

    std::atomic<ULONG> refs_{1};
    std::shared_ptr<Device> device_;
};

class Surface final : public IDirectDrawSurface, public IDirectDrawSurface7
{
public:
    enum class Kind
    {
        Primary,
        BackBuffer,
        Plain,
    };
    enum class Memory
    {
        System,
        Video,
        Managed, // texture memory the driver keeps: never lost
    };

    // Allocates the pixels; false when out of memory.
    static HRESULT Make(std::shared_ptr<Device> device, Kind kind, Memory memory, int width, int height,
                        const PixelFormat& format, DWORD caps, DWORD caps2, Surface** made);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Blt(LPRECT destRect, IDirectDrawSurface* source, LPRECT sourceRect, DWORD flags, LPDDBLTFX fx) override;
    HRESULT Blt(LPRECT destRect, IDirectDrawSurface7* source, LPRECT sourceRect, DWORD flags, LPDDBLTFX fx) override;
    HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, LPRECT sourceRect, DWORD flags) override;
    HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, LPRECT sourceRect, DWORD flags) override;
    HRESULT Flip(IDirectDrawSurface* target, DWORD flags) override;
    HRESULT Flip(IDirectDrawSurface7* target, DWORD flags) override;
    HRESULT GetAttachedSurface(LPDDSCAPS caps, IDirectDrawSurface** attached) override;
    HRESULT GetAttachedSurface(LPDDSCAPS2 caps, IDirectDrawSurface7** attached) override;
    HRESULT GetClipper(LPDIRECTDRAWCLIPPER* clipper) override;
    HRESULT GetColorKey(DWORD flags, LPDDCOLORKEY key) override;
    HRESULT GetDC(HDC* dc) override;
    HRESULT GetPalette(LPDIRECTDRAWPALETTE* palette) override;
    HRESULT GetPixelFormat(LPDDPIXELFORMAT format) override;
    HRESULT GetSurfaceDesc(LPDDSURFACEDESC desc) override;
    HRESULT GetSurfaceDesc(LPDDSURFACEDESC2 desc) override;
    HRESULT IsLost() override;
    HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) override;
    HRESULT Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event) override;
    HRESULT ReleaseDC(HDC dc) override;
    HRESULT Restore() override;
    HRESULT SetClipper(LPDIRECTDRAWCLIPPER clipper) override;
    HRESULT SetColorKey(DWORD flags, LPDDCOLORKEY key) override;
    HRESULT SetPalette(LPDIRECTDRAWPALETTE palette) override;
    HRESULT Unlock(LPVOID surfaceData) override;
    HRESULT Unlock(LPRECT rect) override;

    // Implementation side, for the device and the presenter (callers hold StateMutex where noted).
    void AttachBackBuffer(Surface* back); // the primary takes the reference it is given
    void MarkLost() { lost_ = true; }
    bool CheckLost();                     // StateMutex held
    PixelView View() const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    const PixelFormat& Format() const { return format_; }
    Kind GetKind() const { return kind_; }
    Memory GetMemory() const { return memory_; }
    Device& GetDevice() { return *device_; }
    Clipper* AttachedClipper() const { return clipper_; }
    void SwapPixelsWith(Surface& other);
    bool IsTexture() const { return (caps_ & DDSCAPS_TEXTURE) != 0; }
    // A texture's texels as the 3-D device samples them, decoded at Unlock and SetPalette; shared
    // so a loading thread may replace them while a draw still reads the old ones.
    std::shared_ptr<const D3DTexels> Texels();

private:
    void DecodeTexels(); // StateMutex held
    Surface(std::shared_ptr<Device> device, Kind kind, Memory memory, int width, int height,
            const PixelFormat& format, DWORD caps, DWORD caps2);
    ~Surface();

    template <typename Desc> HRESULT LockAs(LPRECT rect, Desc* desc, DWORD flags);
    template <typename Desc> HRESULT DescribeAs(Desc* desc);
    template <typename Desc> void Describe(Desc* desc) const;
    HRESULT DoUnlock();
    HRESULT DoBlt(LPRECT destRect, IUnknown* source, LPRECT sourceRect, DWORD flags, LPDDBLTFX fx);
    HRESULT DoBltFast(DWORD x, DWORD y, IUnknown* source, LPRECT sourceRect, DWORD flags);
    HRESULT DoFlip(IUnknown* target, DWORD flags);
    HRESULT BltCore(const RECT& dst, Surface* src, const RECT& srcRect, bool clip, bool key, bool linearY);
    Surface* Attached(DWORD caps);
    void Present();

    std::atomic<ULONG> refs_{1};
    std::shared_ptr<Device> device_;
    const Kind kind_;
    const Memory memory_;
    const int width_, height_;
    const PixelFormat format_;
    const DWORD caps_, caps2_;
    int pitch_ = 0;
    std::vector<uint8_t> pixels_;
    uint64_t budgetBytes_ = 0; // charged to the video-memory budget
    bool lost_ = false;
    bool locked_ = false;
    HDC dc_ = nullptr;
    bool hasSourceKey_ = false;
    DDCOLORKEY sourceKey_{};
    Surface* backBuffer_ = nullptr; // the primary's, with one reference
    Surface* front_ = nullptr;      // a back buffer's primary (not counted)
    Clipper* clipper_ = nullptr;    // counted
    Palette* palette_ = nullptr;    // counted
    std::shared_ptr<const D3DTexels> texels_;
};

class Clipper final : public IDirectDrawClipper
{
public:
    Clipper() = default;
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetHWnd(HWND* hwnd) override;
    HRESULT IsClipListChanged(BOOL* changed) override;
    HRESULT SetHWnd(DWORD flags, HWND hwnd) override;

    HWND Window() const { return hwnd_; }

private:
    ~Clipper() = default;
    std::atomic<ULONG> refs_{1};
    HWND hwnd_ = nullptr;
};

class Palette final : public IDirectDrawPalette
{
public:
    Palette(DWORD caps, const PALETTEENTRY* entries);
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetCaps(LPDWORD caps) override;
    HRESULT GetEntries(DWORD flags, DWORD start, DWORD count, LPPALETTEENTRY entries) override;
    HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, LPPALETTEENTRY entries) override;

    // 256 ARGB entries; alpha from the entries' flags with DDPCAPS_ALPHA, else opaque.
    const uint32_t* Argb() const { return argb_; }

private:
    ~Palette() = default;
    std::atomic<ULONG> refs_{1};
    DWORD caps_;
    PALETTEENTRY entries_[256] = {};
    uint32_t argb_[256] = {};
};

// The implementation behind an interface pointer the program hands back, or null when it is not one
// of ours.
Surface* SurfaceFrom(IUnknown* unknown);
Clipper* ClipperFrom(IDirectDrawClipper* clipper);
Palette* PaletteFrom(IDirectDrawPalette* palette);

// Process-wide count of bytes in video memory (surfaces alive that were charged to the budget).
std::atomic<uint64_t>& VideoMemoryInUse();

} // namespace Pavo::DDraw
