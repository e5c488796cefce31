// Chooses and makes the transition for a board switch from the game ini's [ScreenEffect] section:
// the key "<old>To<new>" of the two boards' ids names the kind, [ScreenEffect] "default" names the
// kind of pairs without a key (read once per run), and a name that is no kind gives the fallback.
#pragma once

#include "framework/widgets/BoardIdentity.h"
#include "framework/widgets/Widget.h"

#include <concepts>
#include <cstddef>
#include <string>

namespace Pavo {

class BoardTransformer;
class BoardTransformerListener;

enum ScreenEffectKind : int
{
    SCREEN_EFFECT_NONE = 0,
    SCREEN_EFFECT_FADE = 1,
    SCREEN_EFFECT_SLIDE = 2,
    SCREEN_EFFECT_PAGE = 3,
    SCREEN_EFFECT_FADE_IN = 4,
    SCREEN_EFFECT_TO_MOVIE = 5,
    SCREEN_EFFECT_FROM_MOVIE = 6,
};

// The text lower-cased and compared exactly with the kinds' names; anything else gives fallback.
int ParseScreenEffectKind(const std::string& text, int fallback);

// A running transition of the kind the ini names for the pair, with bounds covering both boards,
// both boards hidden and Begin called. newBoard is null when the next board must load first.
// The caller adds it to the widget manager; the listener is told at the end.
BoardTransformer* CreateBoardTransformer(Widget* newBoard, const std::string& newBoardId, Widget* oldBoard,
                                         const std::string& oldBoardId, BoardTransformerListener* listener);

template <class Board>
concept TransitionBoard = std::derived_from<Board, Widget> && std::derived_from<Board, BoardIdentity>;

template <TransitionBoard NewBoard, TransitionBoard OldBoard>
BoardTransformer* CreateBoardTransformer(NewBoard* newBoard, OldBoard* oldBoard,
                                         BoardTransformerListener* listener)
{
    return CreateBoardTransformer(newBoard, newBoard ? newBoard->GetBoardId() : std::string(), oldBoard,
                                  oldBoard->GetBoardId(), listener);
}

template <TransitionBoard OldBoard>
BoardTransformer* CreateBoardTransformer(std::nullptr_t, OldBoard* oldBoard,
                                         BoardTransformerListener* listener)
{
    return CreateBoardTransformer(nullptr, std::string(), oldBoard, oldBoard->GetBoardId(), listener);
}

// The default kind is read again at the next CreateBoardTransformer (after the game ini changed).
void ForgetDefaultScreenEffect();

} // namespace Pavo
