// How buttons report to whoever listens: press, release, hold and hover, by button id.
#pragma once

#include <cstdint>

namespace Pavo {

class ButtonListener
{
public:
    virtual ~ButtonListener() = default;

    // The click-count forms pass the press and the release on to the one-argument forms.
    virtual void OnButtonPressed(int32_t id, int32_t clickCount);
    virtual void OnButtonPressed(int32_t id);
    virtual void OnButtonReleased(int32_t id, int32_t clickCount);
    virtual void OnButtonReleased(int32_t id);
    virtual void OnButtonHeld(int32_t id);
    virtual void OnButtonHoverStart(int32_t id);
    virtual void OnButtonHoverEnd(int32_t id);
    virtual void OnButtonHoverMove(int32_t id, int32_t x, int32_t y);
};

} // namespace Pavo
