/*
 * Picks a transition kind for a board switch from the [ScreenEffect] ini section, builds it, and
 * hands it the two boards and the listener. It then hides both boards and starts the transition.
 * The default kind is cached in a file-level value shared by all calls until
 * ForgetDefaultScreenEffect clears it.
 */
#include "framework/widgets/BoardTransformerFactory.h"

#include "framework/base/StrUtil.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/IniFile.h"
#include "framework/widgets/BoardTransformerEmpty.h"
#include "framework/widgets/BoardTransformerFade.h"
#include "framework/widgets/BoardTransformerFadeIn.h"
#include "framework/widgets/BoardTransformerFromMovie.h"
#include "framework/widgets/BoardTransformerPager.h"
#include "framework/widgets/BoardTransformerSlide.h"
#include "framework/widgets/BoardTransformerToMovie.h"

namespace Pavo {

namespace {

// Marks the cached default as not yet read. No kind uses -1.
constexpr int kDefaultUnread = -1;
// The [ScreenEffect] "default" kind, read at most once between resets and shared by every
// CreateBoardTransformer call.
int gDefaultKind = kDefaultUnread;

// Any kind without a case gives the empty transition, which finishes at its first update. This
// includes SCREEN_EFFECT_NONE and unknown numbers.
BoardTransformer* MakeKind(int kind)
{
    switch (kind) {
    case SCREEN_EFFECT_FADE:
        return new BoardTransformerFade();
    case SCREEN_EFFECT_SLIDE:
        return new BoardTransformerSlide();
    case SCREEN_EFFECT_PAGE:
        return new BoardTransformerPager();
    case SCREEN_EFFECT_FADE_IN:
        return new BoardTransformerFadeIn();
    case SCREEN_EFFECT_TO_MOVIE:
        return new BoardTransformerToMovie();
    case SCREEN_EFFECT_FROM_MOVIE:
        return new BoardTransformerFromMovie();
    default:
        return new BoardTransformerEmpty();
    }
}

} // namespace

int ParseScreenEffectKind(const std::string& text, int fallback)
{
    static const struct
    {
        const char* name;
        int kind;
    } kNames[] = {
        {"fade", SCREEN_EFFECT_FADE},         {"page", SCREEN_EFFECT_PAGE},
        {"slide", SCREEN_EFFECT_SLIDE},       {"fade_in", SCREEN_EFFECT_FADE_IN},
        {"to_movie", SCREEN_EFFECT_TO_MOVIE}, {"from_movie", SCREEN_EFFECT_FROM_MOVIE},
        {"none", SCREEN_EFFECT_NONE},
    };
    // The match ignores case, so "Fade" and "FADE" both give SCREEN_EFFECT_FADE. A blank ini value
    // matches no name and returns fallback.
    const std::string lower = LowerCaseWithLocale(text);
    for (const auto& entry : kNames) {
        if (lower == entry.name)
            return entry.kind;
    }
    return fallback;
}

void ForgetDefaultScreenEffect()
{
    gDefaultKind = kDefaultUnread;
}

BoardTransformer* CreateBoardTransformer(Widget* newBoard, const std::string& newBoardId, Widget* oldBoard,
                                         const std::string& oldBoardId, BoardTransformerListener* listener)
{
    // The first call after start or after ForgetDefaultScreenEffect reads the default. A missing
    // or unknown name makes it SCREEN_EFFECT_NONE.
    if (gDefaultKind == kDefaultUnread)
        gDefaultKind =
            ParseScreenEffectKind(GameIni().GetString("ScreenEffect", "default", ""), SCREEN_EFFECT_NONE);
    // With old id "Menu" and new id "Game" the key is "MenuToGame". Without a new board it is
    // "MenuTo", so loads can have their own effect.
    const std::string key = FormatString("%sTo%s", oldBoardId.c_str(), newBoard ? newBoardId.c_str() : "");
    // A pair with no key, or with a name that is no kind, uses the cached default.
    int kind = ParseScreenEffectKind(GameIni().GetString("ScreenEffect", key, ""), gDefaultKind);
    // The cross-fade takes its snapshot from the new board.
    if (kind == SCREEN_EFFECT_FADE_IN && !newBoard) {
        PLOG_INFO("Screen effect fade_in for %s needs a new board: fade used instead", key.c_str());
        kind = SCREEN_EFFECT_FADE;
    }

    BoardTransformer* transition = MakeKind(kind);
    // The bounds cover both boards, so the transition's own draws reach every pixel either board
    // occupies. Without a new board only the old board's area is covered.
    transition->SetBoundsRect(newBoard ? Rect::UnionWith(oldBoard->GetBounds(), newBoard->GetBounds())
                                       : oldBoard->GetBounds());
    transition->mOldBoard = oldBoard;
    transition->mNewBoard = newBoard;
    transition->mListener = listener;
    // Hidden directly, without SetVisible's side effects: only the manager must stop drawing them.
    oldBoard->mVisible = false;
    if (newBoard)
        newBoard->mVisible = false;
    // Begin comes last because the snapshot kinds read the boards and their sizes here.
    transition->Begin();
    return transition;
}

} // namespace Pavo
