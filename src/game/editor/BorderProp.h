// One row inside a frame; it does not take the mouse.
#pragma once

#include "src/game/editor/PropertyBase.h"

namespace Pavo {

class BorderProp : public PropertyBase
{
public:
    Color mOutlineColour;
    Color mFillColour;

    BorderProp(PropertyBase* content, const Color& outline, const Color& fill);

    void Draw(Graphics& graphics) override;
};

} // namespace Pavo
