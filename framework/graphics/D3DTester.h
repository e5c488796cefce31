// The 3-D capability test: identifies the video device, checks video memory, the lists of known
// cards and the driver's age, the texture formats, and renders five small scenes whose read-back
// must show working alpha blending, additive blending, modulated alpha and clipping. The outcome
// (a failure reason and a warning) is cached in the registry per device and memory limits.
#pragma once

#include "platform/ddraw/D3D.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinRegistry.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Pavo {

class DisplayOwner;

class D3DTestImage
{
public:
    uint32_t* mBits = nullptr;
    int32_t mWidth = 0;
    int32_t mHeight = 0;

    D3DTestImage() { Resize(64, 64); }
    virtual ~D3DTestImage() { delete[] mBits; }
    D3DTestImage(const D3DTestImage&) = delete;
    D3DTestImage& operator=(const D3DTestImage&) = delete;

    // Contents undefined after a resize.
    void Resize(int32_t width, int32_t height);
    // `rows` runs of `width` pixels from pixel index `start`, each one image row below the last.
    void FillRect(int32_t start, int32_t width, int32_t rows, uint32_t color);
    // Odd columns white, even columns black.
    void FillColumnStripes();
};

class D3DTester
{
public:
    class TestException : public std::exception
    {
    public:
        explicit TestException(std::string message) : mMessage(std::move(message)) {}
        const char* what() const noexcept override { return mMessage.c_str(); }
        std::string mMessage;
    };

    DisplayOwner* mOwner = nullptr; // registry key path and demo replay
    IDirectDraw7* mDD = nullptr;
    IDirectDrawSurface7* mPrimarySurface = nullptr; // the 100 x 100 test surface
    IDirectDrawSurface7* mTextureSurface = nullptr;
    IDirectDrawSurface7* mTextureSurface2 = nullptr;
    IDirect3D7* mD3D = nullptr;
    IDirect3DDevice7* mD3DDevice = nullptr;
    HKEY mRegKey = nullptr;
    std::string mRegKeyPath; // under HKEY_CURRENT_USER, for the log
    GUID mDisplayGUID{};
    std::string mDisplayDriver;
    std::string mDisplayDescription;
    D3DTestImage mTestImage;
    std::string mFailureReason;
    std::string mWarning;
    uint32_t mMinVidMemory = 0;
    uint32_t mRecommendedVidMemory = 0;
    bool mUseRegistry = true;
    bool mCacheWrite = false;
    bool mFreshResult = false;
    int32_t mDriverYear = 0;

    explicit D3DTester(DisplayOwner* owner = nullptr);
    virtual ~D3DTester();
    D3DTester(const D3DTester&) = delete;
    D3DTester& operator=(const D3DTester&) = delete;

    void Run(IDirectDraw7* dd, HWND window);
    // Run without the demo stream.
    void RunTest(IDirectDraw7* dd, HWND window);
    bool MainTest(IDirectDraw7* dd, HWND window);
    bool RunRenderTests();
    bool ReadCache();
    void WriteCache();
    bool IsSupportedCard(const std::string& description);
    void Cleanup();

    bool HasFailure() const { return !mFailureReason.empty(); }
    bool Supports3D() const { return mFailureReason.empty(); }
    bool HasWarning() const { return !mWarning.empty(); }
    bool Recommends3D() const { return mFailureReason.empty() && mWarning.empty(); }

    // Throws TestException "DXError - <operation>: <name>" for a failure.
    static void CheckTestResult(HRESULT hr, const char* operation);

private:
    bool ProbeDirect3D8();
    void ReadDriverYear();
    void DrawTestImage(const D3DTestImage& image, int32_t x, int32_t y, uint32_t vertexColor);
    void UploadTestTile(const D3DTestImage& image, int32_t tileX, int32_t tileY);
    void ReadTestSurface();
    // Runs one blend test: states, the draw, read-back and the comparison of the top-left 10 x 10.
    template <class Draw>
    bool BlendTest(const Draw& draw, uint32_t expected, const char* failure, const char* warning);
};

// Whether the A8R8G8B8 texture format is used by the test's uploads (else A4R4G4B4).
extern bool gD3DTestUseA8R8G8B8;

} // namespace Pavo
