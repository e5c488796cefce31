// The animated change from one board to the next: a widget above both boards that hides them and
// draws them itself while it runs, on real time, then shows them again and tells its listener.
// The kinds (fade, slide, page turn, ...) override Advance, Begin and the draws; the game ini picks
// one per pair of boards (CreateBoardTransformer).
#pragma once

#include "framework/graphics/Color.h"
#include "framework/widgets/Widget.h"

#include <cstdint>

namespace Pavo {

class BoardTransformerListener;

class BoardTransformer : public Widget
{
public:
    // timeGetTime of the last update; 0 until the first.
    uint32_t mLastUpdateTime = 0;
    // Until Finish.
    bool mRunning = true;
    // The current board; always present.
    Widget* mOldBoard = nullptr;
    // The board that becomes current, or null when it must load first (the loading screen follows).
    Widget* mNewBoard = nullptr;
    BoardTransformerListener* mListener = nullptr;

    BoardTransformer() = default;

    // seconds of real time since the last update.
    virtual void Advance(float seconds);
    // Once, after the boards and the listener are set and the boards hidden.
    virtual void Begin();
    // Advances by the real time since the last update (0 the first time) and redraws.
    void Update() override;
    // Once only: shows both boards again and tells the listener.
    void Finish();

protected:
    // Progress of elapsed through a span; a span that is not positive counts as run through (1).
    static float Progress(float elapsed, float span);
    // The finish test that fade, slide, page and fade_in share: the span has passed, or, without a
    // new board, half of it (the screen is black and the loading screen takes over).
    bool FadeFinished(float elapsed, float duration) const;
    // The board's whole tree, drawing only, at its own position (plus dy).
    void DrawBoard(Graphics& graphics, Widget* board, float dy = 0.0f);
    // The board's own after-children drawing, then the transition's bounds filled with the colour.
    void DrawBoardOverlay(Graphics& graphics, Widget* board, const Color& color);
    // A copy of the graphics (translated to this widget) moved back to the parent's coordinates,
    // in which the boards' bounds are given.
    Graphics ParentGraphics(const Graphics& graphics) const;
    // A blank image of the size with the board's tree drawn into it; the caller owns it.
    static Image* TakeSnapshot(Widget* board, int32_t width, int32_t height);
};

} // namespace Pavo
