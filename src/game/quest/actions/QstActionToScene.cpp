#include "src/game/quest/actions/QstActionToScene.h"

#include "src/game/quest/actions/QstActionDataToScene.h"
#include "framework/log/ProcessLog.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/actions/QstGameFlow.h"

namespace Pavo {

QstActionToScene::QstActionToScene(QstActor* actor, QstItem* item, QstActionDataToScene* data) : QstAction(actor, item), mData(data) {}

void QstActionToScene::Start()
{
    // The new scene fades in over the scene a quest board shows now; over a cut scene or a level
    // there is none to fade from.
    QstScene* fadeFrom = QstGameControllerScene::Instance()->FindCurrentScene();
    if (fadeFrom && !fadeFrom->mParent)
        fadeFrom = nullptr;
    if (QstGameFlow* flow = QstGameFlow::Get())
        flow->ShowScene(mData->mSceneName, fadeFrom);
    else
        PLOG_ERROR("No game flow: scene \"%s\" is not shown", mData->mSceneName.c_str());
    mDone = true;
}

} // namespace Pavo
