#include "src/game/quest/actions/QstActionMsgBook.h"

#include "src/Lang.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/quest/QstBook.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/actions/QstActionDataMsgBook.h"
#include "src/game/quest/actions/QstActor.h"
#include "src/game/quest/actions/QstGameFlow.h"


#include <cstdio>
#include <cstdlib>

namespace Pavo {

QstActionMsgBook::QstActionMsgBook(QstActor* actor, QstItem* item, QstActionDataMsgBook* data)
    : QstAction(actor, item), mData(data)
{
}

void QstActionMsgBook::Start()
{
    mDone = true;
    // Not the store's current level: that would make a quest scene current under a hidden-object
    // level in play, and there may be none (a game resumed inside the level).
    QstScene* scene = mActor->PlayersScene();
    const std::string& cluster = scene->GetCluster();
    DiaryEntry& entry = GameControllerCommon::Instance()->GetPlayerInfo()->GetDiaryEntry(cluster);
    for (const auto& record : entry.mRecords)
        if (record.first == mData->mRecord)
            return;
    const std::string section = cluster == "boat" ? "book_old" : "book_new";
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "rec%02d_", std::atoi(mData->mRecord.c_str()));
    int lines = 0;
    while (Lang::Instance()->HasString(section, prefix + std::to_string(lines + 1)))
        ++lines;
    entry.mRecords.emplace_back(mData->mRecord, lines);
    // The diary opens on the new note's spread. A note takes its first page and one per line, so
    // summing the line counts alone falls a page short for every note before it: the page comes
    // from the book's own layout instead.
    entry.mPage = QstBook::SpreadOfLastRecord(cluster, entry.mRecords);
    entry.mNewRecord = true;
    // A board shown later reads the flag itself.
    scene->FireDiaryRecordAdded();
    if (QstGameFlow* flow = QstGameFlow::Get())
        flow->SaveStep();
}

} // namespace Pavo
