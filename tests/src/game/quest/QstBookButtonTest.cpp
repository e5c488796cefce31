// The HUD's diary button: its resting size, the pulse while a new note is unread and the fade back,
// the immediate sizes, and the "notebook" effect: one per new note while none runs, started at
// the button's centre, advanced with the updates and drawn only over the button's image.
#include "QstBookTestSupport.h"

#include "src/game/quest/QstBookButton.h"

#include "framework/particles/Particles.h"
#include "framework/particles/ParticlesCommon.h"

#include <algorithm>
#include <cmath>

using namespace Pavo;
using namespace QuestTest;

namespace {

class BookButton : public BookFixture
{
protected:
    // The diary button as the board makes it, from two layers of a layout, in the manager.
    QstBookButton* MakeButton()
    {
        auto* button = new QstBookButton(nullptr);
        button->TakeLayerImages(mLayout->FindLayer("book/book_in"), mLayout->FindLayer("book/book_gl"));
        mManager->AddChild(button);
        return button;
    }
    // The scale after each of `count` updates.
    std::vector<float> Scales(QstBookButton* button, int count)
    {
        std::vector<float> scales;
        for (int i = 0; i < count; ++i) {
            Step();
            scales.push_back(button->mScale);
        }
        return scales;
    }
};

} // namespace

TEST_F(BookButton, PulsesWhileANoteIsUnread)
{
    QstBookButton* button = MakeButton();
    EXPECT_EQ(button->mId, 143);
    EXPECT_EQ(button->mScale, 0.7f);
    for (float s : Scales(button, 30))
        EXPECT_EQ(s, 0.7f);

    button->SetNewRecordFlag(true, false);
    // The glow fades in over 20 updates, then the pulse runs between 0.9 and 1.0.
    const std::vector<float> rising = Scales(button, 20);
    for (size_t i = 1; i < rising.size(); ++i)
        EXPECT_GT(rising[i], rising[i - 1]) << i;
    EXPECT_NEAR(rising.front(), 0.71f, 1e-5);
    EXPECT_EQ(button->mGlow, 1.0f);
    const std::vector<float> pulse = Scales(button, 300);
    EXPECT_NEAR(*std::min_element(pulse.begin(), pulse.end()), 0.9f, 1e-3);
    EXPECT_NEAR(*std::max_element(pulse.begin(), pulse.end()), 1.0f, 1e-3);
    for (float s : pulse) {
        EXPECT_GE(s, 0.9f - 1e-5f);
        EXPECT_LE(s, 1.0f + 1e-5f);
    }
    // Once every 100 updates: half a period apart it stands at the other end.
    for (size_t i = 0; i + 100 < pulse.size(); i += 7)
        EXPECT_NEAR(pulse[i], pulse[i + 100], 1e-3) << i;
    const size_t top = std::max_element(pulse.begin(), pulse.begin() + 100) - pulse.begin();
    EXPECT_NEAR(pulse[top + 50], 0.9f, 1e-3);

    // Read: back to rest in 20 updates, and the phase starts over.
    button->SetNewRecordFlag(false, false);
    const std::vector<float> falling = Scales(button, 40);
    EXPECT_EQ(falling.back(), 0.7f);
    EXPECT_EQ(falling[19], 0.7f);
    EXPECT_GT(falling[18], 0.7f);
    EXPECT_EQ(button->mPhase, 0.0f);
}

TEST_F(BookButton, ImmediateSizesStartNoEffect)
{
    QstBookButton* button = MakeButton();
    button->SetNewRecordFlag(true, true);
    EXPECT_EQ(button->mScale, 1.0f);
    EXPECT_TRUE(button->mNewRecord);
    EXPECT_EQ(button->mEffect, nullptr);
    button->SetNewRecordFlag(false, true);
    EXPECT_EQ(button->mScale, 0.7f);
    EXPECT_FALSE(button->mNewRecord);
    EXPECT_EQ(button->mEffect, nullptr);
    // A flag cleared without a new note starts nothing either.
    button->SetNewRecordFlag(false, false);
    EXPECT_EQ(button->mEffect, nullptr);
}

TEST_F(BookButton, OneNotebookEffectPerNoteWhileNoneRuns)
{
    QstBookButton* button = MakeButton();
    button->SetNewRecordFlag(true, false);
    ASSERT_NE(button->mEffect, nullptr);
    ParticlesCommon* first = button->mEffect.get();
    ASSERT_TRUE(first->IsBuiltInEngine()) << "the sample content's \"notebook\" effect";
    EXPECT_TRUE(static_cast<Particles*>(first)->IsLoaded());
    // Another note while it runs: the same effect goes on.
    button->SetNewRecordFlag(true, false);
    EXPECT_EQ(button->mEffect.get(), first);

    // It starts at the button's centre and runs 0.01 s per update.
    Step(3);
    auto* particles = static_cast<Particles*>(button->mEffect.get());
    EXPECT_NEAR(particles->GetClock(), 0.03f, 1e-4);
    ASSERT_NE(particles->FirstParticle(), nullptr);
    const Particle* p = particles->FirstParticle();
    EXPECT_LT(std::hypot(p->mX - button->mWidth * 0.5f, p->mY - button->mHeight * 0.5f), 12.0f)
        << p->mX << "," << p->mY << " in a " << button->mWidth << "x" << button->mHeight << " button";

    // Finished, it goes; the next note starts a new one.
    ASSERT_TRUE(StepUntil([&] { return button->mEffect == nullptr; }));
    EXPECT_GT(button->mScale, 0.9f - 1e-5f) << "the pulse outlives the effect";
    button->SetNewRecordFlag(true, false);
    EXPECT_NE(button->mEffect, nullptr);
}

TEST_F(BookButton, EffectIsDrawnOnlyOverTheButtonImage)
{
    // A plain white particle strip, so the effect leaves pixels behind. The glow face is larger than
    // the book face it surrounds: the effect stays on the book.
    auto* strip = new MemoryImage();
    Fill(*strip, 8, 8, 0xFFFFFFFFu);
    IMAGE_PARTS = strip;
    QstBookButton* button = MakeButton();
    button->SetNewRecordFlag(true, true);
    button->SetNewRecordFlag(true, false);
    ASSERT_NE(button->mEffect, nullptr);
    // Long enough for the fastest stars to leave the book face.
    Step(70);
    ASSERT_NE(button->mEffect, nullptr);

    Redraw();
    const std::vector<uint32_t> with = Pixels(*mScreen);
    std::unique_ptr<ParticlesCommon> effect = std::move(button->mEffect);
    Redraw();
    const std::vector<uint32_t> without = Pixels(*mScreen);
    button->mEffect = std::move(effect);

    const Rect image(button->mX + button->mNormalOffset.mX, button->mY + button->mNormalOffset.mY,
                     button->mNormalImage->mWidth, button->mNormalImage->mHeight);
    int inside = 0, outside = 0;
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x)
            if (with[y * kScreenW + x] != without[y * kScreenW + x])
                ++(image.ContainsXY(x, y) ? inside : outside);
    ASSERT_EQ(button->GetBounds(), Rect(10, 390, 80, 60));
    EXPECT_EQ(image, Rect(20, 400, 60, 40));
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
    button->mEffect.reset();
    IMAGE_PARTS = nullptr;
    delete strip;
}
