/*
 * Describes a ToHOG element. InitFromXML builds the nested won group, then reads the item list,
 * the level's scene, an optional flag and the hidden-object item name. Visit walks this
 * description and then that group, and CreateAction builds a QstActionToHOG and passes it this
 * description.
 */
#include "src/game/quest/actions/QstActionDataToHOG.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionToHOG.h"
#include "src/game/quest/actions/QstActionsGroupData.h"

#include "framework/base/StrUtil.h"

#include <cstdio>

namespace Pavo {

QstActionDataToHOG::QstActionDataToHOG(const std::string& name) : QstActionData(name) {}

bool QstActionDataToHOG::InitFromXML(QstXmlElement* element)
{
    QstActionData::InitFromXML(element);
    // For an element named "hog1" the group is "hog1_WinHOG". It is built before any attribute is
    // checked, so a later failure in this method does not undo it.
    mWonGroupName = mName + "_WinHOG";
    mWonGroup = QstActionsGroupData::CreateNested(element, mWonGroupName);
    // Items are read as item1, item2 and so on, up to the first one that is missing or empty; at
    // least one is required.
    for (int i = 1;; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "item%d", i);
        const std::string item = element->GetString(key, "");
        if (item.empty())
            break;
        mItems.push_back(item);
    }
    if (mItems.empty()) {
        element->ReportError("No one item found (name=\"" + mName + "\")");
        return false;
    }
    if (!element->ReadString("scene_name", mSceneName))
        return false;
    mNoToPool = element->GetBool("no_to_pool", false);
    std::string hogItem;
    if (!element->ReadString("hog_item", hogItem))
        return false;
    // A text that does not convert gives the empty text.
    Utf8ToAnsi(hogItem, mHogItem);
    return true;
}

EQstCursorType QstActionDataToHOG::GetCursorType(QstActor*, std::string*, bool* conditional, std::string*)
{
    return Answer(CursorHiddenObject, conditional);
}

void QstActionDataToHOG::Visit(const QstActionVisitor& visitor)
{
    visitor(this);
    if (mWonGroup)
        mWonGroup->Visit(visitor);
}

QstAction* QstActionDataToHOG::CreateAction(QstActor* actor, QstItem* item, const QstActionCreator&)
{
    return new QstActionToHOG(actor, item, this);
}

} // namespace Pavo
