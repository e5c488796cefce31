// The Direct3D 7 renderer: set-up and clean-up, the frame's scene and states, and the draws.
#include "framework/graphics/D3DInterface.h"

#include "framework/graphics/DDInterface.h"
#include "framework/graphics/DXErrors.h"
#include "framework/graphics/ImageTextureSet.h"
#include "framework/images/MemoryImage.h"
#include "platform/win32/WinWindow.h"

#include <algorithm>
#include <cmath>

namespace Pavo {

namespace {

// A full batch is 300 vertices sent in one DrawPrimitive call.
constexpr int32_t kTrianglesPerBatch = 100;

// Releases the interface and nulls the pointer, so a second call does nothing.
template <class T> void ReleaseCom(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

D3DVertex Vertex(float x, float y, uint32_t diffuse, float u = 0, float v = 0)
{
    D3DVertex out;
    out.x = x;
    out.y = y;
    out.diffuse = diffuse;
    out.u = u;
    out.v = v;
    return out;
}

HRESULT SetStage(IDirect3DDevice7* device, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    return device->SetTextureStageState(0, type, value);
}

} // namespace

// One state shared by every D3DInterface. It holds the last error, the owning app, the texture
// limits and formats, the lost-target flag and the cached filter choice.
D3DRendererState& D3DState()
{
    static D3DRendererState state;
    return state;
}

// Returns true on failure, so callers read it as "did fail". A failure records the operation and
// the error name as the last error. When an owner app is set, the same text is also written to the
// registry value.
bool CheckD3DResult(const char* operation, HRESULT hr)
{
    if (SUCCEEDED(hr))
        return false;
    D3DRendererState& s = D3DState();
    s.mLastError = std::string(operation) + ": " + DirectXErrorName(hr);
    if (s.mOwner)
        s.mOwner->WriteRegistryValueText("Test3D\\RuntimeError", s.mLastError);
    return true;
}

D3DInterface::D3DInterface(DDInterface* display) : mDDInterface(display) {}

D3DInterface::~D3DInterface()
{
    Cleanup();
    // Clears the shared owner only when it is still this display's app, so an owner set by another
    // interface is left alone.
    if (D3DState().mOwner == mDDInterface->mApp)
        D3DState().mOwner = nullptr;
}

// Builds the Direct3D device on the display's draw surface. Cleanup runs first, so a repeated Init
// releases the previous objects. The DirectDraw object gets its own reference because Cleanup
// releases mDD. Returns false at the first failed step, with the error recorded.
bool D3DInterface::Init()
{
    D3DRendererState& s = D3DState();
    s.mLastError.clear();
    s.mOwner = mDDInterface->mApp;
    Cleanup();
    mDD = mDDInterface->mDD7;
    mHWnd = mDDInterface->mHWnd;
    mWidth = mDDInterface->mWidth;
    mHeight = mDDInterface->mHeight;
    if (!mDD || !mDDInterface->mDrawSurface)
        return false;
    mDD->AddRef();
    if (CheckD3DResult("Query DrawSurface", mDDInterface->mDrawSurface->QueryInterface(
                                                IID_IDirectDrawSurface7, reinterpret_cast<void**>(&mDrawSurface))))
        return false;
    mIsWindowed = mDDInterface->mIsWindowed;

    if (CheckD3DResult("QueryInterface IID_IDirect3D7",
                       mDD->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&mD3D))))
        return false;
    if (CheckD3DResult("CreateDevice IID_IDirect3DHALDevice",
                       mD3D->CreateDevice(IID_IDirect3DHALDevice, mDrawSurface, &mD3DDevice)))
        return false;
    D3DDEVICEDESC7 caps{};
    // On failure an empty operation name is recorded, followed by the error name.
    if (CheckD3DResult("", mD3DDevice->GetCaps(&caps)))
        return false;

    s.mMinTextureWidth = int32_t(caps.dwMinTextureWidth);
    s.mMinTextureHeight = int32_t(caps.dwMinTextureHeight);
    s.mMaxTextureWidth = int32_t(caps.dwMaxTextureWidth);
    s.mMaxTextureHeight = int32_t(caps.dwMaxTextureHeight);
    s.mMaxTextureAspectRatio = int32_t(caps.dwMaxTextureAspectRatio);
    // A device that reports no maximum width gets a fixed 64 × 64 texture size and an aspect ratio
    // of 1.
    if (s.mMaxTextureWidth == 0) {
        s.mMinTextureWidth = s.mMinTextureHeight = s.mMaxTextureWidth = s.mMaxTextureHeight = 64;
        s.mMaxTextureAspectRatio = 1;
    }
    // Texture sizes are limited to 1024 each way and at least 1. A ratio of 0 becomes 65536, which
    // no texture within these limits can reach.
    s.mMaxTextureWidth = std::min(s.mMaxTextureWidth, 1024);
    s.mMaxTextureHeight = std::min(s.mMaxTextureHeight, 1024);
    s.mMinTextureWidth = std::max(s.mMinTextureWidth, 1);
    s.mMinTextureHeight = std::max(s.mMinTextureHeight, 1);
    if (s.mMaxTextureAspectRatio == 0)
        s.mMaxTextureAspectRatio = 65536;
    // Matches the point filtering that PrepareFrame sets.
    s.mLinearFilter = false;

    s.mTextureFormats = 0;
    // The callback ORs in a bit for each supported format. Palette textures are then removed when
    // the device cannot take alpha from the palette.
    mD3DDevice->EnumTextureFormats(&AccumulateTextureFormat, &s.mTextureFormats);
    if (!(caps.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE))
        s.mTextureFormats &= ~uint32_t(TEXFMT_PALETTE8);

    RECT client{};
    GetClientRect(mHWnd, &client);
    // The client corners are mapped to the screen only to get the width and height; a negative
    // size becomes 0.
    POINT tl{client.left, client.top}, br{client.right, client.bottom};
    ClientToScreen(mHWnd, &tl);
    ClientToScreen(mHWnd, &br);
    // A viewport larger than the target (a widened window) is refused and the target-sized one stays.
    mViewport = D3DVIEWPORT7{0, 0, DWORD(std::max<LONG>(br.x - tl.x, 0)), DWORD(std::max<LONG>(br.y - tl.y, 0)),
                             0.0f, 1.0f};
    mD3DDevice->SetViewport(&mViewport);
    // Clears the target to opaque black.
    mD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    return true;
}

// Ends an open scene first, then deletes every texture set this interface handed out. This runs
// under the display lock, which ReleaseImageTextures also takes. COM objects are released device
// first and DirectDraw last.
void D3DInterface::Cleanup()
{
    if (mSceneBegun)
        EndScene();
    {
        ScopedLock lock(mDDInterface->mCritSect);
        for (MemoryImage* image : mImageSet) {
            delete image->mTextureSet;
            image->mTextureSet = nullptr;
        }
        mImageSet.clear();
    }
    ReleaseCom(mD3DDevice);
    ReleaseCom(mD3D);
    ReleaseCom(mDrawSurface);
    ReleaseCom(mZBuffer);
    ReleaseCom(mDD);
}

// Begins a scene once per frame and sets every state the draws rely on; later calls in the same
// scene return true at once. Returns false when the app is minimised, when there is no device, or
// when the draw surface cannot be made the render target. That last case also marks the target
// lost, and a later success clears the mark.
bool D3DInterface::PrepareFrame()
{
    // Minimised: no drawing this frame (the device has nowhere to show it).
    if (mDDInterface->mApp->IsMinimizedNow())
        return false;
    if (mSceneBegun)
        return true;
    if (!mD3DDevice)
        return false;
    D3DRendererState& s = D3DState();
    if (FAILED(mD3DDevice->SetRenderTarget(mDrawSurface, 0))) {
        s.mTargetLost = true;
        return false;
    }
    s.mTargetLost = false;
    mD3DDevice->BeginScene();
    IDirect3DDevice7* d = mD3DDevice;
    // Sets standard source-alpha blending with lighting, dithering, specular, depth and culling
    // all off. Point filtering and clamped texture addressing are set on stage 0.
    d->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    SetStage(d, D3DTSS_MINFILTER, D3DTFN_POINT);
    SetStage(d, D3DTSS_MAGFILTER, D3DTFG_POINT);
    SetStage(d, D3DTSS_MIPFILTER, D3DTFP_NONE);
    SetStage(d, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    SetStage(d, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    SetStage(d, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    d->SetRenderState(D3DRENDERSTATE_DITHERENABLE, FALSE);
    d->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, FALSE);
    d->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
    d->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
    d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    mSceneBegun = true;
    // Keeps the filter cache in step with the point states just set, so a later linear request
    // really reissues them.
    s.mLinearFilter = false;
    return true;
}

void D3DInterface::EndScene()
{
    if (!mSceneBegun)
        return;
    if (mD3DDevice)
        mD3DDevice->EndScene();
    mSceneBegun = false;
    // The last error is cleared together with closing the scene.
    D3DState().mLastError.clear();
}

// Modes 0 and 2 blend with inverse source alpha; any other mode adds to the target. Modes 0 and 1
// take colour from the texture times the vertex colour; any other mode uses the vertex colour
// alone. So 0 is textured normal, 1 is textured additive, 2 is solid normal and 3 is solid
// additive.
void D3DInterface::SetBlendForDrawMode(int32_t drawMode)
{
    IDirect3DDevice7* d = mD3DDevice;
    d->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRENDERSTATE_DESTBLEND, drawMode == 0 || drawMode == 2 ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
    const bool solid = drawMode != 0 && drawMode != 1;
    SetStage(d, D3DTSS_COLORARG1, solid ? D3DTA_DIFFUSE : D3DTA_TEXTURE);
    // The device's default MODULATE would square the diffuse colour of a solid draw.
    SetStage(d, D3DTSS_COLOROP, solid ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
}

// Skips the three stage calls when the cached setting already matches. Linear also turns on point
// mipmap selection, while point turns mipmapping off.
void D3DInterface::SetTextureFilter(bool linear)
{
    D3DRendererState& s = D3DState();
    if (s.mLinearFilter == linear)
        return;
    const char* op = linear ? "SetTextureStageState LINEAR" : "SetTextureStageState Point";
    CheckD3DResult(op, SetStage(mD3DDevice, D3DTSS_MINFILTER, linear ? D3DTFN_LINEAR : D3DTFN_POINT));
    CheckD3DResult(op, SetStage(mD3DDevice, D3DTSS_MAGFILTER, linear ? D3DTFG_LINEAR : D3DTFG_POINT));
    CheckD3DResult(op, SetStage(mD3DDevice, D3DTSS_MIPFILTER, linear ? D3DTFP_POINT : D3DTFP_NONE));
    s.mLinearFilter = linear;
}

// Vertices use the pre-transformed, lit format, so x and y are given directly in target pixels.
void D3DInterface::DrawVertices(D3DPRIMITIVETYPE type, const D3DVertex* vertices, int32_t count, const char* op)
{
    CheckD3DResult(op, mD3DDevice->DrawPrimitive(type, D3DFVF_TLVERTEX, const_cast<D3DVertex*>(vertices),
                                                 DWORD(count), 0));
}

void D3DInterface::FillRectangle(const Rect& rect, const Color& color, int32_t drawMode)
{
    if (!PrepareFrame())
        return;
    SetBlendForDrawMode(drawMode);
    const uint32_t c = PackD3DColor(color);
    // The half-pixel shift puts vertices on pixel edges under Direct3D 7's pixel-centre rule. For
    // example, rect (10, 20, 4, 3) gives corners 9.5, 19.5 and 13.5, 22.5.
    const float x = float(rect.mX) - 0.5f, y = float(rect.mY) - 0.5f;
    const float r = x + float(rect.mWidth), b = y + float(rect.mHeight);
    // The strip order top-left, bottom-left, top-right, bottom-right makes two triangles that
    // cover the rectangle.
    const D3DVertex v[4] = {Vertex(x, y, c), Vertex(x, b, c), Vertex(r, y, c), Vertex(r, b, c)};
    // Unbinds any texture left by an earlier draw.
    CheckD3DResult("SetTexture NULL", mD3DDevice->SetTexture(0, nullptr));
    DrawVertices(D3DPT_TRIANGLESTRIP, v, 4, "DrawPrimitive (Rect)");
}

void D3DInterface::DrawLineSegment(const Color& color, int32_t drawMode, double x1, double y1, double x2, double y2)
{
    if (!PrepareFrame())
        return;
    SetBlendForDrawMode(drawMode);
    const uint32_t c = PackD3DColor(color);
    // The short third segment makes the end point visible.
    const D3DVertex v[3] = {Vertex(float(x1), float(y1), c), Vertex(float(x2), float(y2), c),
                            Vertex(float(x2 + 0.5), float(y2 + 0.5), c)};
    CheckD3DResult("SetTexture NULL", mD3DDevice->SetTexture(0, nullptr));
    DrawVertices(D3DPT_LINESTRIP, v, 3, "DrawPrimitive (Line)");
}

void D3DInterface::FillPolygon(const Point* points, int32_t count, const Rect* clip, const Color& color,
                               int32_t drawMode, int32_t dx, int32_t dy)
{
    // The polygon is drawn as a fan from the first point, which covers it when it is convex. The
    // dx, dy offset is added before clipping, so the clip rectangle is in target coordinates.
    if (count < 3 || !PrepareFrame())
        return;
    SetBlendForDrawMode(drawMode);
    CheckD3DResult("SetTexture NULL", mD3DDevice->SetTexture(0, nullptr));
    const uint32_t c = PackD3DColor(color);
    D3DVertexList list;
    list.Reserve(count);
    for (int32_t i = 0; i < count; ++i)
        list.Append(Vertex(float(dx + points[i].mX), float(dy + points[i].mY), c));
    if (!clip) {
        DrawVertices(D3DPT_TRIANGLEFAN, list.Data(), list.Count(), "DrawPrimitive (FillPoly)");
        return;
    }
    ClipPolygonToRect(list, *clip);
    // Clipping can leave fewer than three vertices, and then nothing is drawn.
    if (list.Count() > 2)
        DrawVertices(D3DPT_TRIANGLEFAN, list.Data(), list.Count(), "DrawPrimitive (Tri) 2");
}

// vertices holds three TexturedVertex entries per triangle, and u and v are multiplied by the
// set's coverage. When both coverages are at most 1 the image is one texture. Otherwise the scaled
// coordinates count whole pieces, and each triangle is cut across the pieces it touches.
void D3DInterface::DrawTexturedTriangles(const TexturedVertex* vertices, int32_t triangleCount, const Color& color,
                                         int32_t drawMode, Image* image, float dx, float dy, bool linear,
                                         const Rect* clip)
{
    if (triangleCount <= 0 || !PrepareFrame() || !GetImageTextureSet(image))
        return;
    const ImageTextureSet* set = static_cast<MemoryImage*>(image)->mTextureSet;
    SetBlendForDrawMode(drawMode);
    SetTextureFilter(linear);
    const uint32_t callColor = PackD3DColor(color);
    // As the software rasterizer does: the call's colour, when not opaque white, is folded into the
    // vertex colours (channel by channel, vertex x call / 256); a vertex colour of 0 is the call's.
    const bool foldCall = callColor != 0xFFFFFFFFu;
    // A channel of 255 in the vertex and 128 in the call gives 255 × 128 >> 8 = 127.
    auto diffuse = [&](uint32_t vertex) {
        if (vertex == 0)
            return callColor;
        if (!foldCall)
            return vertex;
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8)
            out |= ((((vertex >> shift) & 0xFFu) * ((callColor >> shift) & 0xFFu)) >> 8) << shift;
        return out;
    };
    auto corner = [&](const TexturedVertex& t) {
        return Vertex(t.x + dx, t.y + dy, diffuse(t.color), t.u * set->mCoverageX, t.v * set->mCoverageY);
    };
    // With no clip every vertex counts as inside, so the cutting path below runs only when clip is
    // set.
    auto inside = [&](const D3DVertex& v) {
        return !clip || (v.x >= float(clip->mX) && v.x <= float(clip->mX + clip->mWidth) && v.y >= float(clip->mY) &&
                         v.y <= float(clip->mY + clip->mHeight));
    };

    if (set->mCoverageX <= 1.0f && set->mCoverageY <= 1.0f) {
        CheckD3DResult("SetTexture gTexture", mD3DDevice->SetTexture(0, set->mPieces[0].mTexture));
        D3DVertexList batch;
        auto flush = [&] {
            if (batch.Count() > 0)
                DrawVertices(D3DPT_TRIANGLELIST, batch.Data(), batch.Count(), "DrawPrimitive (TriList)");
            batch.Clear();
        };
        for (int32_t t = 0; t < triangleCount; ++t) {
            const D3DVertex a = corner(vertices[3 * t]), b = corner(vertices[3 * t + 1]), c = corner(vertices[3 * t + 2]);
            if (inside(a) && inside(b) && inside(c)) {
                batch.Append(a);
                batch.Append(b);
                batch.Append(c);
                // The batch is sent once it holds 100 triangles, and started again empty.
                if (batch.Count() == 3 * kTrianglesPerBatch)
                    flush();
                continue;
            }
            // Cut to the clip rectangle, as software drawing is; the waiting triangles go first so
            // overlapping ones keep their order.
            flush();
            D3DVertexList poly;
            poly.Append(a);
            poly.Append(b);
            poly.Append(c);
            ClipPolygonToRect(poly, *clip);
            if (poly.Count() > 2)
                DrawVertices(D3DPT_TRIANGLEFAN, poly.Data(), poly.Count(), "DrawPrimitive (Tri) 2");
        }
        flush();
        return;
    }

    // The first piece's texture size is the unit for piece coordinates.
    const TexturePiece& first = set->mPieces[0];
    for (int32_t t = 0; t < triangleCount; ++t) {
        const D3DVertex tri[3] = {corner(vertices[3 * t]), corner(vertices[3 * t + 1]), corner(vertices[3 * t + 2])};
        float u0 = tri[0].u, u1 = tri[0].u, v0 = tri[0].v, v1 = tri[0].v;
        for (const D3DVertex& v : tri) {
            u0 = std::min(u0, v.u);
            u1 = std::max(u1, v.u);
            v0 = std::min(v0, v.v);
            v1 = std::max(v1, v.v);
        }
        // The triangle's uv bounding box picks the pieces it can touch. For example, u from 0.3 to
        // 2.5 visits columns 0, 1 and 2, capped at mColumns and mRows.
        const int32_t c0 = std::max(0, int32_t(std::floor(u0))), c1 = std::min(set->mColumns, int32_t(std::ceil(u1)));
        const int32_t r0 = std::max(0, int32_t(std::floor(v0))), r1 = std::min(set->mRows, int32_t(std::ceil(v1)));
        for (int32_t r = r0; r < r1; ++r) {
            for (int32_t c = c0; c < c1; ++c) {
                const TexturePiece& p = set->Piece(c, r);
                D3DVertexList poly;
                for (const D3DVertex& v : tri) {
                    D3DVertex w = v;
                    w.u -= float(c);
                    w.v -= float(r);
                    // The last column or row can have a smaller texture, so its local coordinates
                    // are stretched by the first size over that size. For example, 256 over 64
                    // turns 0.25 into 1.0.
                    if (c == set->mColumns - 1)
                        w.u *= float(first.mTextureWidth) / float(p.mTextureWidth);
                    if (r == set->mRows - 1)
                        w.v *= float(first.mTextureHeight) / float(p.mTextureHeight);
                    poly.Append(w);
                }
                // Keeps only the part of the triangle on this piece, then the part inside the clip
                // rectangle.
                ClipPolygonToUnitSquare(poly);
                if (clip && poly.Count() > 2)
                    ClipPolygonToRect(poly, *clip);
                if (poly.Count() > 2) {
                    // The texture is bound per piece, so each covered piece costs one SetTexture
                    // call and one draw.
                    CheckD3DResult("SetTexture gTexture", mD3DDevice->SetTexture(0, p.mTexture));
                    DrawVertices(D3DPT_TRIANGLEFAN, poly.Data(), poly.Count(), "DrawPrimitive (Tri) 4");
                }
            }
        }
    }
}

// Hands the draw to the image's texture set after setting the blend for drawMode and the requested
// filter.
void D3DInterface::DrawImagePartWithMatrix(const Color& color, const Rect& src, Image* image, const Rect* clip,
                                           int32_t drawMode, const Matrix3x3& matrix, bool linear, float dx,
                                           float dy, bool centred)
{
    if (!PrepareFrame() || !GetImageTextureSet(image))
        return;
    SetBlendForDrawMode(drawMode);
    SetTextureFilter(linear);
    static_cast<MemoryImage*>(image)->mTextureSet->DrawTransformed(matrix, color, mD3DDevice, src, clip, dx, dy,
                                                                   centred);
}

void D3DInterface::DrawImagePartStretched(Image* image, const Rect& dest, const Rect& src, const Rect* clip,
                                          const Color& color, int32_t drawMode, bool fast, bool mirrored)
{
    // Empty source parts are skipped, which also keeps the scale divisions below from dividing by
    // zero.
    if (src.mWidth <= 0 || src.mHeight <= 0)
        return;
    Matrix3x3 m;
    float sx = float(dest.mWidth) / float(src.mWidth);
    // Mirroring adds a shift by the source width and an x flip before the scale and the move to
    // the destination.
    if (mirrored) {
        Matrix3x3::PreTranslate(m, -float(src.mWidth), 0.0f);
        Matrix3x3::PreScale(m, -1.0f, 1.0f);
    }
    Matrix3x3::PreScale(m, sx, float(dest.mHeight) / float(src.mHeight));
    Matrix3x3::PreTranslate(m, float(dest.mX), float(dest.mY));
    // fast selects point filtering; the matrix alone places the image, with no extra offset.
    DrawImagePartWithMatrix(color, src, image, clip, drawMode, m, !fast, 0.0f, 0.0f, false);
}

void D3DInterface::DrawImagePartSubpixel(Image* image, float x, float y, const Rect& src, const Rect* clip,
                                         const Color& color, int32_t drawMode)
{
    Matrix3x3 m;
    Matrix3x3::PreTranslate(m, x, y);
    // Always filtered linearly, so fractional positions are smoothed.
    DrawImagePartWithMatrix(color, src, image, clip, drawMode, m, true, 0.0f, 0.0f, false);
}

void D3DInterface::DrawImagePartMirrored(Image* image, int32_t x, int32_t y, const Rect& src, const Color& color,
                                         int32_t drawMode)
{
    Matrix3x3 m;
    Matrix3x3::PreTranslate(m, -float(src.mWidth), 0.0f);
    Matrix3x3::PreScale(m, -1.0f, 1.0f);
    Matrix3x3::PreTranslate(m, float(x), float(y));
    // Drawn with no clip and with point filtering.
    DrawImagePartWithMatrix(color, src, image, nullptr, drawMode, m, false, 0.0f, 0.0f, false);
}

void D3DInterface::DrawImageAt(Image* image, float x, float y, const Rect& src, const Color& color, int32_t drawMode,
                               bool linear)
{
    if (!PrepareFrame() || !GetImageTextureSet(image))
        return;
    SetBlendForDrawMode(drawMode);
    SetTextureFilter(linear);
    static_cast<MemoryImage*>(image)->mTextureSet->DrawAt(mD3DDevice, x, y, src, color);
}

// Makes or updates the image's texture set and reports whether it can be drawn. Only a MemoryImage
// with a positive size qualifies, and only while a device exists. A new set is registered under
// the display lock so Cleanup can free it. The set is refreshed when it is new, has no format, or
// is out of step with the image's size, change count or texture hints.
bool D3DInterface::GetImageTextureSet(Image* image)
{
    auto* img = dynamic_cast<MemoryImage*>(image);
    if (!img || !mD3DDevice || img->mWidth <= 0 || img->mHeight <= 0)
        return false;
    bool made = false;
    if (!img->mTextureSet) {
        img->mTextureSet = new ImageTextureSet(this);
        ScopedLock lock(mDDInterface->mCritSect);
        mImageSet.insert(img);
        made = true;
    }
    ImageTextureSet* set = img->mTextureSet;
    if (made || set->mFormat == TEXFMT_NONE || set->mImageWidth != img->mWidth || set->mImageHeight != img->mHeight ||
        set->mChangeCount != img->mChangeCount || set->mTextureHints != img->mTextureHints)
        set->Refresh(*img, mD3DDevice, mDD);
    // Source pixels are discarded only right after the set is first made, and only when the image
    // asks for it.
    if (made && img->mDiscardPixels)
        img->DiscardSourcePixels();
    return set->mFormat != TEXFMT_NONE;
}

void D3DInterface::ReleaseImageTextures(MemoryImage* image)
{
    // Under the display lock: the loading thread releases while Cleanup may free the same set.
    ScopedLock lock(mDDInterface->mCritSect);
    delete image->mTextureSet;
    image->mTextureSet = nullptr;
    mImageSet.erase(image);
}

bool D3DInterface::CopyTexturesToImage(MemoryImage* image)
{
    const ImageTextureSet* set = image->mTextureSet;
    // Copies the textures back only when they still match the image's size and change count and
    // the image has a pixel buffer.
    if (!set || set->mChangeCount != image->mChangeCount || !image->mBits || set->mImageWidth != image->mWidth ||
        set->mImageHeight != image->mHeight)
        return false;
    return set->CopyToPixels(image->mBits);
}

void ReleaseTextureSetOf(MemoryImage& image)
{
    // Goes through the renderer that made the set, so the image leaves that renderer's list under
    // that renderer's display lock.
    if (image.mTextureSet)
        image.mTextureSet->mRenderer->ReleaseImageTextures(&image);
}

bool CopyTextureSetToImage(MemoryImage& image)
{
    // Returns false when the image has no texture set.
    return image.mTextureSet && image.mTextureSet->mRenderer->CopyTexturesToImage(&image);
}

} // namespace Pavo
