/*
 * Describes a MsgBubble element. InitFromXML reads the "text" key, and CreateAction builds a
 * QstActionMsgBubble and passes it this description. UsesStateText tells callers whether the item
 * state's own text should be used instead of this key.
 */
#include "src/game/quest/actions/QstActionDataMsgBubble.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionMsgBubble.h"

namespace Pavo {

QstActionDataMsgBubble::QstActionDataMsgBubble(const std::string& name) : QstActionData(name) {}

bool QstActionDataMsgBubble::InitFromXML(QstXmlElement* element)
{
    QstActionData::InitFromXML(element);
    return element->ReadString("text", mText);
}

EQstCursorType QstActionDataMsgBubble::GetCursorType(QstActor*, std::string*, bool* conditional, std::string*)
{
    return Answer(CursorAction, conditional);
}

QstAction* QstActionDataMsgBubble::CreateAction(QstActor* actor, QstItem* item, const QstActionCreator&)
{
    return new QstActionMsgBubble(actor, item, this);
}

bool QstActionDataMsgBubble::UsesStateText(QstActor*, QstItem*, QstItemState*)
{
    // An empty key answers true and any non-empty key answers false, whatever the actor, item or
    // state.
    return mText.empty();
}

} // namespace Pavo
