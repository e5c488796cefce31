// Told of a tweened value at every step and of the tween's end. A class that owns several tweens
// tells them apart by pointer and id.
#pragma once

#include "framework/widgets/MessageReceiver.h"

namespace Pavo {

class FloatTransformer;

class FloatTransformerListener : public MessageReceiver
{
public:
    virtual void OnTransformValue(FloatTransformer* transformer, float value, int id);
    // After the last value; not sent when a tween is deleted early.
    virtual void OnTransformFinished(FloatTransformer* transformer, int id);
};

} // namespace Pavo
