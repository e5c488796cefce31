// The HUD's progress bar: the empty bar, and over it as much of the full bar as the player's
// progress reaches.
#pragma once

#include "framework/widgets/Widget.h"

namespace Pavo {
class GuiLayer;
}

class GameProgress : public Pavo::Widget
{
public:
    // Not owned: layers of the interface layout; either may be null.
    Pavo::GuiLayer* mEmpty;
    Pavo::GuiLayer* mFull;

    // Bounds: the union of both layers' rectangles.
    GameProgress(Pavo::GuiLayer* empty, Pavo::GuiLayer* full);

    void Draw(Pavo::Graphics& graphics) override;

    // How many columns of a full image `width` wide show at `progress`: clamped to 0..width in
    // floating point before truncation, so damaged values (NaN, infinities) give an empty or full bar.
    static int32_t ShownColumns(int32_t width, float progress);
};
