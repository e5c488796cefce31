// The Direct3D 7 renderer: draws into the display's draw surface through a HAL device when the
// display is in 3-D. Every image becomes textured quads from its texture set; fills, lines and
// polygons are untextured primitives. A scene begins with the first draw of a frame and ends at
// the present. A failed call leaves the last 3-D error text, which turns 3-D off at the next
// present, and writes it to the registry as "Test3D\RuntimeError".
#pragma once

#include "framework/graphics/Color.h"
#include "framework/graphics/Matrix3x3.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TexturedVertex.h"
#include "platform/ddraw/D3D.h"

#include <cstdint>
#include <set>
#include <string>

namespace Pavo {

class DDInterface;
class DisplayOwner;
class Image;
class MemoryImage;

// One transformed, lit vertex in the device's format 0x1C4.
struct D3DVertex
{
    float x = 0, y = 0, z = 0, rhw = 1.0f;
    uint32_t diffuse = 0;
    uint32_t specular = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(D3DVertex) == 32, "the device reads 32-byte vertices");

// A growable vertex array with room for 100 vertices inline.
class D3DVertexList
{
public:
    static constexpr int32_t INLINE_CAPACITY = 100;

    D3DVertexList() = default;
    D3DVertexList(const D3DVertexList& other);
    D3DVertexList& operator=(const D3DVertexList& other);
    ~D3DVertexList();

    // Doubles the capacity when full.
    void Append(const D3DVertex& v);
    // Grows to exactly n (never shrinks).
    void Reserve(int32_t n);
    void Clear() { mCount = 0; }
    int32_t Count() const { return mCount; }
    int32_t Capacity() const { return mCapacity; }
    D3DVertex* Data() { return mData; }
    const D3DVertex* Data() const { return mData; }
    D3DVertex& operator[](int32_t i) { return mData[i]; }
    const D3DVertex& operator[](int32_t i) const { return mData[i]; }

private:
    D3DVertex mInline[INLINE_CAPACITY];
    D3DVertex* mData = mInline;
    int32_t mCount = 0;
    int32_t mCapacity = INLINE_CAPACITY;
};

// 0xAARRGGBB of a colour.
uint32_t PackD3DColor(const Color& c);

// Process-wide renderer state, reset by each set-up.
struct D3DRendererState
{
    int32_t mMinTextureWidth = 64;
    int32_t mMinTextureHeight = 64;
    int32_t mMaxTextureWidth = 64;
    int32_t mMaxTextureHeight = 64;
    int32_t mMaxTextureAspectRatio = 1;
    // Bits 1 A8R8G8B8, 2 A4R4G4B4, 4 R5G6B5, 8 palettised (ImageTextureSet formats).
    uint32_t mTextureFormats = 0;
    // The filter last set (linear or point), so an unchanged one is not set again.
    bool mLinearFilter = false;
    // Setting the render target failed; cleared when a scene begins.
    bool mTargetLost = false;
    // The last failed call's "<operation>: <error name>"; empty when none.
    std::string mLastError;
    // Where "Test3D\RuntimeError" is written (the display's owner).
    DisplayOwner* mOwner = nullptr;
};
D3DRendererState& D3DState();

// False for a success. A failure becomes the last 3-D error text, is written as
// "Test3D\RuntimeError", and gives true.
bool CheckD3DResult(const char* operation, HRESULT hr);

// Clipping of a vertex loop against axis-aligned half-planes (Sutherland-Hodgman). A step leaves
// lists of fewer than two vertices empty.
enum class D3DClipAxis
{
    X,
    Y,
    U,
    V
};
// a + t (b - a) for x, y, u, v; differing diffuse colours are interpolated per channel (truncated).
D3DVertex InterpolateVertex(const D3DVertex& a, const D3DVertex& b, float t);
// Keeps the part with component >= limit (keepAbove) or <= limit.
void ClipPolygonToPlane(D3DVertexList& list, D3DClipAxis axis, float limit, bool keepAbove);
// To x in [left, right], y in [top, bottom]: x >= left, y >= top, x <= right, y <= bottom.
void ClipPolygonToRect(D3DVertexList& list, const Rect& rect);
// To u and v in [0, 1].
void ClipPolygonToUnitSquare(D3DVertexList& list);

class D3DInterface
{
public:
    DDInterface* mDDInterface = nullptr;
    HWND mHWnd = nullptr;
    int32_t mWidth = 640;
    int32_t mHeight = 480;
    IDirectDraw7* mDD = nullptr;
    IDirectDrawSurface7* mDrawSurface = nullptr;
    IDirectDrawSurface7* mZBuffer = nullptr; // released at clean-up, never made
    IDirect3D7* mD3D = nullptr;
    IDirect3DDevice7* mD3DDevice = nullptr;
    D3DVIEWPORT7 mViewport{};
    bool mSceneBegun = false;
    bool mIsWindowed = true;
    // Images owning a texture set made here; changed under the display lock.
    std::set<MemoryImage*> mImageSet;

    explicit D3DInterface(DDInterface* display);
    virtual ~D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    bool Init();
    void Cleanup();
    bool PrepareFrame();
    void EndScene();
    void SetBlendForDrawMode(int32_t drawMode);
    void SetTextureFilter(bool linear);

    void FillRectangle(const Rect& rect, const Color& color, int32_t drawMode);
    void DrawLineSegment(const Color& color, int32_t drawMode, double x1, double y1, double x2, double y2);
    void FillPolygon(const Point* points, int32_t count, const Rect* clip, const Color& color, int32_t drawMode,
                     int32_t dx, int32_t dy);
    // Triangles reaching outside a given clip rectangle are cut to it.
    void DrawTexturedTriangles(const TexturedVertex* vertices, int32_t triangleCount, const Color& color,
                               int32_t drawMode, Image* image, float dx, float dy, bool linear,
                               const Rect* clip = nullptr);
    void DrawImagePartWithMatrix(const Color& color, const Rect& src, Image* image, const Rect* clip,
                                 int32_t drawMode, const Matrix3x3& matrix, bool linear, float dx, float dy,
                                 bool centred);
    void DrawImagePartStretched(Image* image, const Rect& dest, const Rect& src, const Rect* clip,
                                const Color& color, int32_t drawMode, bool fast, bool mirrored);
    void DrawImagePartSubpixel(Image* image, float x, float y, const Rect& src, const Rect* clip,
                               const Color& color, int32_t drawMode);
    void DrawImagePartMirrored(Image* image, int32_t x, int32_t y, const Rect& src, const Color& color,
                               int32_t drawMode);
    // ImageTextureSet::DrawAt with the image's set (made or refreshed first).
    void DrawImageAt(Image* image, float x, float y, const Rect& src, const Color& color, int32_t drawMode,
                     bool linear);

    // Makes or refreshes the image's texture set; true when it has a format.
    bool GetImageTextureSet(Image* image);
    void ReleaseImageTextures(MemoryImage* image);
    // Copies the texture pieces back into the image's pixel buffer (which must exist).
    bool CopyTexturesToImage(MemoryImage* image);

private:
    void DrawVertices(D3DPRIMITIVETYPE type, const D3DVertex* vertices, int32_t count, const char* operation);
};

// The texture-set operations an image reaches without knowing the renderer: through the set's own
// renderer, or nothing when the image has no set.
void ReleaseTextureSetOf(MemoryImage& image);
bool CopyTextureSetToImage(MemoryImage& image);

} // namespace Pavo
