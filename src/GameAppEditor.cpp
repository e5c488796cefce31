// The developer's way into the scene editor: F6 on the quest board, in developer mode only.
#include "src/GameApp.h"

#include "platform/win32/WinInput.h"
#include "src/game/editor/SceneEditorWindow.h"
#include "src/game/shell/GameBoard.h"

namespace Pavo {

bool GameApp::OnDeveloperKey(int32_t key)
{
    if (key == VK_ESCAPE && SceneEditorWindow::GetOpen()) {
        // Taken here, so the board behind never sees it.
        SceneEditorWindow::CloseOpen();
        return true;
    }
    if (key == VK_F6) {
        if (SceneEditorWindow::GetOpen())
            SceneEditorWindow::CloseOpen();
        else if (auto* board = dynamic_cast<GameBoard*>(mBoard))
            SceneEditorWindow::Open(board);
        // Recorded like the other developer keys; no widget reacts to F6.
        return false;
    }
    return PavoAppBase::OnDeveloperKey(key);
}

} // namespace Pavo
