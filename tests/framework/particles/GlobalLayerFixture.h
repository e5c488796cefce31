// An application with its widget manager drawing into a memory screen, on the manual clock, with
// built-in parameter files and library particle files in a scratch program folder, and the global
// effect layer started as start-up starts it.
#pragma once

#include "LibraryEffectsFixture.h"

#include "framework/app/PavoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/particles/cGlobalParticles.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/WinTime.h"

#include <cstdlib>
#include <vector>

// Paints the screen black before the effects draw over it.
class Backdrop : public Pavo::Widget
{
public:
    void Update() override { Invalidate(); }
    void Draw(Pavo::Graphics& g) override
    {
        g.mColor = Pavo::Color(0, 0, 0, 255);
        g.FillRectangle(0, 0, mWidth, mHeight);
    }
};

inline Pavo::ParticleParams BuiltInParams(int16_t blend, float duration)
{
    Pavo::ParticleParams f;
    f.mBlend = blend;
    f.mRate = 60;
    f.mDuration = duration;
    f.mLifeMin = 0.3f;
    f.mLifeMax = 0.6f;
    f.mSpread = 6.2831855f;
    f.mSpeedMin = 1;
    f.mSpeedMax = 3;
    f.mGravityMin = f.mGravityMax = 20;
    f.mScaleStart = 1;
    f.mScaleEnd = 0.2f;
    f.mScaleVariation = 0.5f;
    f.mRotationEnd = 3;
    const float start[4] = {1, 0.8f, 0.3f, 1};
    const float end[4] = {0.5f, 0.1f, 1, 0};
    for (int c = 0; c < 4; ++c) {
        f.mStartColor[c] = start[c];
        f.mEndColor[c] = end[c];
    }
    f.mColorVariation = 0.3f;
    return f;
}

class GlobalLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("PAVO_REGISTRY_DIR", scratch.Root().c_str(), 1);
        ::setenv("XDG_DATA_HOME", scratch.Root().c_str(), 1);
        PavoClockSetManual(true);
        WriteLibraryFiles(scratch);
        scratch.WriteParams("spark", BuiltInParams(1, -1));
        scratch.WriteParams("puff", BuiltInParams(6, 0.2f));
        scratch.WriteParams("instant", BuiltInParams(6, 0));
        parts = std::make_unique<PartsImage>(4, 1, 8);
        app = new Pavo::PavoAppBase();
        app->mWidth = 128;
        app->mHeight = 96;
        screen.CreateBlank(128, 96);
        app->mWidgetManager->mScreenImage = &screen;
        backdrop.SetBounds(0, 0, 128, 96);
        app->mWidgetManager->AddChild(&backdrop);
        srand(5);
        Pavo::InitGlobalParticles();
        layer = Pavo::GetGlobalParticles();
    }
    void TearDown() override
    {
        Pavo::ShutdownGlobalParticles();
        app->mWidgetManager->RemoveChild(&backdrop);
        delete app;
        parts.reset();
        PavoClockSetManual(false);
        ::unsetenv("PAVO_REGISTRY_DIR");
        ::unsetenv("XDG_DATA_HOME");
    }
    // One widget update (10 ms) and the deferred deletes after it.
    void Step()
    {
        app->mWidgetManager->UpdateFrame();
        app->SweepDeferredDeletes();
    }
    uint64_t DrawFrame()
    {
        app->mWidgetManager->DrawScreen();
        return HashPixels(screen);
    }

    ParticleScratch scratch;
    std::unique_ptr<PartsImage> parts;
    Pavo::PavoAppBase* app = nullptr;
    Pavo::MemoryImage screen;
    Backdrop backdrop;
    Pavo::cGlobalParticles* layer = nullptr;
};
