#include "framework/widgets/BoardTransformer.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"
#include "framework/widgets/BoardTransformerListener.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetWalkFlags.h"
#include "platform/win32/WinTime.h"

#include <memory>

namespace Pavo {

void BoardTransformer::Advance(float) {}

void BoardTransformer::Begin() {}

void BoardTransformer::Update()
{
    if (mLastUpdateTime == 0)
        mLastUpdateTime = timeGetTime();
    // Unsigned, so the tick counter wrapping round still gives the time that passed.
    const uint32_t passed = static_cast<uint32_t>(timeGetTime() - mLastUpdateTime);
    Advance(static_cast<float>(passed) / 1000.0f);
    mLastUpdateTime = timeGetTime();
    Invalidate();
}

void BoardTransformer::Finish()
{
    if (!mRunning)
        return;
    mRunning = false;
    mOldBoard->mVisible = true;
    if (mNewBoard)
        mNewBoard->mVisible = true;
    if (mListener)
        mListener->OnTransformEnded();
}

float BoardTransformer::Progress(float elapsed, float span)
{
    // elapsed / 0 would be NaN or infinite, and then an undefined alpha or offset.
    return span > 0.0f ? elapsed / span : 1.0f;
}

bool BoardTransformer::FadeFinished(float elapsed, float duration) const
{
    return duration <= elapsed || (!mNewBoard && Progress(elapsed, duration) >= 0.5f);
}

Graphics BoardTransformer::ParentGraphics(const Graphics& graphics) const
{
    Graphics parent(graphics);
    parent.mTransX -= static_cast<float>(mX);
    parent.mTransY -= static_cast<float>(mY);
    return parent;
}

void BoardTransformer::DrawBoard(Graphics& graphics, Widget* board, float dy)
{
    Graphics boardGraphics = ParentGraphics(graphics);
    boardGraphics.mTransX += static_cast<float>(board->mX);
    boardGraphics.mTransY += static_cast<float>(board->mY) + dy;
    // The board is drawn whole over opaque black, as the widget manager draws a board: art that is
    // not quite opaque must not blend with the frame before.
    Graphics base(boardGraphics);
    base.mColor = Color(0, 0, 0, 255);
    base.FillRectangle(0, 0, board->mWidth, board->mHeight);
    WidgetWalkFlags drawOnly;
    drawOnly.mFlags = WIDGETFLAG_DRAW;
    drawOnly.mBelowModalFlags = WIDGETFLAG_DRAW;
    board->DrawTree(drawOnly, boardGraphics);
}

void BoardTransformer::DrawBoardOverlay(Graphics& graphics, Widget* board, const Color& color)
{
    Graphics boardGraphics = ParentGraphics(graphics);
    boardGraphics.mTransX += static_cast<float>(board->mX);
    boardGraphics.mTransY += static_cast<float>(board->mY);
    board->DrawAfterChildren(boardGraphics);
    graphics.mColor = color;
    graphics.FillRectangle(0, 0, mWidth, mHeight);
}

Image* BoardTransformer::TakeSnapshot(Widget* board, int32_t width, int32_t height)
{
    Image* snapshot = GetWidgetHost()->CreateBlankImage(width, height);
    std::unique_ptr<Graphics> graphics(CreateGraphicsForImage(snapshot));
    WidgetWalkFlags drawOnly;
    drawOnly.mFlags = WIDGETFLAG_DRAW;
    drawOnly.mBelowModalFlags = WIDGETFLAG_DRAW;
    board->DrawTree(drawOnly, *graphics);
    return snapshot;
}

} // namespace Pavo
