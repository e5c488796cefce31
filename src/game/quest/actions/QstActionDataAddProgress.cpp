/*
 * Describes an AddProgress element, which has no attributes of its own. InitFromXML always returns
 * true, GetCursorType gives the plain action cursor, and CreateAction builds a
 * QstActionAddProgress and passes it this description.
 */
#include "src/game/quest/actions/QstActionDataAddProgress.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionAddProgress.h"

namespace Pavo {

QstActionDataAddProgress::QstActionDataAddProgress(const std::string& name) : QstActionData(name) {}

bool QstActionDataAddProgress::InitFromXML(QstXmlElement* element)
{
    QstActionData::InitFromXML(element);
    return true;
}

EQstCursorType QstActionDataAddProgress::GetCursorType(QstActor*, std::string*, bool* conditional, std::string*)
{
    return Answer(CursorAction, conditional);
}

QstAction* QstActionDataAddProgress::CreateAction(QstActor* actor, QstItem* item, const QstActionCreator&)
{
    return new QstActionAddProgress(actor, item, this);
}

} // namespace Pavo
