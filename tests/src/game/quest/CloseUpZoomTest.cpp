// The close-ups while they zoom in and out (their open animation), drawn as the widget tree draws
// them onto the destinations the game draws on: a memory image, the display's screen surface in
// software (32 and 16 bits) and through the 3-D device. The hall's chest: the hall waves its layers
// through its distortion; stilled, the wave must leave them where the plain draw puts them, and the
// zoomed frame must be the frame at rest, enlarged about the close-up's centre. Then every close-up
// the sample's scenes open, frame by frame: each is its rest frame enlarged by the pop-in curve.
#include "SceneTestSupport.h"
#include "tests/framework/graphics/D3DTestSupport.h"

#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/PopInAnimation.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/SceneDistortion.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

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

// A screen's pixels with the box of those whose colour differs from the corner's, which nothing
// reaches. Only the colour counts: a memory screen's alpha is left out of every comparison.
struct Shot
{
    std::vector<uint32_t> px;
    Rect box;
    uint32_t At(int x, int y) const { return px[size_t(y) * kScreenW + x] & 0xFFFFFF; }
};

// The box of a screen's pixels whose colour differs from the corner's, pixel by pixel: the
// reference BoxOf is checked against.
Rect PlainBoxOf(const uint32_t* px)
{
    const uint32_t corner = px[0] & 0xFFFFFF;
    int left = kScreenW, top = kScreenH, right = -1, bottom = -1;
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x)
            if ((px[size_t(y) * kScreenW + x] & 0xFFFFFF) != corner) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    return right >= 0 ? Rect(left, top, right - left + 1, bottom - top + 1) : Rect();
}

// The same box for the thousands of screens the tests below box, under the sanitizers, whose
// checked loops are slow: runs of pixels that are the corner's value throughout, alpha and all,
// are passed over a chunk at a time with memcmp, and only a chunk that is not is walked pixel by
// pixel. A row is walked in from both ends.
constexpr int kChunk = 32;
static_assert(kScreenW % kChunk == 0);

Rect BoxOf(const uint32_t* px)
{
    const uint32_t corner = px[0];
    const std::vector<uint32_t> clear(kChunk, corner);
    auto differs = [corner](uint32_t p) { return ((p ^ corner) & 0xFFFFFF) != 0; };
    auto cleanChunk = [&](const uint32_t* at) {
        return std::memcmp(at, clear.data(), sizeof(uint32_t) * kChunk) == 0;
    };
    int left = kScreenW, top = kScreenH, right = -1, bottom = -1;
    for (int y = 0; y < kScreenH; ++y) {
        const uint32_t* row = px + size_t(y) * kScreenW;
        int first = kScreenW;
        for (int c = 0; c < kScreenW && first == kScreenW; c += kChunk)
            if (!cleanChunk(row + c))
                for (int x = c; x < c + kChunk; ++x)
                    if (differs(row[x])) {
                        first = x;
                        break;
                    }
        if (first == kScreenW)
            continue;
        int last = -1;
        for (int c = kScreenW - kChunk; c >= first - first % kChunk && last < 0; c -= kChunk)
            if (!cleanChunk(row + c))
                for (int x = c + kChunk - 1; x >= c; --x)
                    if (differs(row[x])) {
                        last = x;
                        break;
                    }
        left = std::min(left, first), right = std::max(right, last);
        top = std::min(top, y), bottom = y;
    }
    return right >= 0 ? Rect(left, top, right - left + 1, bottom - top + 1) : Rect();
}

// A memory screen's pixels into `shot`, boxed. The shot's buffer is reused: a fresh one of a
// screen's size is mapped and faulted in page by page under the sanitizers.
void TakeShot(MemoryImage& screen, Shot& shot)
{
    shot.px.resize(size_t(kScreenW) * kScreenH);
    std::memcpy(shot.px.data(), screen.GetPixels(), sizeof(uint32_t) * shot.px.size());
    shot.box = BoxOf(shot.px.data());
}

// The screen filled with the clear colour, kept at its size: rows copied from a clear row rather
// than a new blank image each time.
void ClearScreen(MemoryImage& screen)
{
    if (screen.mWidth != kScreenW || screen.mHeight != kScreenH || !screen.GetPixels()) {
        Fill(screen, kScreenW, kScreenH, kZoomClear);
        return;
    }
    static const std::vector<uint32_t> clearRow(kScreenW, kZoomClear);
    uint32_t* px = screen.GetPixels();
    for (int y = 0; y < kScreenH; ++y)
        std::memcpy(px + size_t(y) * kScreenW, clearRow.data(), sizeof(uint32_t) * kScreenW);
    screen.MarkPixelsChanged();
}

// The share of the pixels of `region` farther apart than `tolerance` in some channel.
double ShareOver(const Shot& a, const Shot& b, const Rect& region, int tolerance)
{
    if (a.px.size() != b.px.size() || region.mWidth <= 0 || region.mHeight <= 0)
        return 1.0;
    int over = 0;
    for (int y = region.mY; y < region.mY + region.mHeight; ++y) {
        const uint32_t* pa = a.px.data() + size_t(y) * kScreenW + region.mX;
        const uint32_t* pb = b.px.data() + size_t(y) * kScreenW + region.mX;
        for (int x = 0; x < region.mWidth; ++x) {
            const uint32_t u = pa[x], v = pb[x];
            if (((u ^ v) & 0xFFFFFF) == 0)
                continue;
            const int dr = int((u >> 16) & 0xFF) - int((v >> 16) & 0xFF);
            const int dg = int((u >> 8) & 0xFF) - int((v >> 8) & 0xFF);
            const int db = int(u & 0xFF) - int(v & 0xFF);
            over += std::abs(dr) > tolerance || std::abs(dg) > tolerance || std::abs(db) > tolerance;
        }
    }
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

// A frame of a zooming close-up against its rest frame enlarged (DrawZoomedAndRest below): the
// same box, and nearly all pixels as near as resampling leaves them. The 40 levels the tests above
// allow for resampling go with the frame's alpha, as everything in a faint frame differs faintly,
// but never below the steps the roundings of a few stacked blends make; a 16-bit surface adds its
// own. Below a fifth of its size a pixel of the close-up mixes five or more of the rest frame's,
// which the stretch and the zoomed draws mix each their own way: only the box is compared then.
struct ZoomedFrame
{
    const Shot& drawn;
    const Shot& expected;
    float progress;
    int32_t alpha;
};

void ExpectRestFrameEnlarged(const ZoomedFrame& frame, const ZoomTarget& target)
{
    if (frame.expected.box.mWidth <= 0) {
        EXPECT_LE(frame.drawn.box.mWidth, 2) << BoxText(frame.drawn.box) << " where nothing shows";
        return;
    }
    EXPECT_TRUE(BoxesAgree(frame.drawn.box, frame.expected.box, 2))
        << BoxText(frame.drawn.box) << " for " << BoxText(frame.expected.box);
    if (PopInScale(frame.progress) < 0.2f)
        return;
    const int tolerance = std::max(8, 40 * frame.alpha / 255) + (target.bits == 16 ? 16 : 0);
    const double share = ShareOver(frame.drawn, frame.expected, frame.expected.box, tolerance);
    EXPECT_LE(share, 0.03) << "tolerance " << tolerance;
}

// A close-up the sample's scenes open: the scene that holds it and its field's name.
struct SampleCloseUp
{
    std::string scene;
    std::string field;
    bool operator==(const SampleCloseUp&) const = default;
};

void CollectPopups(const TiXmlElement* element, const std::string& scene, std::vector<SampleCloseUp>& found)
{
    for (; element; element = element->NextSiblingElement()) {
        const char* name =
            element->ValueStr() == "AddPopupField" ? element->Attribute("field_name") : nullptr;
        if (name) {
            // A full name ("scene:field") opens a field of another scene.
            const std::string full = name;
            const size_t colon = full.find(':');
            const SampleCloseUp closeUp = colon == std::string::npos
                                              ? SampleCloseUp{scene, full}
                                              : SampleCloseUp{full.substr(0, colon), full.substr(colon + 1)};
            if (std::find(found.begin(), found.end(), closeUp) == found.end())
                found.push_back(closeUp);
        }
        CollectPopups(element->FirstChildElement(), scene, found);
    }
}

// Every close-up the sample content opens, read from its scene files: one added later is here too.
std::vector<SampleCloseUp> SampleCloseUps()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(PAVO_GAME_DIR) / "data/scenes"))
        if (entry.path().extension() == ".xml")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<SampleCloseUp> found;
    for (const std::filesystem::path& file : files) {
        TiXmlDocument document;
        EXPECT_TRUE(document.LoadFile(file.string().c_str())) << file;
        CollectPopups(document.RootElement(), file.stem().string(), found);
    }
    return found;
}

class CloseUpZoomTest : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        for (const char* relative : {"data/scenes/hall.xml", "data/scenes/hall", "data/particles",
                                     "data/ambient", "data/gui/ramka", "data/gui/closeup_trash"})
            CopyFromGame(relative);
        GameControllerCommon::Instance()->LoadSharedLayouts();
        // Made once the application is there, whose images they are.
        mScreen = std::make_unique<MemoryImage>();
        mRest = std::make_unique<MemoryImage>();
    }
    // A file or folder of the program folder's sample content into the scratch folder.
    void CopyFromGame(const std::string& relative)
    {
        const std::filesystem::path to = std::filesystem::path(ScratchDir()) / relative;
        std::filesystem::remove_all(to);
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy(std::filesystem::path(PAVO_GAME_DIR) / relative, to,
                              std::filesystem::copy_options::recursive);
        mCopies.push_back(to);
    }
    void TearDown() override
    {
        mScreen.reset();
        mRest.reset();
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

    using DrawFn = std::function<void(Graphics&)>;
    // A draw onto the target and the shot that takes what it leaves.
    struct Pass
    {
        DrawFn draw;
        Shot* shot;
    };

    // What each pass's draw leaves on the target, cleared before each, into the pass's shot; one
    // display serves the passes of a call. The images' copies in a display's layout go first, as
    // the game lets them go when its display changes.
    void DrawOn(const ZoomTarget& target, std::initializer_list<Pass> passes)
    {
        mApp->ReleaseImageSurfaces();
        for (MemoryImage* image : mOwnImages)
            image->DeleteNativeBuffers();
        if (target.bits == 0) {
            for (const Pass& pass : passes) {
                ClearScreen(*mScreen);
                Graphics g(mScreen.get());
                pass.draw(g);
                SetImageHost(mApp.get());
                TakeShot(*mScreen, *pass.shot);
            }
            return;
        }
        {
            D3DTest::Display3D display(target.bits, target.is3D);
            EXPECT_EQ(display.result, DDInterface::RESULT_OK) << target.name;
            EXPECT_EQ(display.dd->mScreenImage->DrawsIn3D(), target.is3D) << target.name;
            DDImage* screen = display.dd->mScreenImage;
            for (const Pass& pass : passes) {
                screen->FillRectangle(Rect(0, 0, kScreenW, kScreenH), Color(0x30, 0x38, 0x48), 0);
                Graphics g(screen);
                pass.draw(g);
                pass.shot->px = display.Pixels();
            }
        }
        SetImageHost(mApp.get());
        for (const Pass& pass : passes) {
            Shot& shot = *pass.shot;
            shot.box = shot.px.size() == size_t(kScreenW) * kScreenH ? BoxOf(shot.px.data()) : Rect();
        }
    }
    Shot DrawOn(const ZoomTarget& target, const DrawFn& draw)
    {
        Shot shot;
        DrawOn(target, {{draw, &shot}});
        return shot;
    }

    // The close-up's rest frame in the colour it has now, drawn once for every destination of a
    // frame: the colour carries the fade of every layer alike, so the frame as drawn and the rest
    // frame differ only where the zoom puts things. At rest the pop-in colour is white and the
    // scene's colour takes the fade over.
    struct RestFrame
    {
        float progress;
        int32_t alpha;
        // What the close-up painted at rest, and where the pop-in curve puts it now.
        Rect painted;
        Rect dest;
    };
    RestFrame DrawRestFrame(QstScene* scene, QstField* field)
    {
        RestFrame rest{field->mOpenProgress, 0, Rect(), Rect()};
        const Color sceneColor = scene->mColor;
        const Color now = Color::Modulate(sceneColor, PopInColor(rest.progress));
        rest.alpha = now.mAlpha;
        ClearScreen(*mRest);
        field->mOpenProgress = 1.0f;
        scene->mColor = now;
        {
            Graphics g(mRest.get());
            DrawCloseUp(g, field, true, true);
        }
        field->mOpenProgress = rest.progress;
        scene->mColor = sceneColor;
        // Only what the close-up painted is enlarged, so the screen round it stays as it was.
        rest.painted = BoxOf(mRest->GetPixels());
        const float s = PopInScale(rest.progress);
        const float originX = static_cast<float>(field->mX) + field->mWidth * 0.5f;
        const float originY = static_cast<float>(field->mY) + field->mHeight * 0.5f;
        auto scaled = [s](int32_t v, float origin) {
            return static_cast<int32_t>(std::floor(origin + (static_cast<float>(v) - origin) * s));
        };
        const Rect& painted = rest.painted;
        const int32_t left = scaled(painted.mX, originX), top = scaled(painted.mY, originY);
        rest.dest = Rect(left, top, scaled(painted.mX + painted.mWidth, originX) - left,
                         scaled(painted.mY + painted.mHeight, originY) - top);
        return rest;
    }

    // The close-up as it is drawn now on `target`, and its rest frame enlarged about its centre by
    // the pop-in curve on the same target. Both shots are the fixture's, kept for the next frame,
    // which draws over them.
    ZoomedFrame DrawZoomedAndRest(QstField* field, const RestFrame& rest, const ZoomTarget& target)
    {
        mOwnImages.push_back(mRest.get());
        DrawOn(target, {{[&](Graphics& g) { DrawCloseUp(g, field, true, true); }, &mDrawn},
                        {[&](Graphics& g) {
                             if (rest.painted.mWidth > 0 && rest.dest.mWidth > 0 && rest.dest.mHeight > 0)
                                 g.DrawImagePartStretched(mRest.get(), rest.dest, rest.painted);
                         },
                         &mExpected}});
        mOwnImages.pop_back();
        return ZoomedFrame{mDrawn, mExpected, rest.progress, rest.alpha};
    }

    std::vector<std::filesystem::path> mCopies;
    // Images of the test's own, which the application does not know.
    std::vector<MemoryImage*> mOwnImages;
    // The memory destination, the rest frame and the last frame's shots, kept at their sizes from
    // one frame to the next.
    std::unique_ptr<MemoryImage> mScreen;
    std::unique_ptr<MemoryImage> mRest;
    Shot mDrawn;
    Shot mExpected;
};

} // namespace

// The box the tests below take of every screen, against the plain scan: a colour that differs
// anywhere, at a chunk's edge or a row's end, widens it; a difference in alpha alone does not.
TEST_F(CloseUpZoomTest, TheScreensBoxIsThePlainScansBox)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> colour; // pixels of another colour
        std::vector<std::pair<int, int>> alpha;  // pixels of another alpha only
    };
    const Case cases[] = {
        {"clear", {}, {}},
        {"alpha only", {}, {{5, 5}, {500, 300}, {1023, 767}}},
        {"one pixel", {{400, 300}}, {}},
        {"last of a chunk", {{31, 10}}, {}},
        {"first of a chunk", {{32, 10}}, {}},
        {"row ends", {{1023, 0}, {1, 767}}, {}},
        {"corner's row and column", {{1, 0}, {0, 1}}, {}},
        {"beside an alpha", {{64, 40}, {700, 41}}, {{63, 40}, {701, 41}, {900, 42}}},
        {"one row, far apart", {{33, 200}, {990, 200}}, {{10, 200}}},
        {"same chunk", {{130, 500}, {140, 500}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> px(size_t(kScreenW) * kScreenH, kZoomClear);
        for (const auto& [x, y] : c.colour)
            px[size_t(y) * kScreenW + x] = 0xFF304050u;
        for (const auto& [x, y] : c.alpha)
            px[size_t(y) * kScreenW + x] = kZoomClear & 0x00FFFFFFu;
        EXPECT_EQ(BoxText(BoxOf(px.data())), BoxText(PlainBoxOf(px.data())));
    }
}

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
    for (float progress : {0.4f, 0.8f, 0.95f}) {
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
            Shot plain, waved;
            DrawOn(target, {{layers(false), &plain}, {layers(true), &waved}});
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

    // Growing (s 0.85), at the overshoot (s 1.2) and settling (s 1.03).
    for (float progress : {0.4f, 0.8f, 0.95f}) {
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
            EXPECT_NE(zoomed.At(left, midY), zoomed.At(0, 0)) << "left edge";
            EXPECT_NE(zoomed.At(right, midY), zoomed.At(0, 0)) << "right edge";
            EXPECT_NE(zoomed.At(midX, reference.box.mY + 4), zoomed.At(0, 0)) << "top edge";
        }
    }
}

// Every close-up of the sample, opening and closing, frame by frame: what is drawn is the rest
// frame in the colour of the frame, enlarged about the close-up's centre by the pop-in curve:
// layers, a game's own pictures, frame and buttons alike. On a memory screen every frame, on the
// display's destinations one frame each way.
TEST_F(CloseUpZoomTest, EverySampleCloseUpGrowsAndShrinksAsItsRestFrame)
{
    const std::vector<SampleCloseUp> closeUps = SampleCloseUps();
    for (const char* known : {"chest", "spy_glass", "musicbox"})
        EXPECT_TRUE(std::any_of(closeUps.begin(), closeUps.end(),
                                [&](const SampleCloseUp& c) { return c.field == known; }))
            << known << " is not among the sample's close-ups";
    std::set<std::string> copied;
    for (const SampleCloseUp& closeUp : closeUps) {
        SCOPED_TRACE(closeUp.scene + ":" + closeUp.field);
        if (copied.insert(closeUp.scene).second) {
            CopyFromGame("data/scenes/" + closeUp.scene + ".xml");
            CopyFromGame("data/scenes/" + closeUp.scene);
        }
        QstScene* scene = MakeScene(closeUp.scene);
        ASSERT_NE(scene, nullptr);
        scene->SetBounds(0, 0, kScreenW, kScreenH);
        scene->Prepare();
        // The wave moves by screen pixels, not with the zoom: stilled, as in the tests above.
        if (scene->mDistortion)
            scene->mDistortion->mAmplitude = 0;
        QstField* field = scene->OpenField(closeUp.field, true);
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(field->mOpenProgress, 0.0f);
        // The pointer off the close-up's centre, where the spy glass's lens shows what the zoom does.
        mApp->mWidgetManager->mMouseX = field->mX + field->mWidth / 2 + 70;
        mApp->mWidgetManager->mMouseY = field->mY + field->mHeight / 2 + 40;

        int frames = 0;
        bool displaysChecked = false;
        auto check = [&](const char* phase, bool onDisplays) {
            const RestFrame rest = DrawRestFrame(scene, field);
            for (const ZoomTarget& target : kZoomTargets) {
                if (target.bits != 0 && !onDisplays)
                    continue;
                const ZoomedFrame frame = DrawZoomedAndRest(field, rest, target);
                SCOPED_TRACE(std::string(phase) + " at progress " + std::to_string(frame.progress) + " on " +
                             target.name);
                ExpectRestFrameEnlarged(frame, target);
            }
            ++frames;
        };
        check("opening", false);
        for (int i = 0; i < 200 && field->mOpenProgress != 1.0f; ++i) {
            scene->Update(0.01f);
            const bool onDisplays = !displaysChecked && field->mOpenProgress >= 0.4f;
            displaysChecked = displaysChecked || onDisplays;
            check("opening", onDisplays);
        }
        ASSERT_EQ(field->mOpenProgress, 1.0f);
        field->Close();
        displaysChecked = false;
        for (int i = 0; i < 200 && field->mOpenProgress != 0.0f; ++i) {
            scene->Update(0.01f);
            if (field->mOpenProgress == 0.0f)
                break;
            // Past the overshoot, on its way down.
            const bool onDisplays = !displaysChecked && field->mOpenProgress <= 0.7f;
            displaysChecked = displaysChecked || onDisplays;
            check("closing", onDisplays);
        }
        EXPECT_EQ(field->mOpenProgress, 0.0f);
        // Every update of both ways was drawn (0.03 a step).
        EXPECT_GE(frames, 60);
    }
}
