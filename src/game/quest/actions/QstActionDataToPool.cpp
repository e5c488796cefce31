/*
 * Describes a ToPool element. InitFromXML reads the target item and the new state, an optional
 * destination and flight source, an optional start position and the no_fly flag. CreateAction
 * builds a QstActionToPool and passes it this description, and GetCursorType gives the plain
 * action cursor.
 */
#include "src/game/quest/actions/QstActionDataToPool.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionToPool.h"
#include "framework/base/FileNumber.h"
#include "framework/base/StringTokenizer.h"

namespace Pavo {

QstActionDataToPool::QstActionDataToPool(const std::string& name) : QstActionData(name) {}

bool QstActionDataToPool::InitFromXML(QstXmlElement* element)
{
    QstActionData::InitFromXML(element);
    if (!ReadItemName(element, mItemName) || !element->ReadString("new_state", mNewState))
        return false;
    mDstItem = element->GetString("dst_item", "");
    mFlyFromItem = element->GetString("fly_from_item", "");
    // The position is two numbers in one attribute, read as X then Y, and each is passed through
    // BoundFileNumber. mHasPosition follows only whether the attribute is present.
    if (const char* pos = element->GetAttributeText("fly_from_pos", false)) {
        StringTokenizer tokens(pos);
        tokens.ReadFloat(mFlyFromPos.mX);
        tokens.ReadFloat(mFlyFromPos.mY);
        mFlyFromPos.mX = BoundFileNumber(mFlyFromPos.mX);
        mFlyFromPos.mY = BoundFileNumber(mFlyFromPos.mY);
        mHasPosition = true;
    }
    mNoFly = element->GetBool("no_fly", false);
    return true;
}

EQstCursorType QstActionDataToPool::GetCursorType(QstActor*, std::string*, bool* conditional, std::string*)
{
    return Answer(CursorAction, conditional);
}

QstAction* QstActionDataToPool::CreateAction(QstActor* actor, QstItem* item, const QstActionCreator&)
{
    return new QstActionToPool(actor, item, this);
}

} // namespace Pavo
