// The dialogs' button: a caption on a box image stretched as a 3 x 3 grid (or on cells of a sheet
// of such boxes), shifted by a press offset while pressed. Without a box image it is a plain button.
#pragma once

#include "framework/widgets/ButtonWidget.h"

namespace Pavo {

class DialogButton : public ButtonWidget
{
public:
    Image* mBoxImage = nullptr;
    int32_t mPressOffsetX = 1;
    int32_t mPressOffsetY = 1;
    int32_t mLabelOffsetX = 0;
    int32_t mLabelOffsetY = 0;

    DialogButton(int32_t id, ButtonListener* listener);

    void Draw(Graphics& graphics) override;

private:
    void DrawBoxCells(Graphics& graphics, bool pressed);
};

} // namespace Pavo
