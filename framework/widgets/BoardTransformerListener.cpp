/*
 * The default end-of-transition handler ignores the call. Listeners override it.
 */
#include "framework/widgets/BoardTransformerListener.h"

namespace Pavo {

void BoardTransformerListener::OnTransformEnded() {}

} // namespace Pavo
