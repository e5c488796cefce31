// One open modal layer of the widget manager: the widget it was opened for and the manager's modal
// state when it was opened, restored when it closes.
#pragma once

#include <cstdint>

namespace Pavo {

class Widget;

struct ModalLayerRecord
{
    Widget* mModalWidget = nullptr;
    Widget* mPreviousModal = nullptr;
    Widget* mPreviousFocus = nullptr;
    uint32_t mPreviousBelowModalFlagsAdd = 0;
    uint32_t mPreviousBelowModalFlagsRemove = 0;
};

} // namespace Pavo
