// Through white into a movie: the old board whitens over the first phase (the movie fade-in
// time), the new board comes out of the white over the second (the fade-out time). Without a new
// board it ends at full white after the first phase. Frozen while disabled.
#pragma once

#include "framework/widgets/BoardTransformer.h"

namespace Pavo {

class BoardTransformerToMovie : public BoardTransformer
{
public:
    float mElapsed = 0.0f;
    // [Game] "MovieFadeInTime" and "MovieFadeOutTime", seconds.
    float mMovieFadeInTime = 0.0f;
    float mMovieFadeOutTime = 0.0f;

    BoardTransformerToMovie();

    void Advance(float seconds) override;
    void Draw(Graphics& graphics) override;
    void DrawAfterChildren(Graphics& graphics) override;

    // The whitening phase and the clearing phase.
    virtual float GetPhase1() const;
    virtual float GetPhase2() const;
};

} // namespace Pavo
