// A horizontal or vertical slider with a value from 0 to 1, drawn from a track image of three
// equal cells (two caps and a tiled middle) and a thumb image. A click on the track jumps there and
// is reported at release; a drag reports every change and once more at release.
#pragma once

#include "framework/widgets/Widget.h"

#include <cstdint>

namespace Pavo {

class Image;
class SliderListener;

class Slider : public Widget
{
public:
    // May be null.
    SliderListener* mListener;
    double mValue = 0;
    int32_t mId;
    // Not owned; either may be null.
    Image* mTrackImage;
    Image* mThumbImage;
    bool mDragging = false;
    // Where the thumb was grabbed, from its left or top edge.
    int32_t mGrabOffsetX = 0;
    int32_t mGrabOffsetY = 0;
    bool mHorizontal = true;

    Slider(Image* trackImage, Image* thumbImage, int32_t id, SliderListener* listener);

    // Clamped to 0 ... 1; the listener is not told.
    virtual void ChangeValue(double value);
    virtual bool AnswersTrue();

    void Draw(Graphics& graphics) override;
    void OnMouseLeave() override;
    void OnMouseMove(int32_t x, int32_t y) override;
    void OnMouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    void OnMouseRelease(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;

protected:
    // Along the slider's direction: the slider's length, the thumb's length and the thumb's start.
    int32_t Length() const;
    int32_t ThumbSize() const;
    int32_t ThumbPos() const;
    // The point's coordinate along the slider's direction.
    int32_t Along(int32_t x, int32_t y) const { return mHorizontal ? x : y; }
    bool OnThumb(int32_t x, int32_t y) const;
};

} // namespace Pavo
