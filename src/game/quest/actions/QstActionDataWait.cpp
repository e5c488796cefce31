/*
 * Describes a Wait element. InitFromXML builds a nested end group and reads the required "time".
 * GetCursorType passes the question on to that group, and CreateAction builds a QstActionWait from
 * this description and the creator.
 */
#include "src/game/quest/actions/QstActionDataWait.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionWait.h"
#include "src/game/quest/actions/QstActionsGroupData.h"

namespace Pavo {

QstActionDataWait::QstActionDataWait(const std::string& name) : QstActionData(name) {}

bool QstActionDataWait::InitFromXML(QstXmlElement* element)
{
    QstActionData::InitFromXML(element);
    // For "w1" the group is "w1_WaitEnd". It is built before "time" is read, so a missing time
    // does not undo it.
    mEndGroupName = mName + "_WaitEnd";
    mEndGroup = QstActionsGroupData::CreateNested(element, mEndGroupName);
    return element->ReadFloat("time", mTime);
}

EQstCursorType QstActionDataWait::GetCursorType(QstActor* actor, std::string* text, bool* conditional,
                                                std::string* textKey)
{
    // Without an end group the element offers CursorNone. Otherwise the cursor, the text and the
    // conditional flag all come from the group.
    if (!mEndGroup)
        return Answer(CursorNone, conditional);
    return mEndGroup->GetCursorType(actor, text, conditional, textKey);
}

void QstActionDataWait::Visit(const QstActionVisitor& visitor)
{
    visitor(this);
    if (mEndGroup)
        mEndGroup->Visit(visitor);
}

QstAction* QstActionDataWait::CreateAction(QstActor* actor, QstItem* item, const QstActionCreator& creator)
{
    return new QstActionWait(actor, item, this, creator);
}

} // namespace Pavo
