/*
 * Describes a RemovePopupField element, which reads no attributes. InitFromXML always returns
 * true, GetCursorType gives the plain action cursor, and CreateAction builds a
 * QstActionRemovePopupField and passes it this description.
 */
#include "src/game/quest/actions/QstActionDataRemovePopupField.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionRemovePopupField.h"

namespace Pavo {

QstActionDataRemovePopupField::QstActionDataRemovePopupField(const std::string& name) : QstActionData(name) {}

bool QstActionDataRemovePopupField::InitFromXML(QstXmlElement* element)
{
    QstActionData::InitFromXML(element);
    return true;
}

EQstCursorType QstActionDataRemovePopupField::GetCursorType(QstActor*, std::string*, bool* conditional, std::string*)
{
    return Answer(CursorAction, conditional);
}

// The description holds no field name, so which popup is closed is left to the action.
QstAction* QstActionDataRemovePopupField::CreateAction(QstActor* actor, QstItem* item, const QstActionCreator&)
{
    return new QstActionRemovePopupField(actor, item, this);
}

} // namespace Pavo
