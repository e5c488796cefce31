/*
 * Describes a RemoveFromPool element. InitFromXML reads the item name through ReadItemName,
 * GetCursorType gives the plain action cursor, and CreateAction builds a QstActionRemoveFromPool
 * and passes it this description.
 */
#include "src/game/quest/actions/QstActionDataRemoveFromPool.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionRemoveFromPool.h"

namespace Pavo {

QstActionDataRemoveFromPool::QstActionDataRemoveFromPool(const std::string& name) : QstActionData(name) {}

bool QstActionDataRemoveFromPool::InitFromXML(QstXmlElement* element)
{
    QstActionData::InitFromXML(element);
    // The element's load result is the result of ReadItemName.
    return ReadItemName(element, mItemName);
}

EQstCursorType QstActionDataRemoveFromPool::GetCursorType(QstActor*, std::string*, bool* conditional, std::string*)
{
    return Answer(CursorAction, conditional);
}

QstAction* QstActionDataRemoveFromPool::CreateAction(QstActor* actor, QstItem* item, const QstActionCreator&)
{
    return new QstActionRemoveFromPool(actor, item, this);
}

} // namespace Pavo
