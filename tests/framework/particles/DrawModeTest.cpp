// Normal and additive particles of both engines: the mode each draw hands the destination, and
// the caller's mode afterwards.
#include "LibraryEffectsFixture.h"

#include "framework/graphics/Graphics.h"
#include "framework/particles/Particles.h"
#include "framework/particles/Particles2.h"

#include <vector>

using namespace Pavo;

namespace {

// Records the draw mode of every image draw it receives.
class ModeImage : public Image
{
public:
    // The destination gets a 64 x 64 size but no pixels: every blit override below only records
    // its mode and draws nothing.
    ModeImage()
    {
        mWidth = 64;
        mHeight = 64;
    }
    // Whichever blit path an engine takes, its mode lands in mModes, so the test does not depend
    // on which one each engine uses.
    void BlitImageTransformed(Image*, float, float, const Matrix3x3&, const Rect&, const Color&, int32_t mode,
                              const Rect&, bool) override
    {
        mModes.push_back(mode);
    }
    void BlitImageRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int32_t mode, double, float,
                          float) override
    {
        mModes.push_back(mode);
    }
    void BlitImageSubPixel(Image*, float, float, const Rect&, const Rect&, const Color&, int32_t mode) override
    {
        mModes.push_back(mode);
    }
    void BlitImageStretched(Image*, const Rect&, const Rect&, const Rect&, const Color&, int32_t mode,
                            bool) override
    {
        mModes.push_back(mode);
    }
    // One entry per blit, in call order; the test checks every entry, not only the last.
    std::vector<int32_t> mModes;
};

} // namespace

TEST_F(LibraryEffects, EachEngineDrawsNormalOrAdditiveAsItsEffectSays)
{
    PartsImage parts(4, 2, 8);
    ParticleParams f;
    f.mRate = 100;
    f.mDuration = -1;
    f.mLifeMin = f.mLifeMax = 1;
    f.mScaleStart = f.mScaleEnd = 1;
    // The two parameter files differ only in mBlend; the cases below expect the first to draw
    // normal and the second additive.
    f.mBlend = 6;
    scratch.WriteParams("normal", f);
    f.mBlend = 1;
    scratch.WriteParams("additive", f);
    struct Case
    {
        const char* name;
        int32_t mode;
    };
    // The first two names are the parameter files just written; "glow" and "hot" are emitters in
    // the fixture's library text, and hot's type is the only one there with intensive 1.
    for (const Case& c : {Case{"normal", DRAWMODE_NORMAL}, Case{"additive", DRAWMODE_ADDITIVE},
                          Case{"glow", DRAWMODE_NORMAL}, Case{"hot", DRAWMODE_ADDITIVE}}) {
        std::unique_ptr<ParticlesCommon> e(CreateParticleEffect(c.name));
        e->StartAt(Vector2F(30, 30));
        for (int i = 0; i < 3; ++i)
            e->Update(0.01f);
        ModeImage dest;
        Graphics g(&dest);
        // A mode neither case expects: a blit that kept the caller's mode fails the per-blit
        // check, and the last check shows Draw puts SOLID back.
        g.mDrawMode = DRAWMODE_SOLID;
        e->Draw(&g);
        // Stops the case when nothing was drawn, since the loop below would otherwise pass with no
        // entries.
        ASSERT_FALSE(dest.mModes.empty()) << c.name;
        for (int32_t mode : dest.mModes)
            EXPECT_EQ(mode, c.mode) << c.name;
        EXPECT_EQ(g.mDrawMode, DRAWMODE_SOLID) << c.name;
    }
}
