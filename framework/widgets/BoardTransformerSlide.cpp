/*
 * A slide driven by one offset. Advance adds up the time, GetOffset turns progress into pixels of
 * the transition's height, and Draw places the old board by that offset and the new board or black
 * one height above it.
 */
#include "framework/widgets/BoardTransformerSlide.h"

#include "framework/graphics/Graphics.h"
#include "framework/resources/IniFile.h"

namespace Pavo {

BoardTransformerSlide::BoardTransformerSlide() : mDuration(GameIniGetFloat("Game", "ScreenFade", 0.0f)) {}

void BoardTransformerSlide::Advance(float seconds)
{
    mElapsed += seconds;
    if (FadeFinished(mElapsed, mDuration))
        Finish();
}

int32_t BoardTransformerSlide::GetOffset() const
{
    // Height 600 at progress 0.5 gives 300. A zero duration gives the full height at once.
    return static_cast<int32_t>(Progress(mElapsed, mDuration) * static_cast<float>(mHeight));
}

void BoardTransformerSlide::Draw(Graphics& graphics)
{
    const float offset = static_cast<float>(GetOffset());
    DrawBoard(graphics, mOldBoard, offset);
    // The incoming board sits one full height above the old one, so its bottom edge meets the old
    // board's top. Offset 300 with height 600 puts it at -300.
    const float above = offset - static_cast<float>(mHeight);
    if (mNewBoard) {
        DrawBoard(graphics, mNewBoard, above);
        return;
    }
    Graphics black(graphics);
    black.mTransY += above;
    black.mColor = Color::Black;
    black.FillRectangle(0, 0, mWidth, mHeight);
}

} // namespace Pavo
