#include "src/game/quest/actions/QstActionMsgBook.h"

#include "src/Lang.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/actions/QstActionDataMsgBook.h"

#include "framework/log/ProcessLog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Pavo {

QstActionMsgBook::QstActionMsgBook(QstActor* actor, QstItem* item, QstActionDataMsgBook* data)
    : QstAction(actor, item), mData(data)
{
}

void QstActionMsgBook::Start()
{
    mDone = true;
    QstScene* scene = QstGameControllerScene::Instance()->GetCurrentScene();
    if (!scene) {
        PLOG_ERROR("MsgBook \"%s\": no current scene", mData->mRecord.c_str());
        return;
    }
    const std::string& cluster = scene->GetCluster();
    DiaryEntry& entry = GameControllerCommon::Instance()->GetPlayerInfo()->GetDiaryEntry(cluster);
    // The records' numbers (their line counts, not the note numbers their names hold), summed
    // from 1, decide the page the diary opens on. The numbers come from the profile too: the sum
    // is wide enough for any of them.
    int64_t sum = 1;
    for (const auto& [name, lines] : entry.mRecords) {
        if (name == mData->mRecord)
            return;
        sum += lines;
    }
    const std::string section = cluster == "boat" ? "book_old" : "book_new";
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "rec%02d_", std::atoi(mData->mRecord.c_str()));
    int lines = 0;
    while (Lang::Instance()->HasString(section, prefix + std::to_string(lines + 1)))
        ++lines;
    entry.mRecords.emplace_back(mData->mRecord, lines);
    const int64_t page = sum <= 2 ? 0 : (sum % 2 ? sum - 1 : sum - 2);
    entry.mPage = static_cast<unsigned>(std::min<int64_t>(page, std::numeric_limits<unsigned>::max()));
    entry.mNewRecord = true;
    scene->FireDiaryRecordAdded();
}

} // namespace Pavo
