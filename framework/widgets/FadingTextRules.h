// The text rules the tool tip and the message bubble share: a new text waits for the shown one to
// fade out, the same text only refreshes the display time, an empty text fades the shown one out in
// place, and a text whose time is up is replaced by the empty text. T has mEmpty, mFade, mShownText,
// mPendingText, mDisplayTime and a Layout() that makes the pending text the shown one.
#pragma once

#include "framework/graphics/Color.h"
#include "framework/widgets/StepTowards.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace Pavo {

// How fast a text fades, per second of frame time.
constexpr float kTextFadeRate = 10.0f;

template <class T> void SetFadingText(T& widget, const std::wstring& text, float displayTime)
{
    widget.mDisplayTime = displayTime;
    widget.mEmpty = text.empty();
    if (text != widget.mShownText) {
        widget.mPendingText = text;
        if (widget.mShownText.empty())
            widget.Layout();
    } else {
        widget.mPendingText.clear();
    }
}

// Steps the fade; false when no text is shown (nothing else is to happen this frame).
template <class T> bool StepFadingText(T& widget, float frameTime)
{
    if (widget.mShownText.empty())
        return false;
    const float step = frameTime * kTextFadeRate;
    if (!widget.mPendingText.empty()) {
        widget.mFade -= step;
        if (widget.mFade <= 0)
            widget.Layout();
    } else {
        StepTowards(widget.mFade, step, widget.mEmpty ? 0.0f : 1.0f);
    }
    return true;
}

// After the frame's other work: the text's time running out starts its fade-out.
template <class T> void CountDownFadingText(T& widget, float frameTime)
{
    if (!widget.mShownText.empty() && StepTowards(widget.mDisplayTime, frameTime, 0.0f))
        widget.SetText(std::wstring(), -1.0f);
}

// An alpha byte from the fade and a factor.
inline int32_t FadeAlpha(float fade, float factor)
{
    return std::clamp(static_cast<int32_t>(std::trunc(fade * factor * 255.0f)), 0, 255);
}

// The colour with the alpha of the fade and a factor.
inline Color Faded(const Color& colour, float fade, float factor)
{
    Color c = colour;
    c.mAlpha = FadeAlpha(fade, factor);
    return c;
}

} // namespace Pavo
