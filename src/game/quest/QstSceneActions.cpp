// The scene's side of running actions: making them from the registered descriptions.
#include "src/game/quest/QstScene.h"

#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionData.h"

#include "framework/log/ProcessLog.h"

#include <algorithm>

namespace Pavo {

QstAction* QstScene::DoCreateAction(QstItem* item, const std::string& actionName, bool addToRunning, bool start)
{
    QstActionData* data = FindActionData(actionName);
    if (!data) {
        PLOG_ERROR("Try to create action with type \"%s\" that doesn't exists (\"%s\")", actionName.c_str(),
                   mFileName.c_str());
        return nullptr;
    }
    QstAction* action = data->CreateAction(mActor, item, QstActionCreator(this, &QstScene::CreateChildAction));
    if (!action)
        return nullptr;
    // In the list before it starts: what its start sets going (another scene's fields, a won level's
    // group) may walk or extend the list.
    if (addToRunning)
        mRunningActions.push_back(action);
    if (start)
        action->Start();
    return action;
}

bool QstScene::HasUnfinishedActions() const
{
    return std::any_of(mRunningActions.begin(), mRunningActions.end(),
                       [](const QstAction* action) { return !action->IsDone(); });
}

QstAction* QstScene::CreateChildAction(QstItem* item, const std::string& actionName)
{
    return DoCreateAction(item, actionName, false, false);
}

} // namespace Pavo
