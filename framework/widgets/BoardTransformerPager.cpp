#include "framework/widgets/BoardTransformerPager.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"
#include "framework/resources/IniFile.h"

namespace Pavo {

BoardTransformerPager::BoardTransformerPager() : mDuration(GameIniGetFloat("Game", "ScreenFade", 0.0f)) {}

BoardTransformerPager::~BoardTransformerPager()
{
    delete mSnapshot;
}

void BoardTransformerPager::Begin()
{
    mSnapshot = TakeSnapshot(mOldBoard, SNAPSHOT_WIDTH, SNAPSHOT_HEIGHT);
    mMesh.Build();
    // A draw may come before the first update: it shows the page as it lies now, not unset corners.
    mMesh.Update(Progress(mElapsed, mDuration), GetBounds());
}

void BoardTransformerPager::Advance(float seconds)
{
    mElapsed += seconds;
    mMesh.Update(Progress(mElapsed, mDuration), GetBounds());
    if (FadeFinished(mElapsed, mDuration))
        Finish();
}

void BoardTransformerPager::Draw(Graphics& graphics)
{
    if (mNewBoard) {
        DrawBoard(graphics, mNewBoard);
    } else {
        Graphics black(graphics);
        black.mColor = Color::Black;
        black.FillRectangle(0, 0, mWidth, mHeight);
    }
    // The mesh lies in the parent's coordinates, like the bounds it was laid out over.
    Graphics page = ParentGraphics(graphics);
    mMesh.Draw(page, mSnapshot);
}

} // namespace Pavo
