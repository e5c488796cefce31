/*
 * Swaps the phases: the whitening uses MovieFadeOutTime and the clearing uses MovieFadeInTime.
 */
#include "framework/widgets/BoardTransformerFromMovie.h"

namespace Pavo {

float BoardTransformerFromMovie::GetPhase1() const
{
    return mMovieFadeOutTime;
}

float BoardTransformerFromMovie::GetPhase2() const
{
    return mMovieFadeInTime;
}

} // namespace Pavo
