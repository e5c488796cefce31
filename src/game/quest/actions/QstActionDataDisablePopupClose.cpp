/*
 * Describes a DisablePopupClose element. InitFromXML needs only "field_name", GetCursorType gives
 * the plain action cursor, and CreateAction builds a QstActionDisablePopupClose and passes it this
 * description.
 */
#include "src/game/quest/actions/QstActionDataDisablePopupClose.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionDisablePopupClose.h"

namespace Pavo {

QstActionDataDisablePopupClose::QstActionDataDisablePopupClose(const std::string& name) : QstActionData(name) {}

bool QstActionDataDisablePopupClose::InitFromXML(QstXmlElement* element)
{
    QstActionData::InitFromXML(element);
    // Loading fails exactly when reading "field_name" fails.
    return element->ReadString("field_name", mFieldName);
}

EQstCursorType QstActionDataDisablePopupClose::GetCursorType(QstActor*, std::string*, bool* conditional, std::string*)
{
    return Answer(CursorAction, conditional);
}

QstAction* QstActionDataDisablePopupClose::CreateAction(QstActor* actor, QstItem* item, const QstActionCreator&)
{
    return new QstActionDisablePopupClose(actor, item, this);
}

} // namespace Pavo
