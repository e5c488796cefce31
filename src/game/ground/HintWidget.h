// The HUD's hint compass: a dial that fills clockwise as the player's hint charge grows, with
// wobbling circles and a clock hand. A press on a full compass asks the scene for a hint; a full
// charge starts a particle effect on the compass.
#pragma once

#include "framework/base/Delegate.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/Widget.h"

#include <string>

namespace Pavo {

class GuiLayout;
class HintCharge;
class Image;
class ParticlesCommon;

class HintWidget : public Widget
{
public:
    // Not owned: the player record's.
    HintCharge* mCharge;
    // Asks for a hint; true when one was shown.
    Delegate<bool()> mHintCallback;
    // (text, display time).
    Delegate<void(const std::wstring& text, float seconds)> mToolTipCallback;
    float mHoverHighlight = 0.0f;
    // Not owned: images of the layout's layers; null where the layout lacks the layer.
    Image* mBack = nullptr;
    Image* mBack2 = nullptr;
    Image* mInnerCircle = nullptr;
    Image* mOuterCircle = nullptr;
    Image* mArrow = nullptr;
    Image* mDot = nullptr;
    Image* mGlass = nullptr;
    // Relative to the back image.
    Point mDotPos;
    Point mGlassPos;
    std::string mEffectName;
    // Owned, or null.
    ParticlesCommon* mEffect = nullptr;

    HintWidget(HintCharge* charge, const Delegate<bool()>& hintCallback,
               const Delegate<void(const std::wstring& text, float seconds)>& toolTipCallback, GuiLayout* layout,
               const std::string& effectName);
    // Unbinds the charge's callback while it still points here.
    ~HintWidget() override;

    // The board's per-update call; the widget's own Update does nothing.
    void Tick(float dt);
    // The charge became full: the ready effect, unless one runs.
    void StartReadyEffect();

    void Draw(Graphics& graphics) override;
    // The particle effect over everything, clipped to the whole screen.
    void DrawAfterChildren(Graphics& graphics) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count) override;
    // Where the back image is not transparent (alpha above 10).
    bool HitTest(int32_t x, int32_t y) override;
};

} // namespace Pavo
