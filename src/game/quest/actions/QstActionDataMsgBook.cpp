/*
 * Describes a MsgBook element. InitFromXML requires the "record" attribute and keeps it as text,
 * GetCursorType gives the plain action cursor, and CreateAction builds a QstActionMsgBook and
 * passes it this description.
 */
#include "src/game/quest/actions/QstActionDataMsgBook.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionMsgBook.h"

namespace Pavo {

QstActionDataMsgBook::QstActionDataMsgBook(const std::string& name) : QstActionData(name) {}

bool QstActionDataMsgBook::InitFromXML(QstXmlElement* element)
{
    QstActionData::InitFromXML(element);
    // A false from reading "record" fails the element.
    return element->ReadString("record", mRecord);
}

EQstCursorType QstActionDataMsgBook::GetCursorType(QstActor*, std::string*, bool* conditional, std::string*)
{
    return Answer(CursorAction, conditional);
}

QstAction* QstActionDataMsgBook::CreateAction(QstActor* actor, QstItem* item, const QstActionCreator&)
{
    return new QstActionMsgBook(actor, item, this);
}

} // namespace Pavo
