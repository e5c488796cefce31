// How a scroll bar reports its value, by its id.
#pragma once

#include <cstdint>

namespace Pavo {

class ScrollListener
{
public:
    virtual ~ScrollListener() = default;

    virtual void OnScrollChanged(int32_t id, double value);
};

} // namespace Pavo
