// The game test programs start with the game put together as the program does it at start-up
// (GameApp's constructor): the shell's host installed and the minigame kinds in the quest's table,
// so boards, scenes and fields made without a GameApp find them too.
#include "src/game/shell/GameParts.h"

namespace {

const bool kGamePartsInstalled = [] {
    Pavo::InstallGameParts();
    return true;
}();

} // namespace
