// A tween that moves linearly from one value to another over a duration (seconds).
#pragma once

#include "framework/widgets/FloatTransformer.h"

namespace Pavo {

class FloatTrLine : public FloatTransformer
{
public:
    float mFrom = 0.0f;
    float mTo = 0.0f;
    // Not clamped: it may run past the end; the reported value is.
    float mCurrent = 0.0f;
    // Finish on reaching the end (reporting exactly the end value).
    bool mClamp = true;

    // A duration that is not positive finishes at the first step with the value `to`.
    FloatTrLine(float from, float to, float duration, int id);

    float GetInitialValue() override;
    void Step(float frameTime, float elapsed, float speed, float& value, bool& done) override;

private:
    bool mImmediate = false;
};

} // namespace Pavo
