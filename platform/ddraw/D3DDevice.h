// The objects behind IDirect3D7 and IDirect3DDevice7.  Internal to platform/ddraw.
#pragma once

#include <atomic>
#include <memory>

#include "platform/ddraw/D3D.h"
#include "platform/ddraw/DDrawImpl.h"

namespace Pavo::DDraw {

// Answers IDirectDraw7::QueryInterface(IID_IDirect3D7): null when "d3dim700.dll" cannot load.
IDirect3D7* MakeDirect3D(IUnknown* directDraw);

class Direct3DDevice final : public IDirect3DDevice7
{
public:
    explicit Direct3DDevice(Surface* target); // takes a reference on the target

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetCaps(LPD3DDEVICEDESC7 desc) override;
    HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT SetRenderTarget(LPDIRECTDRAWSURFACE7 surface, DWORD flags) override;
    HRESULT GetRenderTarget(LPDIRECTDRAWSURFACE7* surface) override;
    HRESULT Clear(DWORD count, LPD3DRECT rects, DWORD flags, D3DCOLOR color, D3DVALUE z, DWORD stencil) override;
    HRESULT SetViewport(LPD3DVIEWPORT7 viewport) override;
    HRESULT GetViewport(LPD3DVIEWPORT7 viewport) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD count, DWORD flags) override;
    HRESULT GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* texture) override;
    HRESULT SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, LPDWORD value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;

private:
    ~Direct3DDevice();
    // The rasterizer's view of the current target and states; false when the target is lost.
    bool Prepare(D3DTarget* target, D3DRasterState* state, std::shared_ptr<const D3DTexels>* texels);

    std::atomic<ULONG> refs_{1};
    Surface* target_;            // counted
    Surface* texture_ = nullptr; // counted
    D3DVIEWPORT7 viewport_{};
    bool inScene_ = false;
    DWORD render_[160] = {};     // render states by number (the ones below 160)
    DWORD stage_[32] = {};       // stage 0 texture states by number
};

} // namespace Pavo::DDraw
