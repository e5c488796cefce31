/*
 * Reads an Action element into a list of children and answers questions about the group by asking
 * each child in turn. A child element becomes a description, while a UseAction keeps only a name
 * that ResolveChild looks up in the actor's scene when asked. Cursor and state-text queries follow
 * such names; Visit and CollectScenes walk only descriptions read in place.
 */
#include "src/game/quest/actions/QstActionsGroupData.h"

#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/CreateActionData.h"
#include "src/game/quest/actions/QstActor.h"

#include <tinyxml.h>

#include <cstdio>

namespace Pavo {

QstActionsGroupData::QstActionsGroupData(const std::string& name) : QstActionData(name) {}

QstActionsGroupData* QstActionsGroupData::CreateFromXML(QstXmlElement* element, const std::string& name)
{
    QstActionsGroupData* group = new QstActionsGroupData(name);
    group->InitFromXML(element);
    return group;
}

bool QstActionsGroupData::InitFromXML(QstXmlElement* element)
{
    QstActionData::InitFromXML(element);
    return ReadChildren(element);
}

bool QstActionsGroupData::ReadChildren(QstXmlElement* element)
{
    // An element with no XML node gives an empty group and counts as read.
    if (!element->mElement)
        return true;
    // Numbers default names: in group "g", unnamed children get "g_00", "g_01" and so on.
    int counter = 0;
    for (TiXmlElement* e = element->mElement->FirstChildElement(); e; e = e->NextSiblingElement()) {
        QstXmlElement child(e, *element);
        if (e->ValueStr() == "UseAction") {
            std::string name;
            // A UseAction without a name fails the group at once; children read before it stay in
            // mChildren.
            if (!child.ReadString("name", name))
                return false;
            mChildren.push_back({name, nullptr});
            continue;
        }
        char defaultName[512];
        std::snprintf(defaultName, sizeof defaultName, "%s_%02d", mName.c_str(), counter);
        // InitFromXML may put a name from the element in place of the default; after a child named
        // "door", the next unnamed child of "g" still gets "g_00".
        QstActionData* data = CreateActionData(e->ValueStr(), defaultName);
        // An element CreateActionData makes nothing of is skipped without failing the group.
        if (!data)
            continue;
        if (!data->InitFromXML(&child)) {
            // With the children it read: nothing registers them now.
            DeleteActionTree(data);
            return false;
        }
        // Only unnamed children use up numbers.
        if (data->mName == defaultName)
            ++counter;
        mChildren.push_back({data->mName, data});
    }
    return true;
}

QstActionData* QstActionsGroupData::ResolveChild(const Child& child, QstActor* actor)
{
    if (child.mData)
        return child.mData;
    // Without an actor there is no scene to search, so a UseAction child resolves to null.
    QstScene* scene = actor ? actor->GetScene() : nullptr;
    return scene ? scene->FindActionData(child.mName) : nullptr;
}

EQstCursorType QstActionsGroupData::GetCursorType(QstActor* actor, std::string* text, bool* conditional,
                                                  std::string* textKey)
{
    if (conditional)
        *conditional = false;
    bool anyPopup = false;
    bool anyAction = false;
    for (const Child& child : mChildren) {
        QstActionData* data = ResolveChild(child, actor);
        // A UseAction naming nothing registered, or the group itself through a loop of names.
        if (!data || data == this)
            continue;
        bool childConditional = false;
        const EQstCursorType kind = data->GetCursorType(actor, text, &childConditional, textKey);
        if (childConditional && conditional)
            *conditional = true;
        // A hidden-object or leave cursor ends the search at once: later children are not asked,
        // and conditional reflects only those up to it.
        if (kind == CursorHiddenObject || kind == CursorLeave)
            return kind;
        anyPopup |= kind == CursorPopupField;
        anyAction |= kind == CursorAction;
    }
    // For the rest a popup field beats an action, which beats none: children answering Action then
    // PopupField give PopupField.
    return anyPopup ? CursorPopupField : anyAction ? CursorAction : CursorNone;
}

void QstActionsGroupData::Visit(const QstActionVisitor& visitor)
{
    // The group comes first, then each child read in place, depth first; UseAction children are
    // not followed.
    visitor(this);
    for (const Child& child : mChildren)
        if (child.mData)
            child.mData->Visit(visitor);
}

void QstActionsGroupData::CollectScenes(std::set<std::string>& scenes)
{
    // Only children read in place add scenes; names looked up later add none.
    for (const Child& child : mChildren)
        if (child.mData)
            child.mData->CollectScenes(scenes);
}

bool QstActionsGroupData::UsesStateText(QstActor* actor, QstItem* item, QstItemState* state)
{
    // True at the first child, own or named, that uses the state text; the group itself is
    // skipped.
    for (const Child& child : mChildren) {
        QstActionData* data = ResolveChild(child, actor);
        if (data && data != this && data->UsesStateText(actor, item, state))
            return true;
    }
    return false;
}

} // namespace Pavo
