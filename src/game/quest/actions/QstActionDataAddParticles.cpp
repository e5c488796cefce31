/*
 * Reads an "AddParticles" description: a required particle name and an optional "pos" holding two
 * integers. Each trigger makes a new running action that points back to this description.
 */
#include "src/game/quest/actions/QstActionDataAddParticles.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionAddParticles.h"
#include "framework/base/StringTokenizer.h"

namespace Pavo {

QstActionDataAddParticles::QstActionDataAddParticles(const std::string& name) : QstActionData(name) {}

bool QstActionDataAddParticles::InitFromXML(QstXmlElement* element)
{
    QstActionData::InitFromXML(element);
    // A missing name has already been reported by the element, and the load fails.
    if (!element->ReadString("particles_name", mParticlesName))
        return false;
    if (const char* pos = element->GetAttributeText("pos", false)) {
        StringTokenizer tokens(pos);
        tokens.ReadInt(mX);
        tokens.ReadInt(mY);
        // The position counts as given whenever the attribute is present, even if its numbers do
        // not read.
        mHasPosition = true;
    }
    return true;
}

EQstCursorType QstActionDataAddParticles::GetCursorType(QstActor*, std::string*, bool* conditional, std::string*)
{
    return Answer(CursorNone, conditional);
}

QstAction* QstActionDataAddParticles::CreateAction(QstActor* actor, QstItem* item, const QstActionCreator&)
{
    // The running action keeps a pointer to this description, so the description must outlive it.
    return new QstActionAddParticles(actor, item, this);
}

} // namespace Pavo
