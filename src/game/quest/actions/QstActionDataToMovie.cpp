/*
 * Describes a ToMovie element. InitFromXML reads the movie and the next scene, notes the
 * hand-cursor flag and builds the group from the required "OnDone" child. GetCursorType offers a
 * language key for the movie, Visit walks this description and then that group, and CreateAction
 * builds a QstActionToMovie and passes it this description.
 */
#include "src/game/quest/actions/QstActionDataToMovie.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionToMovie.h"
#include "src/game/quest/actions/QstActionsGroupData.h"

#include <tinyxml.h>

namespace Pavo {

QstActionDataToMovie::QstActionDataToMovie(const std::string& name) : QstActionData(name) {}

bool QstActionDataToMovie::InitFromXML(QstXmlElement* element)
{
    QstActionData::InitFromXML(element);
    if (!element->ReadString("movie_name", mMovieName) || !element->ReadString("next_scene", mNextScene))
        return false;
    mHandCursor = element->HasAttribute("hand_cursor");
    // Only the first "OnDone" child is used. A wrapper with no underlying XML element counts as
    // having no "OnDone" child.
    TiXmlElement* onDone = element->mElement ? element->mElement->FirstChildElement("OnDone") : nullptr;
    if (!onDone) {
        element->ReportError("Tag OnDone not found");
        return false;
    }
    QstXmlElement doneElement(onDone, *element);
    mDoneGroup = QstActionsGroupData::CreateNested(&doneElement, DoneGroupName());
    return true;
}

std::string QstActionDataToMovie::DoneGroupName() const
{
    return mName + "_OnDone";
}

EQstCursorType QstActionDataToMovie::GetCursorType(QstActor*, std::string*, bool* conditional, std::string* textKey)
{
    if (textKey)
        *textKey = "movie_" + mMovieName;
    // For movie_name="intro" the key is "movie_intro". The cursor is CursorAction when the flag is
    // set and CursorLeave when it is not.
    return Answer(mHandCursor ? CursorAction : CursorLeave, conditional);
}

void QstActionDataToMovie::Visit(const QstActionVisitor& visitor)
{
    visitor(this);
    if (mDoneGroup)
        mDoneGroup->Visit(visitor);
}

QstAction* QstActionDataToMovie::CreateAction(QstActor* actor, QstItem* item, const QstActionCreator&)
{
    return new QstActionToMovie(actor, item, this);
}

} // namespace Pavo
