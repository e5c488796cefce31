/*
 * Makes the transition end at its first update without drawing anything.
 */
#include "framework/widgets/BoardTransformerEmpty.h"

namespace Pavo {

void BoardTransformerEmpty::Advance(float)
{
    Finish();
}

} // namespace Pavo
