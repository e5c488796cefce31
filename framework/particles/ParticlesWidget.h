// A widget that shows one effect inside a popup field and takes itself off the screen when the
// effect is over. Its owner tints it with its appear colour and keeps the set of such widgets.
#pragma once

#include "framework/graphics/Color.h"
#include "framework/widgets/Widget.h"

#include <set>

namespace Pavo {

class ParticlesCommon;
class ParticlesWidget;

// What a particle widget needs of the field it lives in. The owner's destructor clears the owner
// of every widget still in its set, so those draw untinted from then on.
class ParticlesWidgetOwner
{
public:
    virtual Color GetAppearColor() = 0;

    void AddParticlesWidget(ParticlesWidget* widget) { mParticleWidgets.insert(widget); }
    void ForgetParticlesWidget(ParticlesWidget* widget) { mParticleWidgets.erase(widget); }
    const std::set<ParticlesWidget*>& GetParticlesWidgets() const { return mParticleWidgets; }

protected:
    ParticlesWidgetOwner() = default;
    ~ParticlesWidgetOwner();

private:
    std::set<ParticlesWidget*> mParticleWidgets;
};

class ParticlesWidget : public Widget
{
public:
    // Takes the effect; the owner is not owned and may be null.
    ParticlesWidget(ParticlesCommon* effect, ParticlesWidgetOwner* owner);
    ~ParticlesWidget() override;

    void Update() override;
    void Draw(Graphics& g) override;

    void ClearOwner() { mOwner = nullptr; }

    ParticlesCommon* mEffect;
    ParticlesWidgetOwner* mOwner;
    bool mDismissed = false;
};

} // namespace Pavo
