// The effect widget in a field: tinted by its owner, drawn in application coordinates, dismissed
// once when its effect is over; its owner going first; and the hint compass's ready effect.
#include "GlobalLayerFixture.h"

#include "framework/particles/Particles2.h"
#include "framework/particles/ParticlesWidget.h"
#include "framework/particles/StartReadyEffect.h"

#include <memory>

using namespace Pavo;

namespace {

class Field : public Widget, public ParticlesWidgetOwner
{
public:
    Color GetAppearColor() override { return mAppear; }
    Color mAppear = Color(255, 255, 255, 255);
};

class Probe : public ParticlesWidget
{
public:
    Probe(ParticlesCommon* effect, ParticlesWidgetOwner* owner, int* deleted)
        : ParticlesWidget(effect, owner), mDeleted(deleted)
    {
    }
    ~Probe() override { ++*mDeleted; }
    int* mDeleted;
};

} // namespace

TEST_F(GlobalLayer, ParticlesWidgetIsTintedPlacedAndDismissedOnce)
{
    Field field;
    field.SetBounds(40, 30, 60, 40);
    app->mWidgetManager->AddChild(&field);
    int deleted = 0;
    ParticlesCommon* effect = CreateParticleEffect("glow");
    effect->StartAt(Vector2F(20, 20));
    auto* widget = new Probe(effect, &field, &deleted);
    EXPECT_EQ(widget->GetBounds(), Rect(0, 0, 128, 96));
    EXPECT_FALSE(widget->mMouseVisible);
    field.AddChild(widget);
    field.AddParticlesWidget(widget);
    field.mAppear = Color(0, 255, 0, 255);
    Step();
    DrawFrame();
    // At (20, 20) of the application, not of the field; green only.
    const uint32_t px = screen.GetPixelAt(20, 20);
    EXPECT_GT((px >> 8) & 0xFF, 200u);
    EXPECT_EQ(px & 0xFF00FF, 0u);
    EXPECT_EQ(screen.GetPixelAt(60, 50) & 0xFFFFFF, 0u);

    // The glow ends; the widget leaves the tree in that update and is deleted once.
    effect->StopEmitting();
    int steps = 0;
    while (!widget->mDismissed && steps++ < 200)
        app->mWidgetManager->UpdateFrame();
    ASSERT_TRUE(widget->mDismissed);
    EXPECT_FALSE(field.HasChild(widget));
    widget->Update(); // again before the deletion: nothing more
    app->SweepDeferredDeletes();
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(field.GetParticlesWidgets().empty());
    app->mWidgetManager->RemoveChild(&field);
}

TEST_F(GlobalLayer, ParticlesWidgetOutlivingItsOwnerDrawsUntinted)
{
    int deleted = 0;
    ParticlesCommon* effect = CreateParticleEffect("glow");
    effect->StartAt(Vector2F(20, 20));
    std::unique_ptr<Probe> widget;
    {
        Field field;
        field.mAppear = Color(255, 0, 0, 255);
        widget = std::make_unique<Probe>(effect, &field, &deleted);
        field.AddParticlesWidget(widget.get());
    }
    EXPECT_EQ(widget->mOwner, nullptr);
    widget->Update();
    Graphics g(&screen);
    widget->Draw(g);
    const uint32_t px = screen.GetPixelAt(20, 20);
    EXPECT_GT(px & 0xFF, 200u); // white: blue as well as red
    EXPECT_GT((px >> 16) & 0xFF, 200u);
    widget.reset();
    EXPECT_EQ(deleted, 1);
}

TEST_F(GlobalLayer, ReadyEffectStartsOnceAtTheCentreOfTheBackImage)
{
    MemoryImage back;
    back.CreateBlank(40, 30);
    ParticlesCommon* current = nullptr;
    StartReadyEffect(current, "glow", &back);
    ASSERT_NE(current, nullptr);
    ParticlesCommon* first = current;
    StartReadyEffect(current, "glow", &back);
    EXPECT_EQ(current, first);
    EXPECT_EQ(static_cast<Particles2*>(current)->GetPosition().mX, 20.0f);
    EXPECT_EQ(static_cast<Particles2*>(current)->GetPosition().mY, 15.0f);
    EXPECT_TRUE(static_cast<Particles2*>(current)->IsStarted());
    // Once the compass dropped the finished effect, the next charge starts a new one.
    delete current;
    current = nullptr;
    StartReadyEffect(current, "spark", &back);
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->IsBuiltInEngine());
    delete current;
}
