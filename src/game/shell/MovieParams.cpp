/*
 * Converts MovieParams to and from comma-separated text. ToString joins the three names and adds
 * the item's full name when an item is set. Parse clears every field first, so missing trailing
 * tokens leave fields empty, then resolves the item through the quest scene store. Assign copies
 * all four fields.
 */
#include "src/game/shell/MovieParams.h"

#include "framework/base/StringTokenizer.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"

namespace Pavo {

std::string MovieParams::ToString() const
{
    std::string text = mReturnScene + "," + mAction + "," + mActionScene;
    if (mItem)
        text += "," + mItem->mFullName;
    return text;
}

void MovieParams::Parse(const std::string& text)
{
    StringTokenizer tokens(text);
    mReturnScene.clear();
    mAction.clear();
    mActionScene.clear();
    mItem = nullptr;
    tokens.NextToken(mReturnScene);
    tokens.NextToken(mAction);
    tokens.NextToken(mActionScene);
    std::string itemName;
    if (tokens.NextToken(itemName) && !itemName.empty())
        mItem = QstGameControllerScene::Instance()->FindItemByFullName(itemName);
}

void MovieParams::Assign(const MovieParams& other)
{
    mReturnScene = other.mReturnScene;
    mAction = other.mAction;
    mActionScene = other.mActionScene;
    mItem = other.mItem;
}

} // namespace Pavo
