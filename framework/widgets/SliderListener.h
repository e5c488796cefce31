// How a slider reports its value, by its id.
#pragma once

#include <cstdint>

namespace Pavo {

class SliderListener
{
public:
    virtual ~SliderListener() = default;

    virtual void OnSliderChanged(int32_t id, double value);
};

} // namespace Pavo
