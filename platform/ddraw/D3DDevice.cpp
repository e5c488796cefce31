// IDirect3D7 and the software HAL device: states, viewport, clears and primitives handed to the
// span rasterizer.
#include "platform/ddraw/D3DDevice.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>

#include "platform/ddraw/DDrawControls.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinModule.h"

namespace Pavo {

namespace {
// Set by SetDirect3DCallTrace and read by every Trace call; null turns tracing off.
std::vector<std::string>* gCallTrace = nullptr;
} // namespace

void SetDirect3DCallTrace(std::vector<std::string>* lines)
{
    gCallTrace = lines;
}

} // namespace Pavo

namespace Pavo::DDraw {

namespace {

// Builds one trace line from the word and as many of the two numbers as args asks for: Trace("RS",
// 27, 1, 2) appends "RS 27 1", while args 0 appends the word alone.
void Trace(const char* what, DWORD a = 0, DWORD b = 0, int args = 0)
{
    if (!gCallTrace)
        return;
    std::string line = what;
    if (args > 0)
        line += " " + std::to_string(a);
    if (args > 1)
        line += " " + std::to_string(b);
    gCallTrace->push_back(line);
}

constexpr DWORD kMaxTexture = 2048;

// Holds a reference on the DirectDraw object, and the module handle from LoadLibraryA, for its
// whole life; it releases both when its last reference goes.
class Direct3DObject final : public IDirect3D7
{
public:
    Direct3DObject(IUnknown* directDraw, HMODULE module) : directDraw_(directDraw), module_(module)
    {
        directDraw_->AddRef();
    }
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return DDERR_INVALIDPARAMS;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDirect3D7)) {
            AddRef();
            *object = static_cast<IDirect3D7*>(this);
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
    HRESULT CreateDevice(REFIID type, LPDIRECTDRAWSURFACE7 target, LPDIRECT3DDEVICE7* device) override
    {
        if (!device)
            return DDERR_INVALIDPARAMS;
        *device = nullptr;
        // The HAL and RGB GUIDs both get the same software device. Any other type is refused
        // before the injected failure or the target are looked at.
        if (!IsEqualIID(type, IID_IDirect3DHALDevice) && !IsEqualIID(type, IID_IDirect3DRGBDevice))
            return D3DERR_INVALID_DEVICE;
        if (HRESULT injected = InjectedFailure(FailCall::CreateDevice); FAILED(injected))
            return injected;
        Surface* surface = SurfaceFrom(target);
        if (!surface)
            return DDERR_INVALIDPARAMS;
        const PixelFormat& f = surface->Format();
        // Only direct-colour 16- and 32-bit targets can be rendered to; palettized targets or
        // other depths are refused and no device is made.
        if (f.palettized || (f.bitsPerPixel != 16 && f.bitsPerPixel != 32))
            return DDERR_INVALIDPIXELFORMAT;
        *device = new Direct3DDevice(surface);
        return D3D_OK;
    }

private:
    ~Direct3DObject()
    {
        directDraw_->Release();
        FreeLibrary(module_);
    }
    std::atomic<ULONG> refs_{1};
    IUnknown* directDraw_;
    HMODULE module_;
};

// Maps SRCBLEND and DESTBLEND values onto the rasterizer's factors; every value other than
// SRCALPHA and INVSRCALPHA becomes One.
D3DBlendFactor BlendFactor(DWORD value)
{
    switch (value) {
    case D3DBLEND_SRCALPHA: return D3DBlendFactor::SrcAlpha;
    case D3DBLEND_INVSRCALPHA: return D3DBlendFactor::InvSrcAlpha;
    default: return D3DBlendFactor::One;
    }
}

void Describe(const PixelFormat& f, DDPIXELFORMAT* out) { ToDDPixelFormat(f, out); }

} // namespace

// Registering the 3-D modules first lets LoadLibraryA find "d3dim700.dll". If the load fails, no
// object is made and null is returned.
IDirect3D7* MakeDirect3D(IUnknown* directDraw)
{
    Pavo::RegisterDirect3DModules();
    HMODULE module = LoadLibraryA("d3dim700.dll");
    if (!module)
        return nullptr;
    return new Direct3DObject(directDraw, module);
}

// The device holds a reference on its target until the target is replaced or the device dies. The
// viewport starts as the whole target with depth range 0 to 1.
Direct3DDevice::Direct3DDevice(Surface* target) : target_(target)
{
    target_->AddRef();
    viewport_ = {0, 0, DWORD(target->Width()), DWORD(target->Height()), 0.0f, 1.0f};
    // The documented defaults of the states the program relies on.
    render_[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    render_[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    render_[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    render_[D3DRENDERSTATE_LIGHTING] = TRUE;
    stage_[D3DTSS_COLOROP] = D3DTOP_MODULATE;
    stage_[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    stage_[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    stage_[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    stage_[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    stage_[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    stage_[D3DTSS_ADDRESSU] = stage_[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    stage_[D3DTSS_MAGFILTER] = D3DTFG_POINT;
    stage_[D3DTSS_MINFILTER] = D3DTFN_POINT;
    stage_[D3DTSS_MIPFILTER] = D3DTFP_NONE;
}

Direct3DDevice::~Direct3DDevice()
{
    if (texture_)
        texture_->Release();
    target_->Release();
}

HRESULT Direct3DDevice::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return DDERR_INVALIDPARAMS;
    if (IsEqualIID(riid, IID_IUnknown)) {
        AddRef();
        *object = static_cast<IDirect3DDevice7*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Direct3DDevice::AddRef()
{
    return ++refs_;
}

ULONG Direct3DDevice::Release()
{
    ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT Direct3DDevice::GetCaps(LPD3DDEVICEDESC7 desc)
{
    if (!desc)
        return DDERR_INVALIDPARAMS;
    *desc = {};
    // Everything not set below stays zero from the clear above; line caps and triangle caps get
    // identical values.
    desc->dwDevCaps = D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_HWRASTERIZATION;
    for (D3DPRIMCAPS* caps : {&desc->dpcLineCaps, &desc->dpcTriCaps}) {
        caps->dwSize = sizeof(D3DPRIMCAPS);
        caps->dwSrcBlendCaps = D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCALPHA;
        caps->dwDestBlendCaps = D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_INVSRCALPHA;
        caps->dwTextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_ALPHA |
                              D3DPTEXTURECAPS_ALPHAPALETTE;
        caps->dwTextureFilterCaps = D3DPTFILTERCAPS_NEAREST | D3DPTFILTERCAPS_LINEAR | D3DPTFILTERCAPS_MINFPOINT |
                                    D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                                    D3DPTFILTERCAPS_MAGFLINEAR;
        caps->dwTextureAddressCaps = D3DPTADDRESSCAPS_CLAMP;
    }
    desc->dwDeviceRenderBitDepth = 0x500; // DDBD_16 | DDBD_32
    desc->dwMinTextureWidth = desc->dwMinTextureHeight = 1;
    desc->dwMaxTextureWidth = desc->dwMaxTextureHeight = kMaxTexture;
    desc->dwMaxTextureAspectRatio = kMaxTexture;
    desc->dwFVFCaps = 1;
    desc->wMaxTextureBlendStages = desc->wMaxSimultaneousTextures = 1;
    desc->deviceGUID = IID_IDirect3DHALDevice;
    return D3D_OK;
}

HRESULT Direct3DDevice::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context)
{
    if (!callback)
        return DDERR_INVALIDPARAMS;
    const PixelFormat formats[] = {
        {32, false, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, // A8R8G8B8
        {16, false, 0x0F00, 0x00F0, 0x000F, 0xF000},                 // A4R4G4B4
        Format565(),
        FormatPalette8(),
    };
    // The callback sees each format in array order until it returns D3DENUMRET_CANCEL; D3D_OK is
    // returned either way.
    for (const PixelFormat& f : formats) {
        DDPIXELFORMAT pf;
        Describe(f, &pf);
        // The palette format's flags are replaced outright with RGB plus palette-indexed-8,
        // whatever Describe set.
        if (f.palettized)
            pf.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
        if (callback(&pf, context) == D3DENUMRET_CANCEL)
            break;
    }
    return D3D_OK;
}

HRESULT Direct3DDevice::BeginScene()
{
    // Scenes do not nest: a second BeginScene fails, and only a successful call is traced.
    if (inScene_)
        return D3DERR_SCENE_IN_SCENE;
    Trace("BEGIN");
    inScene_ = true;
    return D3D_OK;
}

HRESULT Direct3DDevice::EndScene()
{
    if (!inScene_)
        return D3DERR_SCENE_NOT_IN_SCENE;
    Trace("END");
    inScene_ = false;
    return D3D_OK;
}

HRESULT Direct3DDevice::SetRenderTarget(LPDIRECTDRAWSURFACE7 surface, DWORD)
{
    Surface* s = SurfaceFrom(surface);
    if (!s)
        return DDERR_INVALIDPARAMS;
    if (s->Format().palettized || (s->Format().bitsPerPixel != 16 && s->Format().bitsPerPixel != 32))
        return DDERR_INVALIDPIXELFORMAT;
    // The new surface is referenced before the old one is released, so passing the current target
    // again cannot drop its count to zero. The viewport then resets to the whole new target,
    // discarding any earlier SetViewport.
    s->AddRef();
    target_->Release();
    target_ = s;
    viewport_ = {0, 0, DWORD(s->Width()), DWORD(s->Height()), 0.0f, 1.0f};
    return D3D_OK;
}

HRESULT Direct3DDevice::GetRenderTarget(LPDIRECTDRAWSURFACE7* surface)
{
    if (!surface)
        return DDERR_INVALIDPARAMS;
    // QueryInterface adds a reference that the caller must release.
    return target_->QueryInterface(IID_IDirectDrawSurface7, reinterpret_cast<void**>(surface));
}

HRESULT Direct3DDevice::SetViewport(LPD3DVIEWPORT7 viewport)
{
    if (!viewport)
        return DDERR_INVALIDPARAMS;
    // A viewport reaching past the target is refused, as a device does; the old one stays.
    uint64_t right = uint64_t(viewport->dwX) + viewport->dwWidth;
    uint64_t bottom = uint64_t(viewport->dwY) + viewport->dwHeight;
    // The sums are taken in 64 bits so they cannot wrap. dwX 0xFFFFFFFF with width 2 gives
    // 0x100000001, which is refused; 32-bit arithmetic would give 1 and pass.
    if (right > uint64_t(target_->Width()) || bottom > uint64_t(target_->Height()))
        return DDERR_INVALIDPARAMS;
    viewport_ = *viewport;
    return D3D_OK;
}

HRESULT Direct3DDevice::GetViewport(LPD3DVIEWPORT7 viewport)
{
    if (!viewport)
        return DDERR_INVALIDPARAMS;
    *viewport = viewport_;
    return D3D_OK;
}

HRESULT Direct3DDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // Out-of-range states are refused before anything is traced; valid ones are traced even when
    // the value is unchanged.
    if (state >= std::size(render_))
        return DDERR_INVALIDPARAMS;
    Trace("RS", state, value, 2);
    render_[state] = value;
    return D3D_OK;
}

HRESULT Direct3DDevice::GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value)
{
    if (state >= std::size(render_) || !value)
        return DDERR_INVALIDPARAMS;
    *value = render_[state];
    return D3D_OK;
}

HRESULT Direct3DDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage != 0 || type >= std::size(stage_))
        return DDERR_INVALIDPARAMS;
    Trace("TSS", type, value, 2);
    // D3DTSS_ADDRESS writes both ADDRESSU and ADDRESSV, and is also stored in its own slot.
    if (type == D3DTSS_ADDRESS)
        stage_[D3DTSS_ADDRESSU] = stage_[D3DTSS_ADDRESSV] = value;
    stage_[type] = value;
    return D3D_OK;
}

HRESULT Direct3DDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, LPDWORD value)
{
    if (stage != 0 || type >= std::size(stage_) || !value)
        return DDERR_INVALIDPARAMS;
    *value = stage_[type];
    return D3D_OK;
}

HRESULT Direct3DDevice::SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture)
{
    if (stage != 0)
        return DDERR_INVALIDPARAMS;
    Surface* s = nullptr;
    // A non-null pointer must be a surface of this layer created as a texture; otherwise the call
    // fails and the current texture is kept. Null clears the stage.
    if (texture && (!(s = SurfaceFrom(texture)) || !s->IsTexture()))
        return DDERR_INVALIDPARAMS;
    Trace(s ? "TEX set" : "TEX null");
    // Referencing the new texture before releasing the old one keeps a re-set of the same texture
    // alive.
    if (s)
        s->AddRef();
    if (texture_)
        texture_->Release();
    texture_ = s;
    return D3D_OK;
}

HRESULT Direct3DDevice::GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* texture)
{
    if (stage != 0 || !texture)
        return DDERR_INVALIDPARAMS;
    *texture = nullptr;
    // With no texture set, the output is null and the call still succeeds.
    if (!texture_)
        return D3D_OK;
    return texture_->QueryInterface(IID_IDirectDrawSurface7, reinterpret_cast<void**>(texture));
}

// Fills the target, raster state and texel snapshot for one Clear or DrawPrimitive. It returns
// false when the target surface is lost, and then nothing may be drawn. Only the lost check and
// the pixel view are taken under StateMutex.
bool Direct3DDevice::Prepare(D3DTarget* target, D3DRasterState* state, std::shared_ptr<const D3DTexels>* texels)
{
    {
        std::lock_guard<std::recursive_mutex> lock(StateMutex());
        if (target_->CheckLost())
            return false;
        PixelView v = target_->View();
        target->bits = v.bits;
        target->pitch = v.pitch;
        target->width = v.width;
        target->height = v.height;
        target->format = v.format;
    }
    target->clipLeft = int(viewport_.dwX);
    target->clipTop = int(viewport_.dwY);
    // The clip rectangle is the viewport with right and bottom exclusive: dwX 10 with dwWidth 100
    // clips to columns 10 through 109.
    target->clipRight = int(viewport_.dwX + viewport_.dwWidth);
    target->clipBottom = int(viewport_.dwY + viewport_.dwHeight);
    // Texels are fetched only when a texture is set and COLOROP is not DISABLE. The caller's
    // shared_ptr keeps them alive while it rasterizes; otherwise state->texture stays null.
    if (texture_ && stage_[D3DTSS_COLOROP] != D3DTOP_DISABLE)
        *texels = texture_->Texels();
    state->texture = texels->get();
    state->blend = render_[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
    state->srcBlend = BlendFactor(render_[D3DRENDERSTATE_SRCBLEND]);
    state->destBlend = BlendFactor(render_[D3DRENDERSTATE_DESTBLEND]);
    // colorArg1 is the diffuse colour only when COLORARG1 is exactly D3DTA_DIFFUSE. Any COLOROP
    // other than SELECTARG1 sets colorModulate, including MODULATE, SELECTARG2 and DISABLE.
    state->colorArg1 = stage_[D3DTSS_COLORARG1] == D3DTA_DIFFUSE ? D3DColorSource::Diffuse : D3DColorSource::Texture;
    state->colorModulate = stage_[D3DTSS_COLOROP] != D3DTOP_SELECTARG1;
    state->alphaModulate = stage_[D3DTSS_ALPHAOP] == D3DTOP_MODULATE;
    // Linear sampling is used if either the magnification filter or the minification filter asks
    // for it.
    state->linear = stage_[D3DTSS_MAGFILTER] == D3DTFG_LINEAR || stage_[D3DTSS_MINFILTER] == D3DTFN_LINEAR;
    return true;
}

HRESULT Direct3DDevice::Clear(DWORD count, LPD3DRECT rects, DWORD flags, D3DCOLOR color, D3DVALUE, DWORD)
{
    // Only the target is cleared; the depth and stencil arguments are ignored. A call without
    // D3DCLEAR_TARGET succeeds and does nothing.
    if (!(flags & D3DCLEAR_TARGET))
        return D3D_OK;
    if (count && !rects)
        return DDERR_INVALIDPARAMS;
    D3DTarget t;
    D3DRasterState s;
    std::shared_ptr<const D3DTexels> none;
    // A lost target gives DDERR_SURFACELOST before any pixel is written.
    if (!Prepare(&t, &s, &none))
        return DDERR_SURFACELOST;
    D3DRECT whole = {t.clipLeft, t.clipTop, t.clipRight, t.clipBottom};
    // The colour is packed into the target's pixel format once; a 16-bit target gets the low 16
    // bits of that value.
    uint32_t raw = PackFromArgb(color, t.format);
    for (DWORD i = 0; i < (count ? count : 1); ++i) {
        const D3DRECT& r = count ? rects[i] : whole;
        // Each rectangle is clipped to the viewport, and count 0 clears the whole viewport. A rect
        // from x -5 to 50, on a viewport starting at 0, fills columns 0 through 49; an inverted
        // rect fills nothing.
        int x0 = std::max<int>(r.x1, t.clipLeft), x1 = std::min<int>(r.x2, t.clipRight);
        int y0 = std::max<int>(r.y1, t.clipTop), y1 = std::min<int>(r.y2, t.clipBottom);
        for (int y = y0; y < y1; ++y) {
            uint8_t* row = t.bits + size_t(y) * size_t(t.pitch);
            for (int x = x0; x < x1; ++x) {
                if (t.format.bitsPerPixel == 32)
                    reinterpret_cast<uint32_t*>(row)[x] = raw;
                else
                    reinterpret_cast<uint16_t*>(row)[x] = uint16_t(raw);
            }
        }
    }
    return D3D_OK;
}

HRESULT Direct3DDevice::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD count, DWORD)
{
    // The injected failure is consulted before any argument check.
    if (HRESULT injected = InjectedFailure(FailCall::DrawPrimitive); FAILED(injected))
        return injected;
    if (fvf != D3DFVF_TLVERTEX) {
        PavoUnexpectedCall("IDirect3DDevice7::DrawPrimitive (vertex format other than 0x1C4)");
        return DDERR_INVALIDPARAMS;
    }
    if (!vertices)
        return DDERR_INVALIDPARAMS;
    if (!inScene_)
        return D3DERR_SCENE_NOT_IN_SCENE;
    D3DTarget t;
    D3DRasterState s;
    std::shared_ptr<const D3DTexels> texels;
    // Prepare runs before the trace, so a lost target returns without recording a DP line.
    if (!Prepare(&t, &s, &texels))
        return DDERR_SURFACELOST;
    const D3DTLVertex* v = static_cast<const D3DTLVertex*>(vertices);
    Trace("DP", type, count, 2);
    // Triangles go to the rasterizer in consecutive pairs, so a quad can be recognised whole.
    DWORD triangles = 0;
    // Gives the three vertices of triangle i. List triangles take consecutive triples, strip
    // triangles slide along by one vertex, and fan triangles all share vertex 0.
    auto corners = [&](DWORD i, const D3DTLVertex* out[3]) {
        if (type == D3DPT_TRIANGLELIST)
            out[0] = &v[3 * i], out[1] = &v[3 * i + 1], out[2] = &v[3 * i + 2];
        else if (type == D3DPT_TRIANGLESTRIP)
            out[0] = &v[i], out[1] = &v[i + 1], out[2] = &v[i + 2];
        else
            out[0] = &v[0], out[1] = &v[i + 1], out[2] = &v[i + 2];
    };
    switch (type) {
    case D3DPT_TRIANGLELIST:
        // Vertices past a multiple of three are dropped: 7 vertices give 2 triangles.
        triangles = count / 3;
        break;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        // Strips and fans give count - 2 triangles, and fewer than 3 vertices give none.
        triangles = count >= 3 ? count - 2 : 0;
        break;
    default:
        break;
    }
    switch (type) {
    case D3DPT_TRIANGLELIST:
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        // Triangles are drawn in pairs, and a lone last triangle is drawn singly: 5 strip vertices
        // give 3 triangles, drawn as the pair 0,1 and then triangle 2.
        for (DWORD i = 0; i < triangles; i += 2) {
            const D3DTLVertex* first[3];
            const D3DTLVertex* second[3];
            corners(i, first);
            if (i + 1 < triangles) {
                corners(i + 1, second);
                RasterizeTrianglePair(t, s, first, second);
            } else {
                RasterizeTriangle(t, s, first[0], first[1], first[2]);
            }
        }
        return D3D_OK;
    case D3DPT_LINESTRIP:
        for (DWORD i = 0; i + 1 < count; ++i)
            RasterizeLine(t, s, v[i], v[i + 1]);
        return D3D_OK;
    case D3DPT_LINELIST:
        // A list draws separate segments from vertex pairs; an odd last vertex is ignored.
        for (DWORD i = 0; i + 1 < count; i += 2)
            RasterizeLine(t, s, v[i], v[i + 1]);
        return D3D_OK;
    default:
        // Point lists and other types fail here, after Prepare and the DP trace have already run.
        return D3DERR_INVALIDPRIMITIVETYPE;
    }
}

} // namespace Pavo::DDraw
