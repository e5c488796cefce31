#include "src/game/quest/actions/QstActionToHOG.h"

#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/SBackFromHOGData.h"
#include "src/game/quest/actions/QstActionDataToHOG.h"
#include "src/game/quest/actions/QstActor.h"
#include "src/game/quest/actions/QstGameFlow.h"

#include "framework/log/ProcessLog.h"
#include "framework/resources/IniFile.h"

namespace Pavo {

namespace {

// Read once per process: a developer switch that treats every level as won at once.
bool SkipHiddenObjectLevels()
{
    static const bool skip = GameIniGetInt("Game", "SkipHOG", -1, -1) == 1;
    return skip;
}

} // namespace

QstActionToHOG::QstActionToHOG(QstActor* actor, QstItem* item, QstActionDataToHOG* data)
    : QstAction(actor, item), mData(data)
{
}

void QstActionToHOG::Start()
{
    mDone = true;
    const bool skip = SkipHiddenObjectLevels();
    QstScene* scene = mActor->GetScene();
    SBackFromHOGData record;
    record.mScene = scene->mName;
    record.mActionItem = mItem ? mActor->ResolveItem(mItem->mFullName) : nullptr;
    record.mWinAction = mData->mWonGroupName;
    record.mPoolItems = mData->mItems;
    record.mNoToPool = mData->mNoToPool;
    record.mSpecialItem = mData->mHogItem;
    if (!skip) {
        QstGameFlow* flow = QstGameFlow::Get();
        if (flow && flow->ShowHiddenObjectLevel(mData->mSceneName, record))
            return;
        // A level that cannot be shown (it logged why) must not stop the story: it counts as won.
        if (!flow)
            PLOG_ERROR("Hidden-object level \"%s\": no game flow to show it", mData->mSceneName.c_str());
    }
    scene->BackFromHOG(record, mActor->GetPool());
}

} // namespace Pavo
