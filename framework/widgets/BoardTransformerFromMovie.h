// Through white out of a movie: to_movie with the two movie fade times swapped.
#pragma once

#include "framework/widgets/BoardTransformerToMovie.h"

namespace Pavo {

class BoardTransformerFromMovie : public BoardTransformerToMovie
{
public:
    float GetPhase1() const override;
    float GetPhase2() const override;
};

} // namespace Pavo
