/*
 * Describes an AddPopupField element. InitFromXML reads the field name. GetCursorType offers that
 * name as the cursor text under the popup-field cursor. CreateAction builds a
 * QstActionAddPopupField and passes it this description.
 */
#include "src/game/quest/actions/QstActionDataAddPopupField.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionAddPopupField.h"

namespace Pavo {

QstActionDataAddPopupField::QstActionDataAddPopupField(const std::string& name) : QstActionData(name) {}

bool QstActionDataAddPopupField::InitFromXML(QstXmlElement* element)
{
    QstActionData::InitFromXML(element);
    // The element's load result is only the result of reading "field_name"; a false there fails
    // the element.
    return element->ReadString("field_name", mFieldName);
}

EQstCursorType QstActionDataAddPopupField::GetCursorType(QstActor*, std::string* text, bool* conditional,
                                                         std::string*)
{
    if (text)
        *text = mFieldName;
    return Answer(CursorPopupField, conditional);
}

QstAction* QstActionDataAddPopupField::CreateAction(QstActor* actor, QstItem* item, const QstActionCreator&)
{
    return new QstActionAddPopupField(actor, item, this);
}

} // namespace Pavo
