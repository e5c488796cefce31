/*
 * Describes a CheckState group. InitFromXML reads its children and then numbered item/state pairs.
 * CheckState compares each pair with the actor's current item states, and the children are asked
 * for a cursor only when every pair matches. GetCursorType and CreateAction both run between
 * EnterOnce and Leave; when EnterOnce refuses, they give CursorNone or a null action.
 */
#include "src/game/quest/actions/QstActionDataCheckState.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionCheckState.h"
#include "src/game/quest/actions/QstActor.h"

#include "framework/log/ProcessLog.h"

#include <cstdio>

namespace Pavo {

QstActionDataCheckState::QstActionDataCheckState(const std::string& name) : QstActionsGroupData(name) {}

bool QstActionDataCheckState::InitFromXML(QstXmlElement* element)
{
    QstActionData::InitFromXML(element);
    // A failing child is reported; the condition and the children before it stay.
    ReadChildren(element);
    // Pairs are read as item1/state1, item2/state2 and so on. The first index where both are
    // missing or empty ends the list, so a pair after a gap is never read.
    for (int i = 1;; ++i) {
        char itemKey[32];
        char stateKey[32];
        std::snprintf(itemKey, sizeof itemKey, "item%d", i);
        std::snprintf(stateKey, sizeof stateKey, "state%d", i);
        const std::string item = element->GetString(itemKey, "");
        const std::string state = element->GetString(stateKey, "");
        if (item.empty() && state.empty())
            break;
        // For example, item2="box" with no state2 reports "state2" as the void attribute and fails
        // the whole element.
        if (item.empty() || state.empty()) {
            const char* empty = item.empty() ? itemKey : stateKey;
            const char* other = item.empty() ? stateKey : itemKey;
            element->ReportError(std::string("Attribute \"") + empty + "\" can't be void string when \"" + other +
                                 "\" found (name=\"" + mName + "\")");
            return false;
        }
        mConditions.push_back({item, state});
    }
    // At least one complete pair is required.
    if (mConditions.empty()) {
        element->ReportError("No one condition found (name=\"" + mName + "\")");
        return false;
    }
    return true;
}

bool QstActionDataCheckState::CheckState(QstActor* actor)
{
    for (const Condition& condition : mConditions) {
        const std::string state = actor->GetItemState(condition.mItem);
        if (state.empty()) {
            PLOG_ERROR("QstActionDataCheckState name=\"%s\" can't get state for item \"%s\"", mName.c_str(),
                       condition.mItem.c_str());
            continue;
        }
        // The first pair whose state differs ends the check with false, so later pairs are not
        // looked at.
        if (state != condition.mState)
            return false;
    }
    return true;
}

EQstCursorType QstActionDataCheckState::GetCursorType(QstActor* actor, std::string* text, bool* conditional,
                                                      std::string* textKey)
{
    if (!EnterOnce())
        return Answer(CursorNone, conditional);
    EQstCursorType kind = CursorNone;
    if (CheckState(actor))
        kind = ChildrenCursorType(actor, text, nullptr, textKey);
    Leave();
    if (conditional)
        *conditional = true;
    return kind;
}

QstAction* QstActionDataCheckState::CreateAction(QstActor* actor, QstItem* item, const QstActionCreator& creator)
{
    if (!EnterOnce())
        return nullptr;
    QstAction* action = new QstActionCheckState(actor, item, this, creator);
    Leave();
    return action;
}

} // namespace Pavo
