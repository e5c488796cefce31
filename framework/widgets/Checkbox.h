// A two-state box: any button press toggles it. Drawn from two images, from two cells of one
// image, or as a framed square with a cross.
#pragma once

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/Widget.h"

#include <cstdint>

namespace Pavo {

class CheckboxListener;

class Checkbox : public Widget
{
public:
    // May be null.
    CheckboxListener* mListener;
    int32_t mId = 0;
    bool mChecked = false;
    Image* mUncheckedImage = nullptr;
    Image* mCheckedImage = nullptr;
    // Cells of mUncheckedImage.
    Rect mCheckedRect{0, 0, 0, 0};
    Rect mUncheckedRect{0, 0, 0, 0};
    Color mOutlineColour = Color(255, 255, 255, 255);
    Color mInsideColour = Color(80, 80, 80, 255);
    Color mCheckColour = Color(255, 255, 0, 255);

    explicit Checkbox(CheckboxListener* listener);

    void Draw(Graphics& graphics) override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count) override;

    // Stores the state; the listener hears of it only when tell is set.
    virtual void SetChecked(bool checked, bool tell);
    virtual bool IsChecked() const;
};

} // namespace Pavo
