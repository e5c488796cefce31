// The 3-D device stand-in against pixman on the two draws a 3-D frame is made of: a translucent
// full-screen image drawn 1:1 with point sampling (pixman's OVER of premultiplied pixels) and the
// same image turned and scaled with linear filtering (pixman's bilinear transform).  Before timing,
// one draw of each is compared with pixman's on the same starting frame: equal for the 1:1 draw
// (both round each product to nearest), close for the turned one (pixman weighs with 7 bits and
// fades the edges instead of clamping).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/ddraw/D3D.h"

namespace {

constexpr int kW = 1024, kH = 768, kTex = 1024;
constexpr double kAngle = 0.5, kScale = 0.9;

struct TLVertex
{
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};

std::vector<uint32_t> Picture(bool opaque = false)
{
    std::mt19937 rng(5);
    std::vector<uint32_t> px(size_t(kTex) * kTex);
    for (uint32_t& p : px) {
        const uint32_t k = rng() % 100;
        const uint32_t a = opaque || (k >= 20 && k < 60) ? 255 : k < 20 ? 0 : rng() & 0xFF;
        p = a << 24 | (rng() & 0xFFFFFF);
    }
    return px;
}

struct Device
{
    IDirectDraw7* dd = nullptr;
    IDirectDrawSurface7* target = nullptr;
    IDirectDrawSurface7* texture = nullptr;
    IDirect3D7* d3d = nullptr;
    IDirect3DDevice7* device = nullptr;
    bool ok = false;

    explicit Device(const std::vector<uint32_t>& picture)
    {
        // Surfaces need a cooperative level, as on a real device; a normal one needs no window.
        if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr)) ||
            FAILED(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL)))
            return;
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof(d);
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = kW;
        d.dwHeight = kH;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        d.ddpfPixelFormat.dwFlags = DDPF_RGB;
        d.ddpfPixelFormat.dwRGBBitCount = 32;
        d.ddpfPixelFormat.dwRBitMask = 0xFF0000;
        d.ddpfPixelFormat.dwGBitMask = 0xFF00;
        d.ddpfPixelFormat.dwBBitMask = 0xFF;
        if (FAILED(dd->CreateSurface(&d, &target, nullptr)))
            return;
        d.dwWidth = d.dwHeight = kTex;
        d.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        d.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
        d.ddpfPixelFormat.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
        d.ddpfPixelFormat.dwRGBAlphaBitMask = 0xFF000000;
        if (FAILED(dd->CreateSurface(&d, &texture, nullptr)))
            return;
        DDSURFACEDESC2 lock{};
        lock.dwSize = sizeof(lock);
        if (FAILED(texture->Lock(nullptr, &lock, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr)))
            return;
        for (int y = 0; y < kTex; ++y)
            std::memcpy(static_cast<uint8_t*>(lock.lpSurface) + size_t(y) * lock.lPitch, &picture[size_t(y) * kTex],
                        kTex * 4);
        texture->Unlock(nullptr);
        if (FAILED(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d))) ||
            FAILED(d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device)))
            return;
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
        device->SetTexture(0, texture);
        ok = true;
    }
    ~Device()
    {
        for (IUnknown* p : std::initializer_list<IUnknown*>{device, d3d, texture, target, dd})
            if (p)
                p->Release();
    }
    void Filter(bool linear)
    {
        device->SetTextureStageState(0, D3DTSS_MINFILTER, linear ? D3DTFN_LINEAR : D3DTFN_POINT);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, linear ? D3DTFG_LINEAR : D3DTFG_POINT);
    }
    void Quad(const float (&corner)[4][2], float u1, float v1)
    {
        const float uv[4][2] = {{0, 0}, {0, v1}, {u1, 0}, {u1, v1}};
        TLVertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = TLVertex{corner[i][0], corner[i][1], 0, 1, 0xFFFFFFFF, 0, uv[i][0], uv[i][1]};
        device->BeginScene();
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0);
        device->EndScene();
    }
    // The target's pixels as 0x00RRGGBB.
    std::vector<uint32_t> Pixels()
    {
        std::vector<uint32_t> out(size_t(kW) * kH);
        DDSURFACEDESC2 lock{};
        lock.dwSize = sizeof(lock);
        if (FAILED(target->Lock(nullptr, &lock, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
            return {};
        for (int y = 0; y < kH; ++y)
            std::memcpy(&out[size_t(y) * kW], static_cast<uint8_t*>(lock.lpSurface) + size_t(y) * lock.lPitch,
                        kW * 4);
        target->Unlock(nullptr);
        for (uint32_t& p : out)
            p &= 0xFFFFFF;
        return out;
    }
};

// The turned quad: the picture's 1024 x 768 part scaled about the screen centre and rotated.
void TurnedCorners(float (&out)[4][2])
{
    const double c = std::cos(kAngle) * kScale, s = std::sin(kAngle) * kScale;
    const double pts[4][2] = {{0, 0}, {0, kH}, {kW, 0}, {kW, kH}};
    for (int i = 0; i < 4; ++i) {
        const double x = pts[i][0] - kW / 2.0, y = pts[i][1] - kH / 2.0;
        out[i][0] = float(c * x - s * y + kW / 2.0 - 0.5);
        out[i][1] = float(s * x + c * y + kH / 2.0 - 0.5);
    }
}

struct PixmanScene
{
    std::vector<uint32_t> frame = std::vector<uint32_t>(size_t(kW) * kH, 0xFF202020);
    std::vector<uint32_t> picture;
    pixman_image_t* dst;
    pixman_image_t* src;
    explicit PixmanScene(bool opaque = false) : picture(Picture(opaque))
    {
        for (uint32_t& v : picture) {
            const uint32_t a = v >> 24;
            v = a << 24 | (((v >> 16 & 0xFF) * a + 127) / 255) << 16 |
                (((v >> 8 & 0xFF) * a + 127) / 255) << 8 | ((v & 0xFF) * a + 127) / 255;
        }
        dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, frame.data(), kW * 4);
        // The part the device draws: the top 768 rows.
        src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kTex, kH, picture.data(), kTex * 4);
    }
    void Turn()
    {
        // Destination to source: the inverse of the turn about the centre.
        const double c = std::cos(kAngle) / kScale, s = std::sin(kAngle) / kScale;
        pixman_transform_t t;
        pixman_transform_init_identity(&t);
        t.matrix[0][0] = pixman_double_to_fixed(c);
        t.matrix[0][1] = pixman_double_to_fixed(s);
        t.matrix[0][2] = pixman_double_to_fixed(kW / 2.0 - c * kW / 2.0 - s * kH / 2.0);
        t.matrix[1][0] = pixman_double_to_fixed(-s);
        t.matrix[1][1] = pixman_double_to_fixed(c);
        t.matrix[1][2] = pixman_double_to_fixed(kH / 2.0 + s * kW / 2.0 - c * kH / 2.0);
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    }
    void Draw() { pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH); }
    ~PixmanScene()
    {
        pixman_image_unref(dst);
        pixman_image_unref(src);
    }
};

// One device draw against one pixman draw from the same grey frame: the share of pixels whose
// channels differ by more than `tolerance`.  Filtering is compared on an opaque picture: the device
// filters straight colours as Direct3D does, pixman premultiplied ones, and they part where a texel
// is translucent.
double Disagreement(const float (&corners)[4][2], bool turned, int tolerance)
{
    Device d(Picture(turned));
    if (!d.ok)
        return 1;
    d.Filter(turned);
    d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF202020, 0, 0);
    d.Quad(corners, 1.0f, float(kH) / kTex);
    PixmanScene p(turned);
    if (turned)
        p.Turn();
    p.Draw();
    const std::vector<uint32_t> ours = d.Pixels();
    if (ours.empty())
        return 1;
    size_t off = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int(ours[i] >> shift & 0xFF) - int(p.frame[i] >> shift & 0xFF)) > tolerance) {
                ++off;
                break;
            }
    return double(off) / double(ours.size());
}

void D3DBlit1to1_pavo(benchmark::State& state)
{
    Device d(Picture());
    if (!d.ok) {
        state.SkipWithError("device set-up failed");
        return;
    }
    d.Filter(false);
    const float corners[4][2] = {{-0.5f, -0.5f}, {-0.5f, kH - 0.5f}, {kW - 0.5f, -0.5f}, {kW - 0.5f, kH - 0.5f}};
    if (Disagreement(corners, false, 0) != 0) {
        state.SkipWithError("the device's pixels differ from pixman's");
        return;
    }
    for (auto _ : state) {
        d.Quad(corners, 1.0f, float(kH) / kTex);
        benchmark::ClobberMemory();
    }
}

void D3DQuadLinear_pavo(benchmark::State& state)
{
    Device d(Picture());
    if (!d.ok) {
        state.SkipWithError("device set-up failed");
        return;
    }
    d.Filter(true);
    float corners[4][2];
    TurnedCorners(corners);
    // Beyond the weights' rounding (pixman's 7 bits against 8) only the edges may differ.
    if (double off = Disagreement(corners, true, 4); off > 0.01) {
        state.SkipWithError(("the device's pixels differ from pixman's: " + std::to_string(off)).c_str());
        return;
    }
    for (auto _ : state) {
        d.Quad(corners, 1.0f, float(kH) / kTex);
        benchmark::ClobberMemory();
    }
}

void D3DBlit1to1_pixman(benchmark::State& state)
{
    PixmanScene p;
    for (auto _ : state) {
        p.Draw();
        benchmark::ClobberMemory();
    }
}

void D3DQuadLinear_pixman(benchmark::State& state)
{
    PixmanScene p;
    p.Turn();
    for (auto _ : state) {
        p.Draw();
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(D3DBlit1to1_pavo)->Name("D3DBlit1to1/pavo")->Unit(benchmark::kMillisecond);
BENCHMARK(D3DBlit1to1_pixman)->Name("D3DBlit1to1/pixman")->Unit(benchmark::kMillisecond);
BENCHMARK(D3DQuadLinear_pavo)->Name("D3DQuadLinear/pavo")->Unit(benchmark::kMillisecond);
BENCHMARK(D3DQuadLinear_pixman)->Name("D3DQuadLinear/pixman")->Unit(benchmark::kMillisecond);
