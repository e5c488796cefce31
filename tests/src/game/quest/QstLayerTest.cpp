// Layers over descriptions: the fade and its snap handshake between layers sharing a description,
// the visibility setters' loading, anim frames (also with frame times and elapsed times no frame
// can hold), hit tests on real pictures, missing pictures and clones.
#include "QuestTestSupport.h"

#include "src/game/quest/Layer/ChainLayer.h"
#include "src/game/quest/Layer/QstAnimLayer.h"
#include "src/game/quest/Layer/QstChainLayerData.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/Layer/QstParticlesLayer.h"
#include "src/game/quest/Layer/QstParticlesLayerData.h"
#include "src/game/quest/Layer/QstSeaLayer.h"
#include "src/game/quest/Layer/QstTextLayer.h"
#include "src/game/quest/Layer/QstTextLayerData.h"

#include "framework/graphics/BMFont.h"
#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"

#include <cmath>
#include <limits>

using namespace Pavo;
using namespace QuestTest;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Fixture whose helpers each build a new description for the layer tests; the first test checks
// that an image layer built from one holds it with mOwnsData set.
class LayerTest : public QuestFixture
{
protected:
    // An image description with id 0 whose picture is looked up by name in the "quest" layer set;
    // nothing is loaded here, so tests call EnsureLoaded or rely on the visibility setters.
    QstImageLayerData* ImageData(const std::string& name)
    {
        auto* data = new QstImageLayerData(0);
        data->SetNames(LayerSet("quest"), name);
        return data;
    }
    // Frames as the binding leaves them for the mask, loaded.
    QstAnimLayerData* AnimData(const std::string& mask, float frameTime, bool loop)
    {
        // The context is filled from the "quest" set so that init can resolve anim_mask against
        // that set's frames.
        SLoadLayerDataCont context;
        ReadLayerSet("quest", context);
        XmlFixture xml("<Anim anim_mask=\"" + mask + "\"/>");
        QstXmlElement element = xml.Wrap(xml.Root());
        auto* data = new QstAnimLayerData(0);
        TPoint<float> position;
        // A failed init is recorded by the expectation, but the description is still returned and
        // used.
        EXPECT_TRUE(data->DoInitFromXML(&element, context, "", position, nullptr));
        // The XML carries only anim_mask, so frame time and loop are set directly afterwards.
        data->mFrameTime = frameTime;
        data->mLoop = loop;
        // Loading here fills mFrames before any layer is built on the description.
        data->EnsureLoaded();
        return data;
    }
};

} // namespace

TEST_F(LayerTest, FadesTowardsTheTarget)
{
    QstImageLayer layer(ImageData("key"));
    EXPECT_EQ(layer.mAlpha, 1.0f);
    EXPECT_TRUE(layer.mOwnsData);
    // At 4 per second, each 0.0625 s step moves alpha by 0.25, so it goes 1, 0.75, 0.5, 0.25, 0.
    // Every value is exact in float, which is why EXPECT_EQ can compare them.
    layer.mData->mFadeSpeed = 4.0f;
    layer.SetVisible(false, false);
    EXPECT_TRUE(layer.IsFading());
    EXPECT_FALSE(layer.IsTargetVisible());
    const float want[] = {0.75f, 0.5f, 0.25f, 0.0f};
    for (float w : want) {
        layer.Update(0.0625f);
        EXPECT_EQ(layer.mAlpha, w);
    }
    EXPECT_FALSE(layer.IsShowing());
    EXPECT_FALSE(layer.IsFading());
    layer.SetVisible(true, false);
    layer.Update(0.0f);
    EXPECT_EQ(layer.mAlpha, 0.0f) << "no time, no step";
    // One second at speed 4 would move alpha by 4; the result is held at the target 1.
    layer.Update(1.0f);
    EXPECT_EQ(layer.mAlpha, 1.0f) << "a long step lands on the target";

    // Instant speeds (what fade_time 0, negative or NaN reads as), broken times and speeds
    // never leave 0..1 nor make the alpha NaN.
    struct Case
    {
        // Each case starts a fresh layer at alpha 1 and fades it out once.
        float speed, dt, want;
    };
    // Infinite, NaN, negative and zero speeds all land on 0, the infinite one even with dt 0. NaN
    // and negative steps leave alpha at 1, while an infinite step or 1e30 times 1e30 lands on 0.
    const Case cases[] = {{kInf, 0.01f, 0.0f}, {kInf, 0.0f, 0.0f}, {kNaN, 0.01f, 0.0f}, {-2.0f, 0.01f, 0.0f},
                          {0.0f, 0.01f, 0.0f}, {2.0f, kNaN, 1.0f}, {2.0f, -1.0f, 1.0f}, {2.0f, kInf, 0.0f},
                          {1e30f, 1e30f, 0.0f}};
    for (const Case& c : cases) {
        QstImageLayer other(ImageData("key"));
        other.mData->mFadeSpeed = c.speed;
        other.SetVisible(false, false);
        other.Update(c.dt);
        EXPECT_EQ(other.mAlpha, c.want) << c.speed << " " << c.dt;
    }
    QstImageLayer active(ImageData("key"));
    // Snapping through SetActive puts alpha at 0 at once without raising the shared mSnap flag.
    active.SetActive(false, true);
    EXPECT_EQ(active.mAlpha, 0.0f);
    EXPECT_FALSE(active.mData->mSnap) << "SetActive leaves the snap flag alone";
}

TEST_F(LayerTest, SnapReachesEveryLayerOnceAndASecondSnapOnlyItsOwn)
{
    QstImageLayer first(ImageData("key"));
    // The clone points at the same mData but does not own it; the test deletes the clone itself,
    // and first keeps the description.
    QstLayer* second = first.Clone();
    EXPECT_FALSE(second->mOwnsData);
    EXPECT_EQ(second->mData, first.mData);

    // The snap sets first's alpha at once and raises the shared flag; second keeps alpha 1 until
    // its own update.
    first.SetVisible(false, true);
    EXPECT_EQ(first.mAlpha, 0.0f);
    EXPECT_EQ(second->mAlpha, 1.0f);
    second->Update(0.01f);
    EXPECT_EQ(second->mAlpha, 0.0f) << "the other layer applies the snap at its next update";
    // After this update both layers have seen the raised flag.
    first.Update(0.01f);

    // Both have seen the flag on: a second immediate change reaches only the layer it is made
    // through; the other one fades.
    first.SetVisible(true, true);
    EXPECT_EQ(first.mAlpha, 1.0f);
    // Second fades instead of snapping: 0.1 s moves it from 0 to 0.2, the step the default fade
    // speed gives here.
    second->Update(0.1f);
    EXPECT_NEAR(second->mAlpha, 0.2f, 1e-6f);

    // A fading change clears the flag; the next immediate one reaches both again.
    second->Update(1.0f);
    first.SetVisible(false, false);
    // The fading change is applied with 1 - 0.1 * 2 = 0.8.
    second->Update(0.1f);
    EXPECT_NEAR(second->mAlpha, 0.8f, 1e-6f);
    // SetGroupVisible with a snap raises the flag again, so second reaches 0 even on a zero-length
    // update.
    first.SetGroupVisible(false, true);
    second->Update(0.0f);
    EXPECT_EQ(second->mAlpha, 0.0f);
    delete second;
}

TEST_F(LayerTest, VisibilitySettersLoadShownDescriptions)
{
    QstImageLayer layer(ImageData("key"));
    // With mLoadOnShow set, the visibility setters load the description when the layer comes to be
    // shown.
    layer.mData->mLoadOnShow = true;
    // The layer is inactive, so making it visible does not count as showing it.
    layer.SetActive(false, true);
    layer.SetVisible(true, false);
    EXPECT_FALSE(layer.mData->mLoaded) << "inactive and not showing";
    layer.SetActive(true, false);
    EXPECT_TRUE(layer.mData->mLoaded);
    layer.mData->EnsureUnloaded();
    // Loading follows the target visibility: alpha is still 0 after the snap, yet the fading show
    // loads.
    layer.SetVisible(false, true);
    layer.SetVisible(true, false);
    EXPECT_TRUE(layer.mData->mLoaded);
    layer.mData->EnsureUnloaded();
    // Hiding through the group setter does not load; showing through it does.
    layer.SetGroupVisible(false, true);
    EXPECT_FALSE(layer.mData->mLoaded);
    layer.SetGroupVisible(true, false);
    EXPECT_TRUE(layer.mData->mLoaded);
}

TEST_F(LayerTest, AnimFramesPlayOnceOrLoop)
{
    // door/ has three frames; wave/ two. 0.21 s of 0.05 s frames is past four frames.
    QstAnimLayer once(AnimData("door", 0.05f, false));
    // The door mask yields four frames here, 0.05 s each, so the animation spans 0.2 s.
    ASSERT_EQ(once.mDesc->mFrames.size(), 4u);
    EXPECT_EQ(once.mCurrentFrame, nullptr);
    once.Update(0.01f);
    EXPECT_EQ(once.mCurrentFrame, &once.mDesc->mFrames[0]);
    // Elapsed runs 0.0525, 0.105, 0.1575, giving frames 1, 2 and 3. The next step reaches 0.21,
    // past the 0.2 s end.
    once.Update(0.0425f);
    const int want[] = {1, 2, 3};
    for (int w : want) {
        EXPECT_EQ(once.mCurrentFrame, &once.mDesc->mFrames[w]) << once.mElapsed;
        EXPECT_FALSE(once.mEnded);
        once.Update(0.0525f);
    }
    EXPECT_EQ(once.mCurrentFrame, &once.mDesc->mFrames[3]) << "0.21 s holds the last frame";
    EXPECT_TRUE(once.mEnded);
    const float elapsed = once.mElapsed;
    // Once ended, updates no longer advance elapsed time.
    once.Update(1.0f);
    EXPECT_EQ(once.mElapsed, elapsed) << "an ended animation stands still";
    // Syncing resets the frame to the first one and elapsed to 0, but leaves mEnded set.
    once.SyncFromData();
    EXPECT_EQ(once.mCurrentFrame, &once.mDesc->mFrames[0]);
    EXPECT_EQ(once.mElapsed, 0.0f);
    EXPECT_TRUE(once.mEnded) << "a sync does not restart it";

    QstAnimLayer looped(AnimData("door", 0.05f, true));
    // Three steps reach 0.1575 s on frame 3; the fourth passes 0.2 s, wraps to frame 0 and resets
    // elapsed to 0 rather than keeping the 0.01 s remainder.
    for (int i = 0; i < 3; ++i)
        looped.Update(0.0525f);
    EXPECT_EQ(looped.mCurrentFrame, &looped.mDesc->mFrames[3]);
    looped.Update(0.0525f);
    EXPECT_EQ(looped.mCurrentFrame, &looped.mDesc->mFrames[0]) << "0.21 s starts again";
    EXPECT_EQ(looped.mElapsed, 0.0f);
    EXPECT_FALSE(looped.mEnded);

    // Landing exactly on the end of the last frame is past it.
    for (bool loop : {false, true}) {
        // With 0.25 s frames, four 0.25 s steps sum to exactly 1.0, the end of the last frame,
        // which counts as past it.
        QstAnimLayer exact(AnimData("door", 0.25f, loop));
        for (int i = 0; i < 3; ++i) {
            exact.Update(0.25f);
            EXPECT_EQ(exact.mCurrentFrame, &exact.mDesc->mFrames[i + 1]);
        }
        exact.Update(0.25f);
        EXPECT_EQ(exact.mCurrentFrame, &exact.mDesc->mFrames[loop ? 0 : 3]);
        EXPECT_EQ(exact.mEnded, !loop);
    }

    // Frame times and steps no frame index can come from count as past every frame.
    struct Case
    {
        float frameTime, dt;
    };
    // The cases cover zero, negative, NaN and infinite frame times, infinite, NaN and huge steps,
    // and 1 s of 1e-38 s frames, which is 1e38 frames and beyond any int index. Each must leave a
    // one-shot layer ended on its last frame, and a looping one on frame 0 with elapsed 0.
    const Case cases[] = {{0.0f, 0.01f},  {-0.05f, 0.01f}, {kNaN, 0.01f}, {kInf, 0.01f},
                          {0.05f, kInf},  {0.05f, kNaN},   {0.05f, 3e38f}, {1e-38f, 1.0f}};
    for (const Case& c : cases) {
        for (bool loop : {false, true}) {
            QstAnimLayer layer(AnimData("door", c.frameTime, loop));
            layer.Update(c.dt);
            ASSERT_NE(layer.mCurrentFrame, nullptr);
            EXPECT_EQ(layer.mCurrentFrame, &layer.mDesc->mFrames[loop ? 0 : 3]) << c.frameTime << " " << c.dt;
            EXPECT_EQ(layer.mEnded, !loop);
            if (loop) {
                EXPECT_EQ(layer.mElapsed, 0.0f);
            }
        }
    }
}

TEST_F(LayerTest, HitTests)
{
    // The ring is a frame, hollow inside: its middle is transparent.
    QstImageLayer ring(ImageData("ring"));
    // Pixels can only be read after the description is loaded.
    ring.mData->EnsureLoaded();
    ASSERT_NE(ring.mDesc->mImage, nullptr);
    // The top byte of a pixel is its alpha: the ring's centre is clear and its left edge opaque.
    ASSERT_EQ(dynamic_cast<MemoryImage*>(ring.mDesc->mImage)->GetPixelAt(10, 10) >> 24, 0u);
    ASSERT_NE(dynamic_cast<MemoryImage*>(ring.mDesc->mImage)->GetPixelAt(0, 10) >> 24, 0u);
    // InBounds checks only the box, while AcceptsPoint also needs an opaque pixel under the point.
    EXPECT_TRUE(ring.InBounds(10, 10));
    EXPECT_FALSE(ring.AcceptsPoint(10, 10)) << "transparent pixel inside the box";
    EXPECT_TRUE(ring.AcceptsPoint(0, 10));
    // The box includes both edges, so x = 20 is inside it; x = 20 still lies past the picture's
    // last column.
    EXPECT_TRUE(ring.InBounds(20, 20)) << "both edges belong to the box";
    EXPECT_FALSE(ring.InBounds(21, 0));
    EXPECT_FALSE(ring.InBounds(-1, 0));
    EXPECT_FALSE(ring.AcceptsPoint(20, 10)) << "past the picture";

    // The wave frames: 100 x 50 at (20, 0) and 40 x 40 at (0, 60) of a 120 x 100 box.
    QstAnimLayer wave(AnimData("wave/", 0.05f, false));
    EXPECT_FALSE(wave.AcceptsPoint(30, 10)) << "no frame before the first update";
    // Syncing selects frame 0 without advancing time.
    wave.SyncFromData();
    EXPECT_TRUE(wave.AcceptsPoint(20, 0));
    // These are the first and last pixels of the 100 x 50 frame placed at (20, 0).
    EXPECT_TRUE(wave.AcceptsPoint(119, 49));
    EXPECT_FALSE(wave.AcceptsPoint(10, 10)) << "left of the frame";
    EXPECT_TRUE(wave.InBounds(120, 10));
    // The box spans x 0 to 120 inclusive, but the first frame's last column is 119.
    EXPECT_FALSE(wave.AcceptsPoint(120, 10)) << "inside the box, outside the image";
    EXPECT_FALSE(wave.AcceptsPoint(10, 70)) << "the second frame is not shown";
    // 0.06 s is past the 0.05 s first frame, so the 40 x 40 frame at (0, 60) is shown and (10, 70)
    // hits.
    wave.Update(0.06f);
    EXPECT_TRUE(wave.AcceptsPoint(10, 70));

    // A missing picture: no size, no hits, nothing drawn.
    QstImageLayer ghost(ImageData("ghost"));
    ghost.mData->EnsureLoaded();
    EXPECT_FALSE(ghost.AcceptsPoint(0, 0));
    // The box of a missing picture has zero size, so with inclusive edges only (0, 0) is inside
    // it.
    EXPECT_TRUE(ghost.InBounds(0, 0));
    EXPECT_FALSE(ghost.InBounds(1, 0));
    MemoryImage target;
    // The 8 x 8 opaque black target must come out unchanged after drawing at offset (4, 4).
    Fill(target, 8, 8, 0xFF000000u);
    Graphics g(&target);
    DrawTransform at;
    at.Translate(4, 4);
    ghost.Draw(&g, at, nullptr);
    EXPECT_EQ(Pixels(target), std::vector<uint32_t>(64, 0xFF000000u));

    // Text hits follow its painted layer; effects and chains take no clicks.
    auto* textData = new QstTextLayerData(0);
    textData->mFolder = LayerSet("quest");
    textData->mPsdName = "label";
    QstTextLayer text(textData);
    EXPECT_FALSE(text.AcceptsPoint(1, 1)) << "not loaded";
    textData->EnsureLoaded();
    // (1, 1) falls on the painted "label" layer and (16, 1) lies outside it.
    EXPECT_TRUE(text.AcceptsPoint(1, 1));
    EXPECT_FALSE(text.AcceptsPoint(16, 1));
    // Text without a font draws nothing.
    textData->mText = L"no font to write with";
    text.Draw(&g, at, nullptr);
    EXPECT_EQ(Pixels(target), std::vector<uint32_t>(64, 0xFF000000u));
    BMFont font(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
    // This description has a font and text but names a missing picture, so nothing is drawn and no
    // point hits.
    auto* ghostText = new QstTextLayerData(0);
    ghostText->mFolder = LayerSet("quest");
    ghostText->mPsdName = "ghost";
    ghostText->mText = L"no place to write in";
    ghostText->mFont = &font;
    ghostText->EnsureLoaded();
    QstTextLayer unplaced(ghostText);
    unplaced.Draw(&g, at, nullptr);
    EXPECT_EQ(Pixels(target), std::vector<uint32_t>(64, 0xFF000000u));
    EXPECT_FALSE(unplaced.AcceptsPoint(0, 0));
    // Particle and chain layers reject every point tried here.
    auto* particlesData = new QstParticlesLayerData(0);
    QstParticlesLayer particles(particlesData);
    EXPECT_FALSE(particles.AcceptsPoint(0, 0));
    // The three numbers reappear as mGravity, mLinkLength and mDrawValue in the clone test below.
    ChainLayer chain(new QstChainLayerData(0), 10, 55, 20);
    EXPECT_FALSE(chain.AcceptsPoint(0, 0));
}

TEST_F(LayerTest, ClonesShareTheDescription)
{
    QstSeaLayer sea(ImageData("key"));
    // The clone does not copy position, activity or alpha: it starts at x 0, active, with alpha 1,
    // although the source is inactive with alpha 0.
    sea.mX = 5;
    sea.SetActive(false, true);
    std::unique_ptr<QstLayer> seaCopy(sea.Clone());
    ASSERT_NE(dynamic_cast<QstSeaLayer*>(seaCopy.get()), nullptr);
    EXPECT_EQ(seaCopy->mX, 0.0f);
    EXPECT_TRUE(seaCopy->mActive);
    EXPECT_EQ(seaCopy->mAlpha, 1.0f);

    QstAnimLayer anim(AnimData("door/", 0.05f, false));
    // 0.12 s puts the source on frame 2, yet the clone starts with no frame and no elapsed time.
    anim.Update(0.12f);
    std::unique_ptr<QstLayer> animCopy(anim.Clone());
    auto* animClone = dynamic_cast<QstAnimLayer*>(animCopy.get());
    ASSERT_NE(animClone, nullptr);
    EXPECT_EQ(animClone->mCurrentFrame, nullptr) << "a clone starts with an empty frame state";
    EXPECT_EQ(animClone->mElapsed, 0.0f);

    ChainLayer chain(new QstChainLayerData(0), 10, 55, 20);
    // The clone copies the points, the links and the constructor values; mTimeStep 0.01 is the
    // value the layer holds without being given one.
    chain.mPoints = {{0, 10}, {0, 20}};
    chain.mLinks = {{1, 2}};
    std::unique_ptr<QstLayer> chainCopy(chain.Clone());
    auto* chainClone = dynamic_cast<ChainLayer*>(chainCopy.get());
    ASSERT_NE(chainClone, nullptr);
    EXPECT_EQ(chainClone->mPoints, chain.mPoints);
    EXPECT_EQ(chainClone->mLinks, chain.mLinks);
    EXPECT_EQ(chainClone->mGravity, 10.0f);
    EXPECT_EQ(chainClone->mLinkLength, 55.0f);
    EXPECT_EQ(chainClone->mDrawValue, 20.0f);
    EXPECT_EQ(chainClone->mTimeStep, 0.01f);

    auto* textData = new QstTextLayerData(0);
    QstTextLayer text(textData);
    std::unique_ptr<QstLayer> textCopy(text.Clone());
    EXPECT_NE(dynamic_cast<QstTextLayer*>(textCopy.get()), nullptr);
    // The source text layer owns textData, and its clone only shares it.
    EXPECT_FALSE(textCopy->mOwnsData);
}
