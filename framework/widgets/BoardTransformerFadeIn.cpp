/*
 * A cross-fade timed by [Game] "ScreenFade". Begin snapshots the new board once, Advance adds up
 * the time, and Draw lays the snapshot over the live old board with an alpha that rises with
 * progress.
 */
#include "framework/widgets/BoardTransformerFadeIn.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"
#include "framework/resources/IniFile.h"

namespace Pavo {

BoardTransformerFadeIn::BoardTransformerFadeIn() : mDuration(GameIniGetFloat("Game", "ScreenFade", 0.0f)) {}

BoardTransformerFadeIn::~BoardTransformerFadeIn()
{
    delete mSnapshot;
}

void BoardTransformerFadeIn::Begin()
{
    // Needs mNewBoard, which the factory guarantees for this kind. The new board is drawn only
    // here, so changes to it during the fade do not show.
    mSnapshot = TakeSnapshot(mNewBoard, mNewBoard->mWidth, mNewBoard->mHeight);
}

void BoardTransformerFadeIn::Advance(float seconds)
{
    if (mDisabled)
        return;
    mElapsed += seconds;
    if (FadeFinished(mElapsed, mDuration))
        Finish();
}

void BoardTransformerFadeIn::Draw(Graphics& graphics)
{
    DrawBoard(graphics, mOldBoard);
    Graphics fading = ParentGraphics(graphics);
    // With colourising, white at alpha = progress scales the snapshot's opacity. At t 0.5 it is
    // half opaque.
    fading.mColor = Color::WithAlpha(Color::White, Progress(mElapsed, mDuration));
    fading.mColorizeImages = true;
    fading.DrawImageAt(mSnapshot, mNewBoard->mX, mNewBoard->mY);
}

} // namespace Pavo
