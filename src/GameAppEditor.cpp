// The developer's way into the scene editor: F6 on the quest board, in developer mode only.
#include "src/GameApp.h"

#include "framework/widgets/WidgetManager.h"
#include "platform/win32/WinInput.h"
#include "src/game/editor/SceneEditorWindow.h"
#include "src/game/quest/QstScene.h"
#include "src/game/shell/GameBoard.h"

namespace Pavo {

bool GameApp::OnEditorKey(int32_t key, bool& taken)
{
    taken = false;
    if (key == VK_ESCAPE && SceneEditorWindow::GetOpen()) {
        // Taken here, so the board behind never sees it.
        SceneEditorWindow::CloseOpen();
        taken = true;
        return true;
    }
    if (key == VK_F6) {
        if (SceneEditorWindow::GetOpen())
            SceneEditorWindow::CloseOpen();
        else if (auto* board = dynamic_cast<GameBoard*>(mBoard); board && board->mScene && board->mManager)
            SceneEditorWindow::Open(board->mScene->mName, board->mManager,
                                    Rect(board->mX, board->mY, board->mWidth, board->mHeight));
        // Recorded like the other developer keys; no widget reacts to F6.
        return true;
    }
    return false;
}

bool GameApp::OnDeveloperKey(int32_t key)
{
    bool taken = false;
    if (OnEditorKey(key, taken))
        return taken;
    return PavoAppBase::OnDeveloperKey(key);
}

bool GameApp::OnPlayedDeveloperKey(int32_t key)
{
    // F6 was recorded, so a playback opens and closes the editor where the recording did.
    bool taken = false;
    if (OnEditorKey(key, taken))
        return taken;
    return PavoAppBase::OnPlayedDeveloperKey(key);
}

} // namespace Pavo
