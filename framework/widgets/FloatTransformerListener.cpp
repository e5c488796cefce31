/*
 * Empty defaults, so a listener overrides only the calls it cares about.
 */
#include "framework/widgets/FloatTransformerListener.h"

namespace Pavo {

void FloatTransformerListener::OnTransformValue(FloatTransformer*, float, int) {}

void FloatTransformerListener::OnTransformFinished(FloatTransformer*, int) {}

} // namespace Pavo
