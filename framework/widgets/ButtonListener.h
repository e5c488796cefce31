// How buttons report to whoever listens: press, release, hold and hover, by button id.
#pragma once

#include <cstdint>

namespace Pavo {

class ButtonListener
{
public:
    virtual ~ButtonListener() = default;

    // mouseButton: 0 left, 1 right, 2 middle. These forms pass the press and the release on to the
    // one-argument forms, which most owners override.
    virtual void OnButtonPressed(int32_t id, int32_t mouseButton);
    virtual void OnButtonPressed(int32_t id);
    virtual void OnButtonReleased(int32_t id, int32_t mouseButton);
    virtual void OnButtonReleased(int32_t id);
    // Every update while the button is held down under the mouse.
    virtual void OnButtonHeld(int32_t id);
    virtual void OnButtonHoverStart(int32_t id);
    virtual void OnButtonHoverEnd(int32_t id);
    // x and y in the button's own coordinates.
    virtual void OnButtonHoverMove(int32_t id, int32_t x, int32_t y);
};

} // namespace Pavo
