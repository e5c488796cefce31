// The global effect layer under a real widget manager: templates, handles, the backward update
// with removal in the same step, drawing order, shutdown, and whole runs of both engines that
// repeat frame for frame.
#include "GlobalLayerFixture.h"

#include "framework/particles/Particles.h"
#include "framework/particles/Particles2.h"

using namespace Pavo;

// The layer's bounds match the 128 x 96 application from SetUp, and as the last child it draws
// over the backdrop. Of the three files the fixture writes, two are counted, so the broken one is
// not among them.
TEST_F(GlobalLayer, LayerSitsOverTheApplicationAboveTheBoards)
{
    EXPECT_EQ(layer, gGlobalParticles);
    EXPECT_EQ(layer->mPriority, 1);
    EXPECT_FALSE(layer->mMouseVisible);
    EXPECT_EQ(layer->GetBounds(), Rect(0, 0, 128, 96));
    EXPECT_TRUE(app->mWidgetManager->HasChild(layer));
    EXPECT_EQ(app->mWidgetManager->mChildren.back(), layer);
    EXPECT_EQ(GetEmitterFiles().size(), 2u);
}

TEST_F(GlobalLayer, SameNameMakesOneTemplateAndIndependentEffectsDrawnInOrder)
{
    // Both effects are made still: no speed, gravity, spread or variation, constant scale and
    // colour, and a 5 s life, so each particle stays on its start point with one pure colour.
    ParticleParams red = BuiltInParams(6, -1);
    ParticleParams blue = red;
    for (ParticleParams* f : {&red, &blue}) {
        f->mSpeedMin = f->mSpeedMax = 0;
        f->mGravityMin = f->mGravityMax = 0;
        f->mSpread = 0;
        f->mScaleVariation = f->mColorVariation = 0;
        f->mScaleEnd = 1;
        f->mRotationEnd = 0;
        f->mLifeMin = f->mLifeMax = 5;
        f->mRate = 100;
    }
    const float r[4] = {1, 0, 0, 1}, b[4] = {0, 0, 1, 1};
    for (int c = 0; c < 4; ++c) {
        red.mStartColor[c] = red.mEndColor[c] = r[c];
        blue.mStartColor[c] = blue.mEndColor[c] = b[c];
    }
    scratch.WriteParams("red", red);
    scratch.WriteParams("blue", blue);
    // Three adds of two names give two templates, but h1 and h3 still get separate effects.
    GlobalParticlesHandle* h1 = layer->AddEffect("red", true);
    GlobalParticlesHandle* h2 = layer->AddEffect("blue", true);
    GlobalParticlesHandle* h3 = layer->AddEffect("red", true);
    ASSERT_TRUE(h1 && h2 && h3);
    EXPECT_EQ(layer->mTemplates.size(), 2u);
    EXPECT_NE(h1->mEffect, h3->mEffect);
    // Only h1 and h2 start here; h3 waits one step so the two red effects differ in age.
    for (GlobalParticlesHandle* h : {h1, h2})
        h->StartAt(Vector2F(60, 40));
    Step();
    DrawFrame();
    // Blue went on after red: blue on top (the strip's cell tinted: red or blue channel only).
    EXPECT_EQ(screen.GetPixelAt(60, 40) & 0xFFFF00, 0u);
    EXPECT_GT(screen.GetPixelAt(60, 40) & 0xFF, 0u);
    // h3 was added last, so once started at the same point it draws above blue and the pixel turns
    // red.
    h3->StartAt(Vector2F(60, 40));
    Step();
    DrawFrame();
    EXPECT_EQ(screen.GetPixelAt(60, 40) & 0x00FFFF, 0u);
    EXPECT_GT(screen.GetPixelAt(60, 40) & 0xFF0000, 0u);
    // The third is independent: one particle younger than the first's.
    EXPECT_EQ(static_cast<Particles*>(h1->mEffect)->GetLiveCount(), 2);
    EXPECT_EQ(static_cast<Particles*>(h3->mEffect)->GetLiveCount(), 1);
}

TEST_F(GlobalLayer, FinishedSlotsLeaveInTheSameUpdateAndTheRestStepOnce)
{
    // A 0.015 s run at rate 100 emits within the first step only, and a 0.995 s life keeps that
    // particle alive through both steps.
    ParticleParams shortRun = BuiltInParams(6, 0.015f);
    shortRun.mRate = 100;
    shortRun.mLifeMin = shortRun.mLifeMax = 0.995f;
    scratch.WriteParams("short", shortRun);
    GlobalParticlesHandle* a = layer->AddEffect("short", false);
    // "instant" has duration 0, so its slot leaves in the first step.
    GlobalParticlesHandle* gone = layer->AddEffect("instant", false);
    GlobalParticlesHandle* c = layer->AddEffect("short", false);
    for (GlobalParticlesHandle* h : {a, gone, c})
        h->StartAt(Vector2F(10, 10));
    Step();
    // Removing the middle slot during the update leaves a and c each stepped exactly once, one
    // particle apiece.
    ASSERT_EQ(layer->mSlots.size(), 2u);
    EXPECT_EQ(gone->mEffect, nullptr);
    EXPECT_EQ(static_cast<Particles*>(a->mEffect)->GetLiveCount(), 1);
    EXPECT_EQ(static_cast<Particles*>(c->mEffect)->GetLiveCount(), 1);
    // The empty handle does nothing and is still freed by its holder.
    gone->StartAt(Vector2F(1, 1));
    gone->SetLooping();
    gone->StopEmitting();
    GlobalParticlesHandle::Delete(gone);
    Step();
    EXPECT_EQ(static_cast<Particles*>(a->mEffect)->GetLiveCount(), 1); // the clock ran out: no more
    EXPECT_EQ(static_cast<Particles*>(c->mEffect)->GetLiveCount(), 1);
    GlobalParticlesHandle::Delete(a);
    GlobalParticlesHandle::Delete(c);
}

TEST_F(GlobalLayer, DeletedHandleLeavesItsEffectRunningUntilRemoveAll)
{
    // kept is never started, owned belongs to the list and loops, and dropped is started and then
    // released at once.
    GlobalParticlesHandle* kept = layer->AddEffect("spark", false);
    GlobalParticlesHandle* owned = layer->AddEffect("glow", true);
    GlobalParticlesHandle* dropped = layer->AddEffect("spark", false);
    dropped->StartAt(Vector2F(30, 30));
    owned->StartAt(Vector2F(30, 30));
    owned->SetLooping();
    GlobalParticlesHandle::Delete(dropped);
    for (int i = 0; i < 200; ++i)
        Step();
    // Over 200 steps (2 s) no slot leaves: the unstarted one stays, and spark's duration -1 keeps
    // the dropped one running without its handle.
    ASSERT_EQ(layer->mSlots.size(), 3u);
    EXPECT_EQ(layer->mSlots[2].mHandle, nullptr);
    EXPECT_GT(static_cast<Particles*>(layer->mSlots[2].mEffect)->GetLiveCount(), 0);
    // Clears every slot, frees the list-owned handle with it, and empties the outside handle,
    // which its holder still deletes.
    layer->RemoveAllEffects();
    EXPECT_TRUE(layer->mSlots.empty());
    // The list-owned handle went with its slot (ASan would see it otherwise); the kept one is empty.
    EXPECT_EQ(kept->mEffect, nullptr);
    kept->StartAt(Vector2F(0, 0));
    GlobalParticlesHandle::Delete(kept);
}

TEST_F(GlobalLayer, InterruptedLibraryEffectLeavesInTheUpdateItFinishes)
{
    // "ticker" comes from the library text, so its effect belongs to the other engine.
    GlobalParticlesHandle* h = layer->AddEffect("ticker", false);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(h->mEffect->IsBuiltInEngine());
    h->StartAt(Vector2F(64, 48));
    for (int i = 0; i < 20; ++i)
        Step();
    h->StopEmitting();
    int steps = 0;
    // Each pass asserts particles remain before stepping, so the slot may leave only in the update
    // where the last ones go; 1000 steps bound the loop.
    while (h->mEffect && steps < 1000) {
        Particles2* effect = static_cast<Particles2*>(h->mEffect);
        const bool lastOnes = Magic_GetParticlesTypeCount(effect->GetEmitter()) > 0;
        ASSERT_TRUE(lastOnes);
        Step();
        ++steps;
    }
    EXPECT_LT(steps, 1000);
    EXPECT_TRUE(layer->mSlots.empty());
    GlobalParticlesHandle::Delete(h);
}

TEST_F(GlobalLayer, WholeRunsOfBothEnginesRepeatFrameForFrame)
{
    struct Run
    {
        std::vector<uint64_t> hashes;
        std::vector<size_t> slots;
        std::vector<int> live;
    };
    // Each run reseeds rand and ends with RemoveAllEffects, so the second run starts from the same
    // seed and an empty slot list.
    auto run = [&] {
        Run r;
        srand(77);
        const char* names[] = {"spark", "puff", "glow", "ticker", "bare"};
        int k = 0;
        for (const char* name : names) {
            // List-owned handles, freed by the RemoveAllEffects that ends the run.
            GlobalParticlesHandle* h = layer->AddEffect(name, true);
            // Effects start at x = 20, 40, 60, 80, 100 on row 48.
            h->StartAt(Vector2F(20.0f + 20.0f * static_cast<float>(k++), 48));
        }
        for (int frame = 0; frame < 80; ++frame) {
            Step();
            r.hashes.push_back(DrawFrame());
            r.slots.push_back(layer->mSlots.size());
            int live = 0;
            for (const EffectSlot& slot : layer->mSlots)
                if (slot.mEffect->IsBuiltInEngine())
                    live += static_cast<Particles*>(slot.mEffect)->GetLiveCount();
            r.live.push_back(live);
        }
        layer->RemoveAllEffects();
        return r;
    };
    const Run first = run();
    const Run second = run();
    EXPECT_EQ(first.hashes, second.hashes);
    EXPECT_EQ(first.slots, second.slots);
    EXPECT_EQ(first.live, second.live);
    // The picture moves, and the short effects finished on the way.
    EXPECT_NE(first.hashes[10], first.hashes[40]);
    EXPECT_LT(first.slots.back(), first.slots.front());
    EXPECT_GT(first.live[10], 0);
}

TEST_F(GlobalLayer, MovedHandleEmitsAtItsNewPlaceWhileLiveParticlesStay)
{
    GlobalParticlesHandle* h = layer->AddEffect("spark", false);
    h->StartAt(Vector2F(20, 20));
    for (int i = 0; i < 5; ++i)
        Step();
    h->MoveTo(Vector2F(100, 70));
    for (int i = 0; i < 5; ++i)
        Step();
    DrawFrame();
    // Any non-black RGB in a 17 x 17 square around the point; the backdrop paints everything else
    // black.
    auto litNear = [&](int cx, int cy) {
        for (int y = cy - 8; y <= cy + 8; ++y)
            for (int x = cx - 8; x <= cx + 8; ++x)
                if (screen.GetPixelAt(x, y) & 0xFFFFFFu)
                    return true;
        return false;
    };
    EXPECT_TRUE(litNear(20, 20)) << "live particles stay where they are";
    EXPECT_TRUE(litNear(100, 70)) << "new ones come from the new place";
    // The midpoint between the two places stays dark, so live particles were not carried along by
    // the move.
    EXPECT_FALSE(litNear(60, 45));
    // Once the slot is gone the move does nothing.
    layer->RemoveAllEffects();
    EXPECT_EQ(h->mEffect, nullptr);
    h->MoveTo(Vector2F(5, 5));
    GlobalParticlesHandle::Delete(h);
}

TEST_F(GlobalLayer, SlotDrawnByItsHolderIsLeftAloneUntilTheHandleIsDeleted)
{
    // Still particles with a 0.05 s life: five 10 ms steps empty the effect once emission stops.
    ParticleParams red = BuiltInParams(6, -1);
    red.mSpeedMin = red.mSpeedMax = 0;
    red.mGravityMin = red.mGravityMax = 0;
    red.mLifeMin = red.mLifeMax = 0.05f;
    red.mRate = 100;
    scratch.WriteParams("red", red);
    GlobalParticlesHandle* held = layer->AddEffect("red", false);
    ASSERT_NE(held, nullptr);
    held->StartAt(Vector2F(60, 40));
    held->SetDrawnByHolder();
    auto* effect = static_cast<Particles*>(held->mEffect);
    // Taken before any step: only the backdrop is in this frame.
    const uint64_t empty = DrawFrame();
    for (int i = 0; i < 10; ++i)
        Step();
    // Neither stepped nor drawn by the layer.
    EXPECT_EQ(effect->GetLiveCount(), 0);
    EXPECT_EQ(DrawFrame(), empty);
    // The holder steps it: it has particles, and the layer still does not draw them.
    effect->Update(0.01f);
    ASSERT_GT(effect->GetLiveCount(), 0);
    // No Step runs before this draw, so the backdrop is marked dirty by hand as its Update would
    // do, forcing a full redraw.
    backdrop.Invalidate();
    EXPECT_EQ(DrawFrame(), empty);
    // Deleted after stopping: the slot is the layer's again and its particles run out there.
    held->StopEmitting();
    GlobalParticlesHandle::Delete(held);
    backdrop.Invalidate();
    // Once the handle is deleted, the layer draws the held particles again, so the frame differs
    // from the empty one.
    EXPECT_NE(DrawFrame(), empty);
    for (int i = 0; i < 20 && !layer->mSlots.empty(); ++i)
        Step();
    EXPECT_TRUE(layer->mSlots.empty());
}
