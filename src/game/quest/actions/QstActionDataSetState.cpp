/*
 * Describes a SetState element. InitFromXML reads the target item and the new state, then two
 * optional flags. CreateAction builds a QstActionSetState and passes it this description, and
 * GetCursorType gives the plain action cursor.
 */
#include "src/game/quest/actions/QstActionDataSetState.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionSetState.h"

namespace Pavo {

QstActionDataSetState::QstActionDataSetState(const std::string& name) : QstActionData(name) {}

bool QstActionDataSetState::InitFromXML(QstXmlElement* element)
{
    QstActionData::InitFromXML(element);
    // The || stops early, so when the item name fails, "new_state" is never read; either failure
    // fails the element.
    if (!ReadItemName(element, mItemName) || !element->ReadString("new_state", mNewState))
        return false;
    mIsImmediately = element->GetBool("is_immediately", false);
    mIsUpdatePool = element->GetBool("is_update_pool", false);
    return true;
}

EQstCursorType QstActionDataSetState::GetCursorType(QstActor*, std::string*, bool* conditional, std::string*)
{
    return Answer(CursorAction, conditional);
}

QstAction* QstActionDataSetState::CreateAction(QstActor* actor, QstItem* item, const QstActionCreator&)
{
    return new QstActionSetState(actor, item, this);
}

} // namespace Pavo
