/*
 * Hands a movie to the game flow with the scene to go to next, the group to run when it ends, and
 * the calling scene and item, then is done at once; without a game flow the movie is only logged.
 */
#include "src/game/quest/actions/QstActionToMovie.h"

#include "src/game/quest/actions/QstActionDataToMovie.h"
#include "framework/log/ProcessLog.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/actions/QstActor.h"
#include "src/game/quest/actions/QstGameFlow.h"

namespace Pavo {

QstActionToMovie::QstActionToMovie(QstActor* actor, QstItem* item, QstActionDataToMovie* data) : QstAction(actor, item), mData(data) {}

void QstActionToMovie::Start()
{
    QstMovieParams params;
    params.mNextScene = mData->mNextScene;
    params.mDoneGroupName = mData->DoneGroupName();
    params.mSceneName = mActor->GetScene()->mName;
    // Null when the action belongs to no item.
    params.mItem = mItem ? mActor->ResolveItem(mItem->mFullName) : nullptr;
    if (QstGameFlow* flow = QstGameFlow::Get())
        flow->ShowMovie(mData->mMovieName, params);
    else
        PLOG_ERROR("No game flow: movie \"%s\" is not shown", mData->mMovieName.c_str());
    mDone = true;
}

} // namespace Pavo
