/*
 * Describes a Sound element. InitFromXML requires "sound_name", GetCursorType gives the plain
 * action cursor, and CreateAction builds a QstActionSound and passes it this description.
 */
#include "src/game/quest/actions/QstActionDataSound.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionSound.h"

namespace Pavo {

QstActionDataSound::QstActionDataSound(const std::string& name) : QstActionData(name) {}

bool QstActionDataSound::InitFromXML(QstXmlElement* element)
{
    QstActionData::InitFromXML(element);
    // The element loads exactly when reading "sound_name" succeeds.
    return element->ReadString("sound_name", mSoundName);
}

EQstCursorType QstActionDataSound::GetCursorType(QstActor*, std::string*, bool* conditional, std::string*)
{
    return Answer(CursorAction, conditional);
}

QstAction* QstActionDataSound::CreateAction(QstActor* actor, QstItem* item, const QstActionCreator&)
{
    return new QstActionSound(actor, item, this);
}

} // namespace Pavo
