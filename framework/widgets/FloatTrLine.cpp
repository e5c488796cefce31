#include "framework/widgets/FloatTrLine.h"

namespace Pavo {

FloatTrLine::FloatTrLine(float from, float to, float duration, int id)
    : FloatTransformer(id), mFrom(from), mTo(to), mCurrent(from)
{
    // (to - from) / 0 would be infinite, or NaN for equal ends, and the line would never arrive.
    if (duration > 0.0f)
        mSpeed = (to - from) / duration;
    else
        mImmediate = true;
}

float FloatTrLine::GetInitialValue()
{
    return mFrom;
}

void FloatTrLine::Step(float frameTime, float, float speed, float& value, bool& done)
{
    if (mImmediate) {
        mCurrent = mTo;
        value = mTo;
        done = true;
        return;
    }
    mCurrent = frameTime * speed + mCurrent;
    value = mCurrent;
    if (!mClamp)
        return;
    const bool finished = (mTo - mFrom > 0.0f) ? mCurrent >= mTo : mCurrent <= mTo;
    if (finished) {
        value = mTo;
        done = true;
    }
}

} // namespace Pavo
