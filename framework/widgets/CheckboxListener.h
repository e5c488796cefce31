// How a check box reports a change of its state, by its id.
#pragma once

#include <cstdint>

namespace Pavo {

class CheckboxListener
{
public:
    virtual ~CheckboxListener() = default;

    virtual void OnCheckboxChanged(int32_t id, bool checked);
};

} // namespace Pavo
