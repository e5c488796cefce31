/*
 * Fades through black, timed by [Game] "ScreenFade". Advance adds up the time, Draw picks which
 * board lies beneath, and DrawAfterChildren lays the black of the right strength over that board.
 */
#include "framework/widgets/BoardTransformerFade.h"

#include "framework/resources/IniFile.h"

namespace Pavo {

// A missing key gives a zero duration. Progress then reports 1, so the fade finishes at its first
// update.
BoardTransformerFade::BoardTransformerFade() : mDuration(GameIniGetFloat("Game", "ScreenFade", 0.0f)) {}

void BoardTransformerFade::Advance(float seconds)
{
    if (mDisabled)
        return;
    mElapsed += seconds;
    if (FadeFinished(mElapsed, mDuration))
        Finish();
}

void BoardTransformerFade::Draw(Graphics& graphics)
{
    const float t = Progress(mElapsed, mDuration);
    // Past half time without a new board the screen stays black over the old one.
    DrawBoard(graphics, t < 0.5f || !mNewBoard ? mOldBoard : mNewBoard);
}

void BoardTransformerFade::DrawAfterChildren(Graphics& graphics)
{
    const float t = Progress(mElapsed, mDuration);
    // For example, at t 0.25 the black has alpha 0.5 over the old board. At t 0.75 with a new
    // board it is 0.5 again over the new one, clearing to 0 at t 1.
    if (t < 0.5f)
        DrawBoardOverlay(graphics, mOldBoard, Color::WithAlpha(Color::Black, 2.0f * t));
    else if (mNewBoard)
        DrawBoardOverlay(graphics, mNewBoard, Color::WithAlpha(Color::Black, 1.0f - (t - 0.5f) * 2.0f));
    else
        DrawBoardOverlay(graphics, mOldBoard, Color::Black);
}

} // namespace Pavo
