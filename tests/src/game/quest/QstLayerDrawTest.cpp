// Layers drawn into a memory image and into 16- and 32-bit surface images, pixel for pixel
// against the drawing call each kind is made of, with the numbers worked out here: sub-pixel,
// transformed and distorted images, the sea's sway, anim frames, text and a chain with a short
// link. The distortion grid is checked against 50 triangles built here from Displace.
#include "QuestTestSupport.h"
#include "tests/framework/images/DDImageTestUtil.h"

#include "src/game/quest/Layer/ChainLayer.h"
#include "src/game/quest/Layer/DrawDistorted.h"
#include "src/game/quest/Layer/QstAnimLayer.h"
#include "src/game/quest/Layer/QstChainLayerData.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/Layer/QstSeaLayer.h"
#include "src/game/quest/Layer/QstTextLayer.h"
#include "src/game/quest/Layer/QstTextLayerData.h"
#include "src/game/quest/SceneDistortion.h"

#include "framework/graphics/BMFont.h"
#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/raster/Rasterizer.h"
#include "framework/widgets/LayoutLayer.h"

#include <cmath>
#include <algorithm>
#include <functional>
#include <numbers>
#include <random>

using namespace Pavo;
using namespace QuestTest;

namespace {

using DrawFn = std::function<void(Graphics&)>;

constexpr uint32_t kClear = 0xFF303848u;
const char* const kTargets[] = {"memory", "565", "32"};

std::string Differences(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int width)
{
    if (got.size() != want.size())
        return "sizes differ";
    std::string text;
    int count = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i] && ++count <= 8)
            text += "(" + std::to_string(i % width) + "," + std::to_string(i / width) + ") ";
    return std::to_string(count) + " pixels differ " + text;
}

// The box of the pixels that are not kClear.
Rect DrawnBox(const std::vector<uint32_t>& px, int width, int height)
{
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (px[size_t(y) * width + x] != kClear) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    return Rect(left, top, right - left + 1, bottom - top + 1);
}

// `rest` zoomed by `scale` about the device point (ox, oy), as a box of whole pixels.
Rect ZoomedBox(const Rect& rest, float ox, float oy, float scale)
{
    return Rect(int(ox + (rest.mX - ox) * scale), int(oy + (rest.mY - oy) * scale), int(rest.mWidth * scale),
                int(rest.mHeight * scale));
}

// Within `slack` pixels on every side.
::testing::AssertionResult BoxesNear(const Rect& got, const Rect& want, int slack)
{
    if (std::abs(got.mX - want.mX) <= slack && std::abs(got.mY - want.mY) <= slack &&
        std::abs(got.mX + got.mWidth - want.mX - want.mWidth) <= slack &&
        std::abs(got.mY + got.mHeight - want.mY - want.mHeight) <= slack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << got.mX << ", " << got.mY << ", " << got.mWidth << " x " << got.mHeight << ") for ("
           << want.mX << ", " << want.mY << ", " << want.mWidth << " x " << want.mHeight << ")";
}

class LayerDrawTest : public QuestFixture
{
protected:
    // What `draw` leaves on a destination of the kind, which starts filled with kClear.
    std::vector<uint32_t> DrawOn(const std::string& kind, int width, int height, const DrawFn& draw)
    {
        const std::vector<uint32_t> clear(size_t(width) * height, kClear);
        if (kind == "memory") {
            MemoryImage target;
            target.SetPixels(clear.data(), width, height, true);
            Graphics g(&target);
            g.mTransX = 3.5f;
            g.mTransY = 1.25f;
            g.mColor = Color(250, 240, 230, 200);
            draw(g);
            return Pixels(target);
        }
        std::vector<uint32_t> pixels;
        {
            DDTest::TestDisplay display(kind);
            auto screen = display.Image(clear, width, height);
            Graphics g(screen.get());
            g.mTransX = 3.5f;
            g.mTransY = 1.25f;
            g.mColor = Color(250, 240, 230, 200);
            draw(g);
            screen->GetOrCreateSurface();
            pixels = DDTest::SurfacePixels(screen->mSurface);
        }
        SetImageHost(mApp.get());
        return pixels;
    }
    // Both draws on every destination kind; they must agree and must have drawn something.
    void ExpectSame(int width, int height, const DrawFn& layerDraw, const DrawFn& reference)
    {
        for (const char* kind : kTargets) {
            const std::vector<uint32_t> got = DrawOn(kind, width, height, layerDraw);
            const std::vector<uint32_t> want = DrawOn(kind, width, height, reference);
            EXPECT_TRUE(got == want) << kind << ": " << Differences(got, want, width);
            const std::vector<uint32_t> untouched = DrawOn(kind, width, height, [](Graphics&) {});
            EXPECT_FALSE(got == untouched) << kind << ": nothing drawn";
        }
    }
    QstImageLayerData* ImageData(const std::string& name)
    {
        auto* data = new QstImageLayerData(0);
        data->SetNames(LayerSet("quest"), name);
        data->mColor = Color(200, 150, 100, 180);
        data->EnsureLoaded();
        EXPECT_NE(data->mImage, nullptr);
        return data;
    }
    // The context's colour modulated by the description's, colourizing on: what every kind
    // draws with.
    static void Modulated(Graphics& g, const Color& color)
    {
        g.mColor = Color::Modulate(g.mColor, color);
        g.mColorizeImages = true;
    }
    // The 50 triangles of the 5 x 5 grid, built from Displace corner by corner.
    static std::vector<TexturedVertex> Grid(const SceneDistortion& d, const Graphics& g, uint32_t color, int x0,
                                            int y0, int w, int h)
    {
        auto corner = [&](int c, int r) {
            const float x = float(x0) + float(c) * float(w) / 5;
            const float y = float(y0) + float(r) * float(h) / 5;
            const Vector2F p = d.Displace(x + g.mTransX, y + g.mTransY, 1, 0);
            return TexturedVertex{p.mX - g.mTransX, p.mY - g.mTransY, float(c) / 5, float(r) / 5, color};
        };
        std::vector<TexturedVertex> v;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c)
                for (auto [dc, dr] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 1}})
                    v.push_back(corner(c + dc, r + dr));
        return v;
    }
};

// The quest set's sign, loaded as a left-aligned text layer (owned by the layer made of it).
QstTextLayerData* SignText()
{
    auto* data = new QstTextLayerData(0);
    data->mFolder = LayerSet("quest");
    data->mPsdName = "sign";
    data->mText = L"Welcome to the old hall";
    data->mAlign = 0;
    data->EnsureLoaded();
    return data;
}

// A close-up's zoom as its field layer applies it: g scaled about an origin given in g's translated
// space, and the layer's transform scaled about the same point.
void Zoom(Graphics& g, DrawTransform& t, float scale, float originX, float originY)
{
    g.mScaleX = g.mScaleY = scale;
    g.mScaleOrigX = originX + g.mTransX;
    g.mScaleOrigY = originY + g.mTransY;
    t.Translate(-originX, -originY);
    t.Scale(scale, scale);
    t.Translate(originX, originY);
}

} // namespace

TEST(SceneDistortionTest, BorderStaysAndInnerPointsMoveByTheAmplitudeAtMost)
{
    SceneDistortion d(1024, 768);
    EXPECT_EQ(d.mColumns, 10);
    EXPECT_EQ(d.mRows, 10);
    EXPECT_EQ(d.mSpeed, 1.0f);
    EXPECT_EQ(d.mAmplitude, 2.0f);
    for (float time : {0.0f, 0.37f, 5.0f}) {
        d.mTime = time;
        for (float y : {0.0f, 768.0f})
            for (float x : {0.0f, 17.0f, 1024.0f}) {
                const Vector2F p = d.Displace(x, y, 1, 0);
                EXPECT_EQ(p.mY, y);
                if (x == 0 || x == 1024) {
                    EXPECT_EQ(p.mX, x);
                }
            }
        const Vector2F inner = d.Displace(300, 200, 1, 0);
        EXPECT_NEAR(inner.mX, 300 + std::sin(300.0f / 102 + time) * 2, 1e-4);
        EXPECT_NEAR(inner.mY, 200 + std::cos(200.0f / 76 + time) * 2, 1e-4);
        const Vector2F strong = d.Displace(300, 200, 3, 0.5f);
        EXPECT_LE(std::fabs(strong.mX - 300), 6.0f);
        EXPECT_NEAR(strong.mX, 300 + std::sin(300.0f / 102 + time + 0.5f) * 6, 1e-4);
    }
}

TEST_F(LayerDrawTest, DistortedGridIsFiftyTrianglesFromDisplace)
{
    std::unique_ptr<QstImageLayerData> data(ImageData("ring"));
    SceneDistortion d(48, 40);
    d.mTime = 0.7f;
    // The grid covers the whole screen, whose border stays in place.
    ExpectSame(
        48, 40,
        [&](Graphics& g) {
            g.mTransX = g.mTransY = 0;
            DrawDistorted(&d, &g, data->mImage, 0xC0FFE0D0u, 0, 0, 48, 40);
        },
        [&](Graphics& g) {
            g.mTransX = g.mTransY = 0;
            const std::vector<TexturedVertex> v = Grid(d, g, 0xC0FFE0D0u, 0, 0, 48, 40);
            ASSERT_EQ(v.size(), 150u);
            for (const TexturedVertex& corner : v) {
                if (corner.u == 0.0f || corner.u == 1.0f) {
                    EXPECT_EQ(corner.x, corner.u * 48) << "left and right borders stay";
                }
                if (corner.v == 0.0f || corner.v == 1.0f) {
                    EXPECT_EQ(corner.y, corner.v * 40) << "top and bottom borders stay";
                }
            }
            EXPECT_NE(v[7].x, 48.0f / 5) << "inner corners move";
            g.DrawTexturedTriangles(data->mImage, v.data(), 50);
        });
}

TEST_F(LayerDrawTest, ImageLayerDrawsSubpixelTransformedOrDistorted)
{
    QstImageLayer layer(ImageData("ring"));
    Image* image = layer.mDesc->mImage;
    const Color color = layer.mDesc->mColor;
    const Rect whole(0, 0, 20, 20);

    DrawTransform plain;
    plain.Translate(15.7f, 12.6f);
    ExpectSame(
        40, 32, [&](Graphics& g) { layer.Draw(&g, plain, nullptr); },
        [&](Graphics& g) {
            Modulated(g, color);
            g.mDestImage->BlitImageSubPixel(image, 15.7f - 10 + 3.5f, 12.6f - 10 + 1.25f, whole, g.mClipRect, g.mColor,
                                            g.mDrawMode);
        });

    DrawTransform zoomed;
    zoomed.Translate(18, 15);
    zoomed.Scale(1.5f, 1.25f);
    DrawTransform turned;
    turned.Rotate(0.3f);
    turned.Translate(18, 15);
    for (const DrawTransform* t : {&zoomed, &turned})
        ExpectSame(
            40, 32, [&](Graphics& g) { layer.Draw(&g, *t, nullptr); },
            [&](Graphics& g) {
                Modulated(g, color);
                g.DrawImagePartTransformed(image, *t, whole, 0, 0, true);
            });

    // Distorted: the corner is the centre less the half size, rounded; with a scale the half size
    // grows and the corner comes from the post-translation alone.
    SceneDistortion d(64, 48);
    d.mTime = 1.3f;
    DrawTransform scaled;
    scaled.Scale(1.5f, 1.5f);
    scaled.Translate(30.6f, 20.2f);
    struct Case
    {
        const DrawTransform* transform;
        int x0, y0, size;
    };
    const Case cases[] = {{&plain, 6, 3, 20}, {&scaled, 15, 5, 30}};
    for (const Case& c : cases)
        ExpectSame(
            64, 48, [&](Graphics& g) { layer.Draw(&g, *c.transform, &d); },
            [&](Graphics& g) {
                Modulated(g, color);
                const std::vector<TexturedVertex> v = Grid(d, g, g.mColor.ToARGB(), c.x0, c.y0, c.size, c.size);
                // The colour is the vertices', given once: the call's stays white.
                g.mColorizeImages = false;
                g.DrawTexturedTriangles(image, v.data(), 50);
            });
}

// A scene's frames through its distortion as the rasterizer draws meshes, row by row, against the
// same frames drawn one triangle after another: an opaque back, a sprite with soft edges, a faded
// layer, a tinted one partly off the screen and one that moves from frame to frame, while the wave
// runs. Every pixel must match.
TEST_F(LayerDrawTest, DistortedFramesByRowsMatchOneTriangleAfterAnother)
{
    constexpr int kW = 160, kH = 120;
    std::mt19937 rng(11);
    struct Placed
    {
        int w, h;
        bool soft;
        Color color;
        float x, y;
    };
    const Placed placed[] = {{kW, kH, false, Color(255, 255, 255, 255), 0, 0},
                             {60, 40, true, Color(255, 255, 255, 255), 30.5f, 20.25f},
                             {50, 50, true, Color(255, 255, 255, 128), 70, 45},
                             {90, 30, false, Color(200, 180, 255, 200), 110.5f, -8},
                             {36, 28, true, Color(255, 255, 255, 255), 40, 30}};
    // Each layer owns its description.
    std::vector<QstImageLayerData*> data;
    std::vector<std::unique_ptr<QstImageLayer>> layers;
    for (const Placed& p : placed) {
        std::vector<uint32_t> pixels(size_t(p.w) * p.h);
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                // Soft sprites fade out towards their edges and hold a few holes.
                const int edge = std::min({x, y, p.w - 1 - x, p.h - 1 - y});
                uint32_t a = p.soft ? std::min(255u, uint32_t(edge) * 40u) : 255u;
                if (p.soft && rng() % 11 == 0)
                    a = rng() % 16;
                pixels[size_t(y) * p.w + x] = a << 24 | (rng() & 0xFFFFFF);
            }
        auto* image = new MemoryImage();
        ASSERT_TRUE(image->SetPixels(pixels.data(), p.w, p.h, true));
        auto* d = new QstImageLayerData(0);
        d->mImage = image;
        d->mLoaded = true;
        d->mWidth = float(p.w);
        d->mHeight = float(p.h);
        d->mColor = p.color;
        data.push_back(d);
        layers.push_back(std::make_unique<QstImageLayer>(d));
    }
    SceneDistortion d(kW, kH);
    auto frames = [&](bool byRows) {
        return [&, byRows](Graphics& g) {
            DrawTriangleListsByRows(byRows);
            for (int frame = 0; frame < 4; ++frame) {
                d.mTime = 0.37f * float(frame);
                for (size_t i = 0; i < layers.size(); ++i) {
                    const bool moving = i + 1 == layers.size();
                    DrawTransform t;
                    t.Translate(placed[i].x + (moving ? 7.3f * float(frame) : 0) + data[i]->mWidth / 2,
                                placed[i].y + (moving ? 2.6f * float(frame) : 0) + data[i]->mHeight / 2);
                    layers[i]->Draw(&g, t, &d);
                }
            }
            DrawTriangleListsByRows(true);
        };
    };
    ExpectSame(kW, kH, frames(true), frames(false));
}

TEST_F(LayerDrawTest, SeaSwaysAboutTheScreenCentre)
{
    QstSeaLayer layer(ImageData("ring"));
    Image* image = layer.mDesc->mImage;
    const float w = float(mApp->GetLogicalWidth()), h = float(mApp->GetLogicalHeight());
    DrawTransform base;
    base.Translate(20, 16);
    struct Case
    {
        float clock, degrees, bob;
    };
    // sin(0.25 pi) and sin(0.5 pi) at t = 5/3.
    const Case cases[] = {{0.0f, 0.0f, 0.0f}, {5.0f / 3.0f, 0.15707964f * 0.70710677f, 7.0f}};
    for (const Case& c : cases) {
        SeaWaveClock = c.clock;
        DrawTransform want = base;
        want.Translate(-w / 2, -h / 2);
        want.Rotate(c.degrees * std::numbers::pi_v<float> / 180);
        want.Translate(w / 2, h / 2);
        want.Translate(0, c.bob);
        const DrawTransform got = QstSeaLayer::WaveTransform(base, c.clock, w, h);
        EXPECT_NEAR(got.mAngle, want.mAngle, 1e-7f);
        EXPECT_NEAR(got.mPostTransY, want.mPostTransY, 1e-4f);
        ExpectSame(
            40, 40, [&](Graphics& g) { layer.Draw(&g, base, nullptr); },
            [&](Graphics& g) {
                Modulated(g, layer.mDesc->mColor);
                g.DrawImagePartTransformed(image, want, Rect(0, 0, 20, 20), 0, 0, true);
            });
    }
    SeaWaveClock = 0;
}

TEST_F(LayerDrawTest, AnimDrawsItsCurrentFrame)
{
    SLoadLayerDataCont context;
    ReadLayerSet("quest", context);
    XmlFixture xml("<Anim anim_mask=\"wave/\" color=\"C0E0C0A0\"/>");
    QstXmlElement element = xml.Wrap(xml.Root());
    auto* data = new QstAnimLayerData(0);
    TPoint<float> position;
    ASSERT_TRUE(data->DoInitFromXML(&element, context, "", position, nullptr));
    data->EnsureLoaded();
    QstAnimLayer layer(data);
    DrawTransform at;
    at.Translate(70.25f, 60.5f);
    const std::vector<uint32_t> nothing = DrawOn("memory", 8, 8, [&](Graphics& g) { layer.Draw(&g, at, nullptr); });
    EXPECT_EQ(nothing, std::vector<uint32_t>(64, kClear)) << "no frame before the first update";

    layer.Update(0.06f); // the second frame: 40 x 40 at (0, 60) of the 120 x 100 box
    const QstAnimLayerData::Frame& frame = data->mFrames[1];
    ASSERT_EQ(layer.mCurrentFrame, &frame);
    ExpectSame(
        150, 130, [&](Graphics& g) { layer.Draw(&g, at, nullptr); },
        [&](Graphics& g) {
            Modulated(g, data->mColor);
            g.DrawImageSubpixel(frame.mImage, 70.25f - 60 + 0, 60.5f - 50 + 60);
        });

    DrawTransform turned;
    turned.Rotate(-0.2f);
    turned.Translate(70, 60);
    ExpectSame(
        150, 130, [&](Graphics& g) { layer.Draw(&g, turned, nullptr); },
        [&](Graphics& g) {
            Modulated(g, data->mColor);
            DrawTransform t = turned;
            t.Translate(0 - 60 + 20, 60 - 50 + 20);
            g.DrawImageTransformedSubpixel(frame.mImage, t, 0, 0);
        });

    // Distorted: the frame's own half size places the corner, then the frame offset moves it.
    SceneDistortion d(150, 130);
    d.mTime = 2.1f;
    ExpectSame(
        150, 130, [&](Graphics& g) { layer.Draw(&g, at, &d); },
        [&](Graphics& g) {
            Modulated(g, data->mColor);
            const std::vector<TexturedVertex> v = Grid(d, g, g.mColor.ToARGB(), 50 + 0, 41 + 60, 40, 40);
            g.mColorizeImages = false;
            g.DrawTexturedTriangles(frame.mImage, v.data(), 50);
        });
}

// Distorted in a zooming field, the frame's offset in the anim's box zooms with the frame: the frame
// lands where it lands at rest, zoomed about the origin. The wave is stilled, so the grid lies
// where the frame does. The frame lies away from the box's left and top edges, so an offset left
// unzoomed on either axis moves it by tens of pixels.
TEST_F(LayerDrawTest, DistortedAnimFrameZoomsWithItsField)
{
    SLoadLayerDataCont context;
    ReadLayerSet("quest", context);
    XmlFixture xml("<Anim anim_mask=\"wave/\"/>");
    QstXmlElement element = xml.Wrap(xml.Root());
    auto* data = new QstAnimLayerData(0);
    TPoint<float> position;
    ASSERT_TRUE(data->DoInitFromXML(&element, context, "", position, nullptr));
    data->EnsureLoaded();
    QstAnimLayer layer(data);
    layer.Update(0.06f); // the second frame: 40 x 40 at (0, 60) of the 120 x 100 box
    ASSERT_EQ(layer.mCurrentFrame, &data->mFrames[1]);
    ASSERT_EQ(layer.mCurrentFrame->mY, 60);
    // Moved right in the box (the layer set puts it at its left edge): 50 px in, 60 down.
    data->mFrames[1].mX = 50;
    constexpr int kW = 200, kH = 200;
    SceneDistortion wave(kW, kH);
    wave.mAmplitude = 0;
    const float originX = 100, originY = 100; // in g's translated space
    auto zoomed = [&](float scale) {
        return DrawOn("memory", kW, kH, [&, scale](Graphics& g) {
            DrawTransform t;
            t.Translate(80.25f, 50.5f);
            if (scale != 1)
                Zoom(g, t, scale, originX, originY);
            layer.Draw(&g, t, &wave);
        });
    };
    const Rect rest = DrawnBox(zoomed(1), kW, kH);
    ASSERT_GE(rest.mHeight, 38);
    for (float scale : {0.6f, 1.5f})
        EXPECT_TRUE(BoxesNear(DrawnBox(zoomed(scale), kW, kH),
                              ZoomedBox(rest, originX + 3.5f, originY + 1.25f, scale), 2))
            << scale;
}

TEST_F(LayerDrawTest, TextIsWrappedIntoThePaintedRectangle)
{
    // A font per destination: its page images belong to the image host they were made under.
    const std::string fontPath = std::string(PAVO_TEST_FONTS) + "/dejavu20.txt";
    QstTextLayerData* data = SignText();
    ASSERT_EQ(data->mWidth, 120);
    QstTextLayer layer(data);
    DrawTransform at;
    at.Scale(2, 2); // neither zoom nor distortion reach text
    at.Translate(63.7f, 30.5f);
    SceneDistortion d(130, 70);
    ExpectSame(
        130, 70,
        [&](Graphics& g) {
            BMFont font(fontPath);
            data->mFont = &font;
            layer.Draw(&g, at, &d);
            data->mFont = nullptr;
        },
        [&](Graphics& g) {
            BMFont font(fontPath);
            Modulated(g, Color(0x2B, 0x0E, 0x00, 255));
            g.mFont = &font;
            g.WriteWrappedText(L"Welcome to the old hall", Rect(3, 10, 120, 40), -1, 0, nullptr);
        });
}

// In a zooming field the layer's transform is general (g's scale about g's scale origin, as the
// field layer builds it) and g scales the glyphs: the text lands where the text at rest lands,
// zoomed about the origin, its glyphs scaled once.
TEST_F(LayerDrawTest, TextZoomsWithItsField)
{
    const std::string fontPath = std::string(PAVO_TEST_FONTS) + "/dejavu20.txt";
    QstTextLayerData* data = SignText();
    QstTextLayer layer(data);
    constexpr int kW = 300, kH = 160;
    const float originX = 120, originY = 70; // in g's translated space
    auto zoomed = [&](float scale) {
        return DrawOn("memory", kW, kH, [&, scale](Graphics& g) {
            BMFont font(fontPath);
            data->mFont = &font;
            DrawTransform t;
            t.Translate(150.3f, 60.6f);
            if (scale != 1)
                Zoom(g, t, scale, originX, originY);
            layer.Draw(&g, t, nullptr);
            data->mFont = nullptr;
        });
    };
    const Rect rest = DrawnBox(zoomed(1), kW, kH);
    ASSERT_GT(rest.mWidth, 60);
    // The device origin is (originX, originY) moved by g's translation (3.5, 1.25).
    for (float scale : {0.6f, 1.2f})
        EXPECT_TRUE(BoxesNear(DrawnBox(zoomed(scale), kW, kH),
                              ZoomedBox(rest, originX + 3.5f, originY + 1.25f, scale), 2))
            << scale;
}

TEST_F(LayerDrawTest, ChainLinksShrinkWhenTheirEndsComeClose)
{
    auto* link = ImageData("link"); // 6 x 20: orange left half, blue right half
    LayoutLayer linkLayer;
    linkLayer.mImage = link->mImage;
    auto* data = new QstChainLayerData(0);
    data->mLinkLayer = &linkLayer;
    data->mAnchorX = 30;
    data->mAnchorY = 5;
    data->mColor = Color(255, 255, 255, 220);
    ChainLayer chain(data, 10, 20, 20);
    // A whole link straight down, then one at half length to the lower right.
    chain.mPoints = {{0, 20}, {6, 28}};
    DrawTransform at;
    at.Translate(2, 3);
    ExpectSame(
        60, 50, [&](Graphics& g) { chain.Draw(&g, at, nullptr); },
        [&](Graphics& g) {
            Modulated(g, data->mColor);
            const Rect whole(0, 0, 6, 20), half(0, 10, 6, 10);
            const double pi = std::numbers::pi;
            g.DrawImageRotatedAbout(link->mImage, 32 - 3, 8, 3, 0, &whole, std::atan2(0.0f, -20.0f) + pi);
            g.DrawImageRotatedAbout(link->mImage, 32 - 3, 28, 3, 0, &half, std::atan2(-6.0f, -8.0f) + pi);
        });
    // A transparent colour draws no links.
    data->mColor.mAlpha = 0;
    const std::vector<uint32_t> none = DrawOn("memory", 60, 50, [&](Graphics& g) { chain.Draw(&g, at, nullptr); });
    EXPECT_EQ(none, std::vector<uint32_t>(60 * 50, kClear));
    delete link;
}

// In a zooming field the chain zooms with the picture about the zoom's origin: every link goes
// through the field layer's general transform. Barely zoomed it lies where it lies at rest.
TEST_F(LayerDrawTest, ChainZoomsWithItsField)
{
    auto* link = ImageData("link");
    LayoutLayer linkLayer;
    linkLayer.mImage = link->mImage;
    auto* data = new QstChainLayerData(0);
    data->mLinkLayer = &linkLayer;
    data->mAnchorX = 30;
    data->mAnchorY = 5;
    ChainLayer chain(data, 10, 20, 20);
    chain.mPoints = {{0, 20}, {6, 28}, {-10, 40}};
    constexpr int kW = 160, kH = 140;
    const float originX = 60, originY = 50; // in g's translated space
    auto zoomed = [&](float scale) {
        return DrawOn("memory", kW, kH, [&, scale](Graphics& g) {
            DrawTransform t;
            t.Translate(22, 13);
            if (scale != 1)
                Zoom(g, t, scale, originX, originY);
            chain.Draw(&g, t, nullptr);
        });
    };
    const Rect rest = DrawnBox(zoomed(1), kW, kH);
    ASSERT_GE(rest.mHeight, 40);
    // Barely zoomed the links go through the matrix blit rather than the rotated one, which covers a
    // pixel less of each link and places it a fraction of a pixel apart.
    const Rect barely = DrawnBox(zoomed(1.0001f), kW, kH);
    EXPECT_TRUE(BoxesNear(barely, rest, 3));
    for (float scale : {0.6f, 1.5f})
        EXPECT_TRUE(BoxesNear(DrawnBox(zoomed(scale), kW, kH),
                              ZoomedBox(barely, originX + 3.5f, originY + 1.25f, scale), 2))
            << scale;
    delete link;
}
