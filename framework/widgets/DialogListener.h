// How dialogs report their buttons: by dialog id and button id.
#pragma once

#include <cstdint>

namespace Pavo {

class DialogListener
{
public:
    virtual ~DialogListener() = default;

    virtual void OnDialogButtonPressed(int32_t dialogId, int32_t buttonId);
    virtual void OnDialogButtonReleased(int32_t dialogId, int32_t buttonId);
};

} // namespace Pavo
