// The hall's chest close-up while it zooms in and out (its open animation), drawn as the widget tree
// draws it onto the destinations the game draws on: a memory image, the display's screen surface in
// software (32 and 16 bits) and through the 3-D device. The hall waves its layers through its
// distortion; stilled, the wave must leave them where the plain draw puts them, and the zoomed
// frame must be the frame at rest, enlarged about the close-up's centre.
#include "SceneTestSupport.h"
#include "tests/framework/graphics/D3DTestSupport.h"

#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/PopInAnimation.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/SceneDistortion.h"

#include "framework/graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

using namespace Pavo;
using namespace QuestTest;

namespace {

constexpr int kScreenW = 1024, kScreenH = 768;
constexpr uint32_t kZoomClear = 0xFF303848u;

struct ZoomTarget
{
    const char* name;
    int bits; // 0: a memory image
    bool is3D;
};
const ZoomTarget kZoomTargets[] = {
    {"memory", 0, false}, {"surface 32", 32, false}, {"surface 16", 16, false}, {"3-D 32", 32, true}};

// Pixels as 0xRRGGBB with the box of those that differ from the corner, which nothing reaches.
struct Shot
{
    std::vector<uint32_t> px;
    Rect box;
    uint32_t At(int x, int y) const { return px[size_t(y) * kScreenW + x]; }
};

Shot Boxed(std::vector<uint32_t> px)
{
    Shot s{std::move(px), Rect()};
    if (s.px.size() != size_t(kScreenW) * kScreenH)
        return s;
    int left = kScreenW, top = kScreenH, right = -1, bottom = -1;
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x)
            if (s.At(x, y) != s.px[0]) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right >= 0)
        s.box = Rect(left, top, right - left + 1, bottom - top + 1);
    return s;
}

int ZoomChannelDistance(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

// The share of the pixels of `region` farther apart than `tolerance` in some channel.
double ShareOver(const Shot& a, const Shot& b, const Rect& region, int tolerance)
{
    if (a.px.size() != b.px.size() || region.mWidth <= 0 || region.mHeight <= 0)
        return 1.0;
    int over = 0;
    for (int y = region.mY; y < region.mY + region.mHeight; ++y)
        for (int x = region.mX; x < region.mX + region.mWidth; ++x)
            over += ZoomChannelDistance(a.At(x, y), b.At(x, y)) > tolerance;
    return double(over) / (double(region.mWidth) * region.mHeight);
}

std::string BoxText(const Rect& r)
{
    return "(" + std::to_string(r.mX) + ", " + std::to_string(r.mY) + ", " + std::to_string(r.mWidth) +
           " x " + std::to_string(r.mHeight) + ")";
}

bool BoxesAgree(const Rect& a, const Rect& b, int slack)
{
    return std::abs(a.mX - b.mX) <= slack && std::abs(a.mY - b.mY) <= slack &&
           std::abs(a.mX + a.mWidth - b.mX - b.mWidth) <= slack &&
           std::abs(a.mY + a.mHeight - b.mY - b.mHeight) <= slack;
}

class CloseUpZoomTest : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        for (const char* relative : {"data/scenes/hall.xml", "data/scenes/hall", "data/particles",
                                     "data/ambient", "data/gui/ramka"}) {
            const std::filesystem::path to = std::filesystem::path(ScratchDir()) / relative;
            std::filesystem::remove_all(to);
            std::filesystem::create_directories(to.parent_path());
            std::filesystem::copy(std::filesystem::path(PAVO_GAME_DIR) / relative, to,
                                  std::filesystem::copy_options::recursive);
            mCopies.push_back(to);
        }
        GameControllerCommon::Instance()->LoadSharedLayouts();
    }
    void TearDown() override
    {
        GameControllerCommon::Instance()->FreeSharedLayouts();
        for (const std::filesystem::path& copy : mCopies)
            std::filesystem::remove_all(copy);
        SceneFixture::TearDown();
    }

    // The close-up as the scene's widget tree draws it: translated to its corner, clipped to it, its
    // layers and then its frame and buttons, each between a saved and restored state.
    static void DrawCloseUp(Graphics& g, QstField* field, bool layers, bool frame)
    {
        g.mTransX = static_cast<float>(field->mParent->mX + field->mX);
        g.mTransY = static_cast<float>(field->mParent->mY + field->mY);
        if (field->mClipsChildren)
            g.mClipRect = Rect::Intersect(g.mClipRect, Rect(static_cast<int32_t>(g.mTransX),
                                                            static_cast<int32_t>(g.mTransY), field->mWidth,
                                                            field->mHeight));
        if (layers) {
            g.SaveState();
            field->Draw(g);
            g.RestoreState();
        }
        if (frame) {
            g.SaveState();
            field->DrawAfterChildren(g);
            g.RestoreState();
        }
    }

    // What `draw` leaves on the target, which starts cleared. The images' copies in a display's
    // layout go first, as the game lets them go when its display changes.
    Shot DrawOn(const ZoomTarget& target, const std::function<void(Graphics&)>& draw)
    {
        mApp->ReleaseImageSurfaces();
        for (MemoryImage* image : mOwnImages)
            image->DeleteNativeBuffers();
        std::vector<uint32_t> px;
        if (target.bits == 0) {
            MemoryImage screen;
            Fill(screen, kScreenW, kScreenH, kZoomClear);
            Graphics g(&screen);
            draw(g);
            px = Pixels(screen);
            for (uint32_t& p : px)
                p &= 0xFFFFFF;
        } else {
            D3DTest::Display3D display(target.bits, target.is3D);
            EXPECT_EQ(display.result, DDInterface::RESULT_OK) << target.name;
            EXPECT_EQ(display.dd->mScreenImage->DrawsIn3D(), target.is3D) << target.name;
            DDImage* screen = display.dd->mScreenImage;
            screen->FillRectangle(Rect(0, 0, kScreenW, kScreenH), Color(0x30, 0x38, 0x48), 0);
            Graphics g(screen);
            draw(g);
            px = display.Pixels();
        }
        SetImageHost(mApp.get());
        return Boxed(std::move(px));
    }

    std::vector<std::filesystem::path> mCopies;
    // Images of the test's own, which the application does not know.
    std::vector<MemoryImage*> mOwnImages;
};

} // namespace

// The layers: through the stilled wave as without it, on every destination, and each destination
// as the memory image; their box is the box at rest, zoomed about the close-up's centre.
TEST_F(CloseUpZoomTest, DistortedLayersZoomAboutTheCloseUpsCentreOnEveryDestination)
{
    QstScene* hall = MakeScene("hall");
    ASSERT_NE(hall, nullptr);
    hall->SetBounds(0, 0, kScreenW, kScreenH);
    hall->Prepare();
    ASSERT_NE(hall->mDistortion, nullptr);
    QstField* chest = hall->OpenField("chest", true);
    ASSERT_NE(chest, nullptr);
    for (int i = 0; i < 200 && chest->mOpenProgress != 1.0f; ++i)
        hall->Update(0.01f);
    ASSERT_EQ(chest->mOpenProgress, 1.0f);
    SceneDistortion* wave = hall->mDistortion;
    wave->mAmplitude = 0;

    auto layers = [&](bool distorted) {
        return [&, distorted](Graphics& g) {
            hall->mDistortion = distorted ? wave : nullptr;
            DrawCloseUp(g, chest, true, false);
            hall->mDistortion = wave;
        };
    };
    const Shot rest = DrawOn(kZoomTargets[0], layers(false));
    ASSERT_GT(rest.box.mWidth, 200);
    const float originX = static_cast<float>(chest->mX) + chest->mWidth * 0.5f;
    const float originY = static_cast<float>(chest->mY) + chest->mHeight * 0.5f;

    // Growing (s 0.85), at the overshoot (s 1.2) and settling (s 1.03).
    for (float progress : {0.5f, 0.8f, 0.95f}) {
        chest->mOpenProgress = progress;
        const float s = PopInScale(progress);
        SCOPED_TRACE("progress " + std::to_string(progress));
        const Shot plainInMemory = DrawOn(kZoomTargets[0], layers(false));
        const Rect zoomed(static_cast<int32_t>(originX + (rest.box.mX - originX) * s),
                          static_cast<int32_t>(originY + (rest.box.mY - originY) * s),
                          static_cast<int32_t>(rest.box.mWidth * s),
                          static_cast<int32_t>(rest.box.mHeight * s));
        EXPECT_TRUE(BoxesAgree(plainInMemory.box, zoomed, 2))
            << BoxText(plainInMemory.box) << " for " << BoxText(zoomed);
        const Shot reference = DrawOn(kZoomTargets[0], layers(true));
        for (const ZoomTarget& target : kZoomTargets) {
            SCOPED_TRACE(target.name);
            const Shot plain = DrawOn(target, layers(false));
            const Shot waved = DrawOn(target, layers(true));
            // The grid's corners are whole pixels, the plain draw's are not (and in 3-D half a pixel
            // further on): a pixel or two.
            EXPECT_TRUE(BoxesAgree(waved.box, plain.box, 2))
                << BoxText(waved.box) << " for " << BoxText(plain.box);
            // Filtering a fraction of a texel apart shows at the painted edges only.
            EXPECT_LE(ShareOver(waved, plain, plain.box, 40), 0.05);
            if (target.bits == 0)
                continue;
            // Against the memory image, as the 3-D and software paths are compared: a 16-bit surface
            // may be two 5-bit steps further off.
            EXPECT_LE(ShareOver(waved, reference, reference.box, 12 + (target.bits == 16 ? 16 : 0)), 0.03);
        }
    }
}

// The frame and the Close button: the nine-piece frame drawn zoomed is the frame at rest, enlarged
// about the close-up's centre, edges and all, on every destination.
TEST_F(CloseUpZoomTest, TheZoomedFrameIsTheFrameAtRestEnlarged)
{
    QstScene* hall = MakeScene("hall");
    ASSERT_NE(hall, nullptr);
    hall->SetBounds(0, 0, kScreenW, kScreenH);
    hall->Prepare();
    QstField* chest = hall->OpenField("chest", true);
    ASSERT_NE(chest, nullptr);
    for (int i = 0; i < 200 && chest->mOpenProgress != 1.0f; ++i)
        hall->Update(0.01f);
    ASSERT_TRUE(chest->mFrameDrawn && chest->mFrameImage);
    // The frame at rest on a clear image, then enlarged onto the screen in the zoom's colour.
    MemoryImage atRest;
    Fill(atRest, kScreenW, kScreenH, 0);
    mOwnImages.push_back(&atRest);
    {
        Graphics g(&atRest);
        DrawCloseUp(g, chest, false, true);
    }
    const float originX = static_cast<float>(chest->mX) + chest->mWidth * 0.5f;
    const float originY = static_cast<float>(chest->mY) + chest->mHeight * 0.5f;

    for (float progress : {0.5f, 0.8f, 0.95f}) {
        SCOPED_TRACE("progress " + std::to_string(progress));
        chest->mOpenProgress = progress;
        const float s = PopInScale(progress);
        const Rect dest(static_cast<int32_t>(originX - originX * s),
                        static_cast<int32_t>(originY - originY * s), static_cast<int32_t>(kScreenW * s),
                        static_cast<int32_t>(kScreenH * s));
        for (const ZoomTarget& target : kZoomTargets) {
            SCOPED_TRACE(target.name);
            const Shot reference = DrawOn(target, [&](Graphics& g) {
                g.mColorizeImages = true;
                g.mColor = PopInColor(progress);
                g.DrawImageStretched(&atRest, dest.mX, dest.mY, dest.mWidth, dest.mHeight);
            });
            ASSERT_GT(reference.box.mWidth, 200);
            const Shot zoomed = DrawOn(target, [&](Graphics& g) { DrawCloseUp(g, chest, false, true); });
            EXPECT_TRUE(BoxesAgree(zoomed.box, reference.box, 2))
                << BoxText(zoomed.box) << " for " << BoxText(reference.box);
            // Each piece is stretched on its own, the reference as one: their seams differ a little.
            EXPECT_LE(ShareOver(zoomed, reference, reference.box, 40), 0.03);
            // Half-way along three sides the frame's edge is there, not the screen behind it.
            const int midX = static_cast<int>(originX), midY = static_cast<int>(originY);
            const int left = reference.box.mX + 4, right = reference.box.mX + reference.box.mWidth - 5;
            EXPECT_NE(zoomed.At(left, midY), zoomed.px[0]) << "left edge";
            EXPECT_NE(zoomed.At(right, midY), zoomed.px[0]) << "right edge";
            EXPECT_NE(zoomed.At(midX, reference.box.mY + 4), zoomed.px[0]) << "top edge";
        }
    }
}
