/*
 * Describes the show/hide visible-group element that both subclasses share. The constructor fixes
 * the direction, InitFromXML reads the group name and the immediacy flag, and CreateAction builds
 * a QstActionVisibleGroup and passes it this description.
 */
#include "src/game/quest/actions/QstActionDataVisibleGroup.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionVisibleGroup.h"

namespace Pavo {

QstActionDataVisibleGroup::QstActionDataVisibleGroup(const std::string& name, bool show)
    : QstActionData(name), mShow(show)
{
}

bool QstActionDataVisibleGroup::InitFromXML(QstXmlElement* element)
{
    QstActionData::InitFromXML(element);
    // A failed "group_name" ends loading before "is_immediately" is read; the flag defaults to
    // false.
    if (!element->ReadString("group_name", mGroupName))
        return false;
    mIsImmediately = element->GetBool("is_immediately", false);
    return true;
}

EQstCursorType QstActionDataVisibleGroup::GetCursorType(QstActor*, std::string*, bool* conditional, std::string*)
{
    return Answer(CursorAction, conditional);
}

QstAction* QstActionDataVisibleGroup::CreateAction(QstActor* actor, QstItem* item, const QstActionCreator&)
{
    return new QstActionVisibleGroup(actor, item, this);
}

} // namespace Pavo
