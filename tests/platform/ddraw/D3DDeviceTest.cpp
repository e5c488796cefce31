// The 3-D device stand-in through its interfaces: creation and its absence, caps and texture
// formats, scenes, viewport and clears, textured primitives from each texture format, long
// strips, fans and lists, and injected failures.
#include "DDrawTestUtil.h"
#include "platform/ddraw/D3D.h"
#include "platform/ddraw/D3DRaster.h"

using namespace ddtest;

namespace {

// Field order follows D3DFVF_TLVERTEX: screen x, y, z, reciprocal w, diffuse and specular colours,
// then one u, v pair; the long-primitive test reinterprets these vertices as D3DTLVertex, which
// relies on this layout.
struct Vertex
{
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};

// Each enumerated format is appended to the vector passed as context, keeping the device's order;
// returning D3DENUMRET_OK asks for the next one.
HRESULT CollectFormat(LPDDPIXELFORMAT f, LPVOID context)
{
    static_cast<std::vector<DDPIXELFORMAT>*>(context)->push_back(*f);
    return D3DENUMRET_OK;
}

class D3DFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        *dd_.out() = MakeDirectDraw();
        ASSERT_TRUE(dd_);
    }
    // Gets IDirect3D7 from the fixture's DirectDraw object and makes a hardware device on the
    // given render target; on failure it records a test failure and returns nullptr, and the
    // caller owns the returned reference.
    IDirect3DDevice7* Device(IDirectDrawSurface7* target)
    {
        Ref<IDirect3D7> d3d;
        EXPECT_EQ(dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(d3d.out())), DD_OK);
        if (!d3d)
            return nullptr;
        IDirect3DDevice7* device = nullptr;
        EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device), D3D_OK);
        return device;
    }
    // A w × h quad at (x, y) with texels 1:1, as a two-triangle strip.
    static HRESULT DrawQuad(IDirect3DDevice7* d, float x, float y, float w, float h, uint32_t diffuse = 0xFFFFFFFF)
    {
        // The -0.5 shift puts the quad's edges on pixel boundaries, so a w × h quad covers exactly
        // w × h pixel centres starting at (x, y); u and v run from 0 to 1 across it.
        Vertex q[4] = {{x - 0.5f, y - 0.5f, 0, 1, diffuse, 0, 0, 0},
                       {x + w - 0.5f, y - 0.5f, 0, 1, diffuse, 0, 1, 0},
                       {x - 0.5f, y + h - 0.5f, 0, 1, diffuse, 0, 0, 1},
                       {x + w - 0.5f, y + h - 0.5f, 0, 1, diffuse, 0, 1, 1}};
        // As a strip the four vertices give triangles 0-1-2 and 1-2-3, which share the diagonal.
        return d->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, 0);
    }
    // Standard alpha blending: the result is source × alpha plus target × (1 − alpha), with alpha
    // being the texture's alpha modulated by the diffuse alpha.
    static void NormalBlend(IDirect3DDevice7* d)
    {
        d->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    }

    Ref<IDirectDraw7> dd_;
};

} // namespace

TEST_F(D3DFixture, DeviceReportsCapsAndTheFourTextureFormats)
{
    Ref<IDirectDrawSurface7> target(MakeSurface(dd_.get(), 64, 48, FormatX8888(), DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE));
    Ref<IDirect3DDevice7> device(Device(target.get()));
    ASSERT_TRUE(device);
    D3DDEVICEDESC7 caps;
    ASSERT_EQ(device->GetCaps(&caps), D3D_OK);
    EXPECT_TRUE(caps.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE);
    EXPECT_EQ(caps.dwMaxTextureWidth, 2048u);
    EXPECT_EQ(caps.dwMinTextureWidth, 1u);
    std::vector<DDPIXELFORMAT> formats;
    ASSERT_EQ(device->EnumTextureFormats(CollectFormat, &formats), D3D_OK);
    // The formats arrive in a fixed order: 8-8-8-8 with alpha, 4-4-4-4 with alpha (flags 0x41 are
    // DDPF_RGB | DDPF_ALPHAPIXELS), 5-6-5 without alpha (0x40), then 8-bit palette-indexed (0x60
    // adds DDPF_PALETTEINDEXED8).
    ASSERT_EQ(formats.size(), 4u);
    EXPECT_EQ(formats[0].dwFlags, 0x41u);
    EXPECT_EQ(formats[0].dwRGBAlphaBitMask, 0xFF000000u);
    EXPECT_EQ(formats[1].dwFlags, 0x41u);
    EXPECT_EQ(formats[1].dwRGBAlphaBitMask, 0xF000u);
    EXPECT_EQ(formats[2].dwFlags, 0x40u);
    EXPECT_EQ(formats[2].dwRBitMask, 0xF800u);
    EXPECT_EQ(formats[3].dwFlags, 0x60u);
    // Palettized targets are refused; the device type must be a hardware one.
    DDPIXELFORMAT p8{};
    p8.dwSize = sizeof(p8);
    p8.dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
    p8.dwRGBBitCount = 8;
    Ref<IDirectDrawSurface7> indexed(MakeSurface(dd_.get(), 8, 8, p8));
    Ref<IDirect3D7> d3d;
    ASSERT_EQ(dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(d3d.out())), DD_OK);
    Ref<IDirect3DDevice7> none;
    EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, indexed.get(), none.out()), DDERR_INVALIDPIXELFORMAT);
    // A GUID that names no device type is refused with D3DERR_INVALID_DEVICE, even on a valid
    // target.
    EXPECT_EQ(d3d->CreateDevice(IID_IDirectDraw7, target.get(), none.out()), D3DERR_INVALID_DEVICE);
}

TEST_F(D3DFixture, AbsentModuleOrInjectedFailuresTakeTheDeviceAway)
{
    Ref<IDirect3D7> d3d;
    {
        // While this variable lists the 3-D module as absent, QueryInterface reports E_NOINTERFACE
        // and leaves the pointer null; the query after the block succeeds.
        ScopedEnv absent("PAVO_ABSENT_MODULES", "d3dim700.dll");
        EXPECT_EQ(dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(d3d.out())), E_NOINTERFACE);
        EXPECT_FALSE(d3d);
    }
    ASSERT_EQ(dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(d3d.out())), DD_OK);
    Ref<IDirectDrawSurface7> target(MakeSurface(dd_.get(), 16, 16, Format565(), DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE));
    Ref<IDirect3DDevice7> device;
    {
        // The *1 count makes just one call fail: the first CreateDevice gets the injected error
        // and the retry succeeds.
        ScopedEnv fail("PAVO_DDRAW_FAIL", "CreateDevice:DDERR_OUTOFVIDEOMEMORY*1");
        EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, target.get(), device.out()), DDERR_OUTOFVIDEOMEMORY);
        EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, target.get(), device.out()), D3D_OK);
    }
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ScopedEnv fail("PAVO_DDRAW_FAIL", "DrawPrimitive:DDERR_SURFACELOST*1");
    // The same one-shot injection on DrawPrimitive: the first quad fails, the second draws, and
    // its white diffuse reaches the 5-6-5 target as 0xFFFF.
    EXPECT_EQ(DrawQuad(device.get(), 0, 0, 4, 4), DDERR_SURFACELOST);
    EXPECT_EQ(DrawQuad(device.get(), 0, 0, 4, 4), D3D_OK);
    EXPECT_EQ(Read(target.get()).at(3, 3), 0xFFFFu);
}

TEST_F(D3DFixture, ScenesViewportsAndClears)
{
    Ref<IDirectDrawSurface7> target(MakeSurface(dd_.get(), 20, 10, FormatX8888(), DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE));
    Ref<IDirect3DDevice7> device(Device(target.get()));
    ASSERT_TRUE(device);
    // Drawing or ending a scene outside BeginScene/EndScene fails, and a nested BeginScene is
    // refused.
    EXPECT_EQ(DrawQuad(device.get(), 0, 0, 4, 4), D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(device->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_SCENE_IN_SCENE);
    // A viewport past the target is refused and the old one kept.
    D3DVIEWPORT7 wide = {0, 0, 40, 10, 0, 1};
    EXPECT_EQ(device->SetViewport(&wide), DDERR_INVALIDPARAMS);
    D3DVIEWPORT7 got{};
    ASSERT_EQ(device->GetViewport(&got), D3D_OK);
    EXPECT_EQ(got.dwWidth, 20u);
    D3DVIEWPORT7 part = {5, 2, 10, 6, 0, 1};
    ASSERT_EQ(device->SetViewport(&part), D3D_OK);
    // Clear with no rectangles fills only the viewport (x 5..14, y 2..7); pixels outside it keep
    // 0, as the final loop checks.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1, 0), D3D_OK);
    // The rectangle 0..7 × 0..3 is clipped to the viewport, so only x 5..6 on row 2 turn white.
    D3DRECT r = {0, 0, 7, 3};
    ASSERT_EQ(device->Clear(1, &r, D3DCLEAR_TARGET, 0xFFFFFFFF, 1, 0), D3D_OK);
    // Untextured, unblended: the diffuse colour, clipped to the viewport.
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // The quad covers x 12..21 and y 5..14 and is clipped to the viewport, leaving x 12..14 and y
    // 5..7 green.
    ASSERT_EQ(DrawQuad(device.get(), 12, 5, 10, 10, 0xFF00FF00), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    Pixels p = Read(target.get());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            bool inView = x >= 5 && x < 15 && y >= 2 && y < 8;
            uint32_t want = !inView ? 0 : (x < 7 && y < 3) ? 0xFFFFFF : (x >= 12 && y >= 5) ? 0x00FF00 : 0x336699;
            ASSERT_EQ(p.at(x, y) & 0xFFFFFF, want) << x << "," << y;
        }
}

// Each texture format drawn 1:1 over a grey background with normal blending.
TEST_F(D3DFixture, TexturesOfEachFormatDrawThroughTheirTexels)
{
    DDPIXELFORMAT p8{};
    p8.dwSize = sizeof(p8);
    p8.dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
    p8.dwRGBBitCount = 8;
    struct Case
    {
        const char* name;
        DDPIXELFORMAT format;
        uint32_t texel0, texel1; // raw values of the two texels
        uint32_t want0, want1;   // the target after blending over 0x404040
    };
    // Worked blends over 0x40: 0x80FFFFFF gives about 0xFF/2 + 0x40/2 = 0xA0 per channel; a4444
    // 0xF0F0 is opaque green and 0x0FFF has alpha 0, so the background stays; 5-6-5 has no alpha,
    // so texels are opaque; palette entry 2 is half-transparent white.
    const Case cases[] = {
        {"a8888", FormatA8888(), 0xFFFF0000, 0x80FFFFFF, 0xFF0000, 0xA0A0A0},
        {"a4444", RgbFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000), 0xF0F0, 0x0FFF, 0x00FF00, 0x404040},
        {"565", Format565(), 0x001F, 0xFFFF, 0x0000FF, 0xFFFFFF},
        {"p8", p8, 1, 2, 0x102030, 0xA0A0A0},
    };
    PALETTEENTRY entries[256] = {};
    entries[1] = {0x10, 0x20, 0x30, 0xFF};
    entries[2] = {0xFF, 0xFF, 0xFF, 0x80};
    Ref<IDirectDrawPalette> palette;
    ASSERT_EQ(dd_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALPHA | DDPCAPS_ALLOW256, entries, palette.out(), nullptr), DD_OK);
    for (const Case& k : cases) {
        Ref<IDirectDrawSurface7> target(MakeSurface(dd_.get(), 4, 1, FormatX8888(), DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE));
        Ref<IDirect3DDevice7> device(Device(target.get()));
        ASSERT_TRUE(device);
        Ref<IDirectDrawSurface7> texture(MakeSurface(dd_.get(), 2, 1, k.format, DDSCAPS_TEXTURE));
        if (k.format.dwFlags & DDPF_PALETTEINDEXED8) {
            ASSERT_EQ(texture->SetPalette(palette.get()), DD_OK);
        }
        Fill(texture.get(), [&](int x, int) { return x ? k.texel1 : k.texel0; });
        ASSERT_EQ(device->SetTexture(0, texture.get()), D3D_OK);
        NormalBlend(device.get());
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        // The quad covers only pixels 1 and 2, so pixels 0 and 3 keep this background.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x404040, 1, 0), D3D_OK);
        ASSERT_EQ(DrawQuad(device.get(), 1, 0, 2, 1), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        Pixels p = Read(target.get());
        EXPECT_EQ(p.at(0, 0), 0x404040u) << k.name;
        EXPECT_EQ(p.at(1, 0), k.want0) << k.name;
        EXPECT_EQ(p.at(2, 0), k.want1) << k.name;
        EXPECT_EQ(p.at(3, 0), 0x404040u) << k.name;
        // A new upload shows in the next draw.
        Fill(texture.get(), [&](int, int) { return k.texel0; });
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(DrawQuad(device.get(), 1, 0, 2, 1), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        EXPECT_EQ(Read(target.get()).at(2, 0), k.want0) << k.name;
    }
}

TEST_F(D3DFixture, FansListsAndLineStrips)
{
    Ref<IDirectDrawSurface7> target(MakeSurface(dd_.get(), 10, 10, Format565(), DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE));
    Ref<IDirect3DDevice7> device(Device(target.get()));
    ASSERT_TRUE(device);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    const uint32_t red = 0xFFFF0000;
    // The fan is a square from -0.5 to 4.5, covering the 5 × 5 pixel centres 0..4, which gives
    // exactly the 25 red pixels counted below.
    Vertex fan[4] = {{-0.5f, -0.5f, 0, 1, red, 0, 0, 0}, {4.5f, -0.5f, 0, 1, red, 0, 0, 0},
                     {4.5f, 4.5f, 0, 1, red, 0, 0, 0}, {-0.5f, 4.5f, 0, 1, red, 0, 0, 0}};
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, fan, 4, 0), D3D_OK);
    // The triangle covers the upper-right half of 5..9 × 5..9: (9, 6) lies inside it and turns
    // blue, while (6, 9) lies below the diagonal and stays 0.
    Vertex list[3] = {{5.5f, 5.5f, 0, 1, 0xFF0000FF, 0, 0, 0}, {9.5f, 5.5f, 0, 1, 0xFF0000FF, 0, 0, 0},
                      {9.5f, 9.5f, 0, 1, 0xFF0000FF, 0, 0, 0}};
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, list, 3, 0), D3D_OK);
    // The line strip runs from (0, 8) to (4, 8) and then up to (4, 5); its end point is left
    // undrawn, as the last check shows.
    Vertex line[3] = {{0, 8, 0, 1, 0xFF00FF00, 0, 0, 0}, {4, 8, 0, 1, 0xFF00FF00, 0, 0, 0},
                      {4, 5, 0, 1, 0xFF00FF00, 0, 0, 0}};
    ASSERT_EQ(device->DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_TLVERTEX, line, 3, 0), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, D3DFVF_TLVERTEX, line, 3, 0), D3DERR_INVALIDPRIMITIVETYPE);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    Pixels p = Read(target.get());
    int reds = 0;
    for (uint32_t v : p.values)
        reds += v == 0xF800;
    EXPECT_EQ(reds, 25);
    EXPECT_EQ(p.at(9, 6), 0x001Fu);
    EXPECT_EQ(p.at(6, 9), 0u);
    EXPECT_EQ(p.at(0, 8), 0x07E0u);
    EXPECT_EQ(p.at(4, 6), 0x07E0u);
    EXPECT_EQ(p.at(4, 5), 0u); // the strip's last vertex is not drawn
}

// Long strips, fans and lists reach the rasterizer two triangles at a time: every triangle, an odd
// last one included, draws exactly once, as each drawn on its own by the per-pixel reference.
TEST_F(D3DFixture, LongStripsFansAndListsDrawEveryTriangleOnce)
{
    // Blending is ONE/ONE, so each draw adds to the target: a pixel covered by two triangles
    // saturates to 0xFFFFFF and no longer matches the reference.
    const uint32_t grey = 0xFF808080; // added twice it would read 0xFFFFFF
    auto at = [&](float x, float y) { return Vertex{x, y, 0, 1, grey, 0, 0, 0}; };
    struct Case
    {
        const char* name;
        D3DPRIMITIVETYPE type;
        std::vector<Vertex> vertices;
    };
    // Eight fan vertices make 6 triangles, seven strip vertices make 5 (an odd count) and nine
    // list vertices make 3, so fans, strips and lists each draw some triangles in pairs and any
    // odd one alone.
    const Case cases[] = {
        {"fan", D3DPT_TRIANGLEFAN,
         {at(20, 20), at(2, 2), at(20, 1), at(38.5f, 2.25f), at(38, 20), at(37.75f, 38), at(20, 38.5f), at(1.5f, 37)}},
        {"strip", D3DPT_TRIANGLESTRIP,
         {at(1, 1), at(3, 30), at(10.5f, 2), at(14, 33.5f), at(22, 1), at(26.25f, 36), at(38, 3)}},
        {"list", D3DPT_TRIANGLELIST,
         {at(1, 1), at(15, 2), at(3, 17), at(20, 20), at(39, 21), at(30, 39), at(2, 25), at(12, 38), at(1, 39)}},
    };
    for (const Case& k : cases) {
        Ref<IDirectDrawSurface7> target(
            MakeSurface(dd_.get(), 40, 40, FormatX8888(), DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE));
        Ref<IDirect3DDevice7> device(Device(target.get()));
        ASSERT_TRUE(device);
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        std::vector<Vertex> v = k.vertices;
        ASSERT_EQ(device->DrawPrimitive(k.type, D3DFVF_TLVERTEX, v.data(), DWORD(v.size()), 0), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);

        std::vector<uint32_t> want(40 * 40, 0);
        // The reference draws into a plain 40 × 40 X8888 buffer whose clip covers the whole
        // target, matching the device's full-target viewport.
        Pavo::DDraw::D3DTarget t;
        t.bits = reinterpret_cast<uint8_t*>(want.data());
        t.pitch = 40 * 4;
        t.width = t.height = t.clipRight = t.clipBottom = 40;
        t.format = Pavo::DDraw::FormatX8888();
        // Blending on and diffuse selected without modulation, the same as the device's render and
        // stage states above.
        Pavo::DDraw::D3DRasterState s;
        s.blend = true;
        s.colorArg1 = Pavo::DDraw::D3DColorSource::Diffuse;
        s.colorModulate = false;
        // Relies on Vertex having the same layout as D3DTLVertex.
        const auto* p = reinterpret_cast<const Pavo::DDraw::D3DTLVertex*>(k.vertices.data());
        const size_t n = k.vertices.size();
        // A list uses vertices 3i..3i+2; a strip uses i..i+2; a fan pivots on vertex 0 with i+1
        // and i+2; each triangle is drawn alone with the per-pixel reference.
        const size_t triangles = k.type == D3DPT_TRIANGLELIST ? n / 3 : n - 2;
        for (size_t i = 0; i < triangles; ++i) {
            if (k.type == D3DPT_TRIANGLELIST)
                Pavo::DDraw::RasterizeTriangleReference(t, s, &p[3 * i], &p[3 * i + 1], &p[3 * i + 2]);
            else if (k.type == D3DPT_TRIANGLESTRIP)
                Pavo::DDraw::RasterizeTriangleReference(t, s, &p[i], &p[i + 1], &p[i + 2]);
            else
                Pavo::DDraw::RasterizeTriangleReference(t, s, &p[0], &p[i + 1], &p[i + 2]);
        }
        Pixels got = Read(target.get());
        int covered = 0;
        for (int i = 0; i < 40 * 40; ++i) {
            ASSERT_EQ(got.values[size_t(i)] & 0xFFFFFF, want[size_t(i)] & 0xFFFFFF)
                << k.name << " at " << i % 40 << "," << i / 40;
            // Counting covered reference pixels makes sure the shapes really draw (more than 300
            // pixels), so matching an empty target cannot pass the test.
            covered += want[size_t(i)] != 0;
        }
        EXPECT_GT(covered, 300) << k.name;
    }
}
