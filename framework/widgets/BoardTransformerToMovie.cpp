/*
 * A two-phase transition through white, with both phase lengths from [Game] movie fade times.
 * Advance adds up the time, Draw chooses the board beneath, and DrawAfterChildren lays white over
 * it. The phases come from virtual getters, so a subclass can swap them.
 */
#include "framework/widgets/BoardTransformerToMovie.h"

#include "framework/resources/IniFile.h"

namespace Pavo {

BoardTransformerToMovie::BoardTransformerToMovie()
    : mMovieFadeInTime(GameIniGetFloat("Game", "MovieFadeInTime", 0.0f)),
      mMovieFadeOutTime(GameIniGetFloat("Game", "MovieFadeOutTime", 0.0f))
{
}

float BoardTransformerToMovie::GetPhase1() const
{
    return mMovieFadeInTime;
}

float BoardTransformerToMovie::GetPhase2() const
{
    return mMovieFadeOutTime;
}

void BoardTransformerToMovie::Advance(float seconds)
{
    if (mDisabled)
        return;
    mElapsed += seconds;
    const float phase1 = GetPhase1();
    // With phases 1 and 2 seconds, this ends at 3 seconds elapsed with a new board, or at 1 second
    // without one.
    if (phase1 + GetPhase2() <= mElapsed || (!mNewBoard && phase1 <= mElapsed))
        Finish();
}

void BoardTransformerToMovie::Draw(Graphics& graphics)
{
    // Exactly at the phase boundary the old board is still shown, at full white.
    DrawBoard(graphics, mElapsed <= GetPhase1() || !mNewBoard ? mOldBoard : mNewBoard);
}

void BoardTransformerToMovie::DrawAfterChildren(Graphics& graphics)
{
    const float phase1 = GetPhase1();
    if (mElapsed <= phase1) {
        DrawBoardOverlay(graphics, mOldBoard, Color::WithAlpha(Color::White, Progress(mElapsed, phase1)));
    } else if (mNewBoard) {
        // With phases 1 and 2, elapsed 2 is halfway through the second phase, so the white has
        // alpha 0.5.
        const float fraction = 1.0f - Progress(mElapsed - phase1, GetPhase2());
        DrawBoardOverlay(graphics, mNewBoard, Color::WithAlpha(Color::White, fraction));
    } else {
        // Past the whitening without a board to show: the white it ended on.
        DrawBoardOverlay(graphics, mOldBoard, Color::White);
    }
}

} // namespace Pavo
