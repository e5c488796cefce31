// The board switch: transitions from the game ini, the loading screen with the loading thread, and
// the queue of switches asked for while one runs.
#include "src/GameApp.h"

#include "framework/log/ProcessLog.h"
#include "framework/widgets/BoardTransformer.h"
#include "framework/widgets/BoardTransformerFactory.h"
#include "framework/widgets/WidgetManager.h"
#include "src/game/ground/BaseBoard.h"
#include "src/game/ground/GameBase.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/shell/LoadingScreen.h"

#include <algorithm>

namespace Pavo {

namespace {

// Takes the widget out of the manager (when it is there) and deletes it now: shutdown only.
void RemoveAndDelete(WidgetManager* manager, Widget* widget)
{
    if (!widget)
        return;
    if (manager && widget->mParent == manager)
        manager->RemoveChild(widget);
    delete widget;
}

} // namespace

bool GameApp::IsKnownBoard(const BaseBoard* board) const
{
    return board == mBoard || board == mNextBoard ||
           std::find(mQueuedBoards.begin(), mQueuedBoards.end(), board) != mQueuedBoards.end();
}

BaseBoard* GameApp::BoardWithEndToCome() const
{
    // The board being left has had its say; one coming (switching in, loading) or up keeps its turn.
    if (mNextBoard && mNextBoard->HasEndToCome())
        return mNextBoard;
    if (!mNextBoard && mBoard && mBoard->HasEndToCome())
        return mBoard;
    for (BaseBoard* board : mQueuedBoards)
        if (board->HasEndToCome())
            return board;
    return nullptr;
}

void GameApp::SwitchBoard(BaseBoard* board)
{
    if (!board)
        return;
    // Ending the switch of a board twice would delete the board that becomes current.
    if (IsKnownBoard(board)) {
        PLOG_ERROR("Board switch refused: board \"%s\" is already current, switching or queued",
                   board->GetBoardId().c_str());
        return;
    }
    if (mSwitching) {
        mQueuedBoards.push_back(board);
        return;
    }
    StartSwitch(board);
}

void GameApp::StartSwitch(BaseBoard* board)
{
    // The game's steps never cut a cut scene or level short (their boards wait behind it); whatever
    // else does is named.
    if (mBoard && mBoard->HasEndToCome())
        PLOG_INFO("%s gives way to %s before its end", BoardLabel(mBoard).c_str(), BoardLabel(board).c_str());
    mSwitching = true;
    mNextBoard = board;
    board->SetBounds(0, 0, mWidth, mHeight);
    board->Init();

    if (mBoard) {
        BoardTransformer* transition;
        if (board->mNeedsLoading) {
            // Away from the old board to nothing; the loading screen follows.
            transition = CreateBoardTransformer(nullptr, mBoard, this);
        } else {
            board->LoadImages();
            ActivateBoard(board);
            mWidgetManager->AddChild(board);
            transition = CreateBoardTransformer(board, mBoard, this);
        }
        mTransition = transition;
        mWidgetManager->AddChild(transition);
        return;
    }

    // The first board shows at once.
    mBoard = board;
    mNextBoard = nullptr;
    if (board->mNeedsLoading) {
        BeginBoardLoading();
        return;
    }
    board->LoadImages();
    ActivateBoard(board);
    mWidgetManager->AddChild(board);
    mWidgetManager->FocusWidget(board);
    CompleteSwitch();
}

void GameApp::CompleteSwitch()
{
    mSwitching = false;
    if (mQueuedBoards.empty())
        return;
    BaseBoard* next = mQueuedBoards.front();
    mQueuedBoards.pop_front();
    StartSwitch(next);
}

bool GameApp::DrawChangesState()
{
    // The board being switched to is drawn by the transition before it becomes current.
    for (BaseBoard* board : {mBoard, mNextBoard}) {
        auto* hog = dynamic_cast<ISpy*>(board);
        if (hog && hog->DrawChangesState())
            return true;
    }
    return false;
}

void GameApp::OnTransformEnded()
{
    if (mTransition) {
        mWidgetManager->RemoveChild(mTransition);
        DeleteWidgetLater(mTransition);
        mTransition = nullptr;
    }
    if (mBoard) {
        mBoard->OnLeave();
        mWidgetManager->RemoveChild(mBoard);
        DeleteWidgetLater(mBoard);
        mBoard = nullptr;
    }
    BaseBoard* next = mNextBoard;
    mNextBoard = nullptr;
    if (!next) {
        CompleteSwitch();
        return;
    }
    PlayMusic(next->GetMusicId());
    next->SetDisabled(false);
    mBoard = next;
    if (next->mNeedsLoading) {
        BeginBoardLoading();
        return;
    }
    next->OnTransitionDone();
    if (mDialogList.empty())
        mWidgetManager->FocusWidget(next);
    CompleteSwitch();
}

void GameApp::BeginBoardLoading()
{
    mLoadingCount = 0;
    mThrottleLoading = false;
    mLoadingDone = false;
    mLoadingStarted = false;
    mLoadingHandedOver = false;
    mLoadingScreen = new LoadingScreen();
    mLoadingScreen->SetBounds(0, 0, mWidth, mHeight);
    mWidgetManager->AddChild(mLoadingScreen);
    mLoadingTotal = mBoard->GetImagesToLoad();
    BeginBackgroundLoading();
}

void GameApp::StepLoadingProgress()
{
    // Only the count: the widget tree is the main thread's, and the screen redraws itself.
    ++mLoadingCount;
}

void GameApp::LoadInBackground()
{
    if (mBoard)
        mBoard->LoadImages();
}

void GameApp::OnBackgroundLoadDone()
{
    if (!mLoadingScreen)
        return;
    mLoadingScreen->Invalidate();
    mLoadingScreen->mLoadDone = true;
}

void GameApp::FinishLoading()
{
    if (mLoadingScreen) {
        mWidgetManager->RemoveChild(mLoadingScreen);
        DeleteWidgetLater(mLoadingScreen);
        mLoadingScreen = nullptr;
    }
    BaseBoard* board = mBoard;
    if (!board) {
        CompleteSwitch();
        return;
    }
    ActivateBoard(board);
    mWidgetManager->AddChild(board);
    mWidgetManager->FocusWidget(board);
    board->OnTransitionDone();
    CompleteSwitch();
}

void GameApp::ReleaseBoards()
{
    // The loading thread may be inside the current board's LoadImages.
    WaitForLoadingThread();
    RemoveAndDelete(mWidgetManager, mTransition);
    mTransition = nullptr;
    if (mNextBoard) {
        mNextBoard->OnLeave();
        RemoveAndDelete(mWidgetManager, mNextBoard);
    }
    if (mBoard && mBoard != mNextBoard) {
        mBoard->OnLeave();
        RemoveAndDelete(mWidgetManager, mBoard);
    }
    mBoard = nullptr;
    mNextBoard = nullptr;
    RemoveAndDelete(mWidgetManager, mLoadingScreen);
    mLoadingScreen = nullptr;
    GuiLayout::Delete(mLoadingBackground);
    mLoadingBackground = nullptr;
    // Never sized nor initialised: nothing to leave.
    for (BaseBoard* board : mQueuedBoards)
        delete board;
    mQueuedBoards.clear();
    mSwitching = false;
}

} // namespace Pavo
