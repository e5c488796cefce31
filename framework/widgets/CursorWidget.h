// The cursor the game draws itself: installed as the manager's top widget, updated and drawn after
// the whole tree at the last mouse position, optionally pulsing in size.
#pragma once

#include "framework/widgets/Widget.h"

#include <cstdint>

namespace Pavo {

class CursorWidget : public Widget
{
public:
    Image* mCursorImage = nullptr;
    // Drawn instead while mUseAltImage is set; the pulse then stops.
    Image* mAltCursorImage = nullptr;
    int32_t mUseAltImage = 0;
    bool mPulsing = false;
    float mCursorScale = 1.0f;
    float mPulsePhase = 0.0f;
    // The scale at the top of the pulse.
    float mMaxPulseScale = 1.0f;

    CursorWidget();

    void Update() override;
    void Draw(Graphics& graphics) override;
};

} // namespace Pavo
