// What a popup field asks of the game board's avatar after a click: the face to show.
#pragma once

#include <cstdint>

namespace Pavo {

class AvatarFaceRequest
{
public:
    enum Outcome : int32_t
    {
        // A click on something with an action.
        kClickedAction = 1,
        // A click on nothing, or a use that ran nothing.
        kClickedNothing = 2,
        // A use that ran an action.
        kUsedItem = 3,
    };

    virtual ~AvatarFaceRequest() = default;
    virtual void RequestFace(int32_t outcome) = 0;
};

} // namespace Pavo
