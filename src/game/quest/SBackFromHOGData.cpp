/*
 * Writes a hidden-object return record as comma-separated profile text and reads it back, and
 * builds the saved location string from it. Parse reads the fields in the order ToText writes them
 * and looks the action item up by full name through the scene controller.
 */
#include "src/game/quest/SBackFromHOGData.h"

#include "framework/base/StringTokenizer.h"
#include "framework/log/ProcessLog.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"

#include <algorithm>

namespace Pavo {

std::string SBackFromHOGData::ToText() const
{
    std::string text = mScene;
    text += ',';
    text += mWinAction;
    text += ',';
    // With no item the field stays empty, and Parse then skips the lookup.
    if (mActionItem)
        text += mActionItem->mFullName;
    text += mNoToPool ? ",1," : ",0,";
    text += mSpecialItem;
    text += ',';
    text += std::to_string(mPoolItems.size());
    for (const std::string& item : mPoolItems) {
        text += ',';
        text += item;
    }
    return text;
}

void SBackFromHOGData::Parse(const std::string& text)
{
    StringTokenizer tokens(text);
    tokens.NextToken(mScene);
    tokens.NextToken(mWinAction);
    std::string itemName;
    if (tokens.NextToken(itemName) && !itemName.empty())
        mActionItem = QstGameControllerScene::Instance()->FindItemByFullName(itemName);
    int flag = 0;
    tokens.ReadInt(flag);
    mNoToPool = flag == 1;
    tokens.NextToken(mSpecialItem);
    int count = 0;
    tokens.ReadInt(count);
    // The count comes from profile text and sizes a list.
    std::vector<std::string> rest;
    for (std::string field; tokens.NextToken(field);)
        rest.push_back(field);
    // A negative count becomes 0. A count over the limit is logged and cut to the fields present:
    // asking for 1000 with 3 fields gives 3 items. A count within the limit is kept as it stands:
    // asking for 5 with 2 fields gives 5 items, the last 3 empty.
    count = std::max(count, 0);
    if (count > kMaxPoolItems) {
        const int present = static_cast<int>(rest.size());
        PLOG_ERROR("hog record asks for %d pool items, %d present: \"%s\"", count, present, text.c_str());
        count = std::min(count, present);
    }
    // The count sizes the list, not the fields: fields beyond the count are dropped and missing
    // ones stay empty strings.
    mPoolItems.assign(static_cast<size_t>(count), std::string());
    for (size_t i = 0; i < mPoolItems.size() && i < rest.size(); ++i)
        mPoolItems[i] = rest[i];
}

std::string MakeHogLocation(const std::string& pictureName, const SBackFromHOGData& record)
{
    return "hog:" + pictureName + "," + record.ToText();
}

} // namespace Pavo
