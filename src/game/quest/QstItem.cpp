/*
 * Holds an item's named states in a map it owns and tracks which one is current. InitFromXML
 * builds the states from "State" children, adds an "off" state if none was read, picks the start
 * state and activates only that one. SetState later moves between states, deactivating the old one
 * before activating the new one, and fires mStateChanged. A state that renames itself calls back
 * OnItemStateNameChanged so the map key follows. Action registration, creation and hit tests go
 * straight to the listener, as does the scene part of the full name.
 */
#include "src/game/quest/QstItem.h"

#include "src/game/quest/QstItemListener.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstXmlElement.h"

#include "framework/log/ProcessLog.h"

#include <tinyxml.h>

namespace Pavo {

// The listener is dereferenced unchecked by every forwarding method and by SetName, so it must be
// non-null whenever these are called.
QstItem::QstItem(QstItemListener* listener) : mListener(listener) {}

QstItem::~QstItem()
{
    // The map owns its states; nothing else deletes them.
    for (auto& [name, state] : mStates)
        delete state;
}

bool QstItem::AddActionData(QstActionData* data)
{
    return mListener->AddActionData(data);
}

QstAction* QstItem::CreateAction(QstItem* item, const std::string& actionName, bool addToRunning, bool start)
{
    return mListener->CreateAction(item, actionName, addToRunning, start);
}

EQstCursorType QstItem::ItemActionHitTest(QstItem* item, const std::string& actionName, std::string& text,
                                          std::string* textKey)
{
    return mListener->DoItemActionHitTest(item, actionName, text, textKey);
}

// Renaming to a name already in the map returns false and leaves the map unchanged. This includes
// renaming a state to its own name, because the new-name check comes first. Example: with "open"
// and "closed" present, renaming "open" to "closed" fails.
bool QstItem::OnItemStateNameChanged(QstItemState* state, const std::string& oldName, const std::string& newName)
{
    if (mStates.count(newName))
        return false;
    auto found = mStates.find(oldName);
    if (found == mStates.end()) {
        PLOG_ERROR("Can't rename state \"%s\" of item \"%s\": no such state", oldName.c_str(), mName.c_str());
        return false;
    }
    QstItemState* stored = found->second;
    mStates.erase(found);
    // The stored pointer moves to the new key. The passed state is used only if the stored entry
    // was null.
    mStates[newName] = stored ? stored : state;
    return true;
}

bool QstItem::IsStateNameFree(const std::string& name)
{
    return mStates.count(name) == 0;
}

// On failure, states read earlier stay in mStates with their layers claimed, so the caller must
// still call DiscardLayers.
bool QstItem::InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet, const std::string& mask)
{
    const char* name = element->GetAttributeText("name", true);
    if (!name)
        return false;
    SetName(name);
    if (mName.empty()) {
        element->ReportError("Empty item name not allowed");
        return false;
    }
    // Each "State" child is read in document order. A state that fails, or repeats a name already
    // in the map, gives back its layers and is deleted before the read stops.
    for (TiXmlElement* e = element->mElement->FirstChildElement("State"); e; e = e->NextSiblingElement("State")) {
        QstXmlElement stateElement(e, *element);
        QstItemState* state = new QstItemState(this, "");
        if (!state->InitFromXML(&stateElement, layerSet, mask)) {
            state->DiscardLayers(layerSet);
            delete state;
            return false;
        }
        if (mStates.count(state->mName)) {
            // Copied before the delete, because the message needs the name after the state is
            // gone.
            const std::string stateName = state->mName;
            state->DiscardLayers(layerSet);
            delete state;
            stateElement.ReportError("State \"" + stateName + "\" already exists");
            return false;
        }
        mStates[state->mName] = state;
    }
    // After this point an "off" state always exists. If none was read, it is created empty, with
    // no layers.
    if (!mStates.count("off"))
        mStates["off"] = new QstItemState(this, "off");

    // The start state is chosen as follows: a non-empty "start_state" must name an existing state;
    // otherwise "normal" if present, else "off". Example: states {"normal", "open"} with no
    // attribute start in "normal".
    QstItemState* start = nullptr;
    const std::string startName = element->GetString("start_state", "");
    if (!startName.empty()) {
        auto found = mStates.find(startName);
        if (found == mStates.end()) {
            element->ReportError("Start state \"" + startName + "\" not found in item states");
            return false;
        }
        start = found->second;
    } else {
        auto normal = mStates.find("normal");
        start = normal != mStates.end() ? normal->second : mStates["off"];
    }
    mCurrentState = start;
    mStartStateName = start->mName;
    // Every state is switched immediately, so only the start state's layers end up active.
    // mStateChanged is not fired during a load.
    for (auto& [stateName, state] : mStates) {
        if (state == mCurrentState)
            state->Activate(true);
        else
            state->Deactivate(true);
    }
    return true;
}

void QstItem::DiscardLayers(SLoadLayerDataCont& layerSet)
{
    for (auto& [name, state] : mStates)
        state->DiscardLayers(layerSet);
}

void QstItem::SetName(const std::string& name)
{
    mName = name;
    // Example: scene "hall" and name "door" give "hall:door". The scene name is read at the time
    // of the call.
    mFullName = mListener->GetSceneName() + ":" + name;
}

QstItemState* QstItem::FindState(const std::string& name)
{
    // An empty name returns the current state, which is null before a load. The current state is
    // returned directly when its name matches.
    if (name.empty() || (mCurrentState && mCurrentState->mName == name))
        return mCurrentState;
    auto found = mStates.find(name);
    return found != mStates.end() ? found->second : nullptr;
}

bool QstItem::SetState(const std::string& name, bool immediately)
{
    auto found = mStates.find(name);
    // An unknown name returns false and changes nothing.
    if (found == mStates.end())
        return false;
    // Asking for the state already current succeeds without toggling layers or firing the
    // delegate.
    if (mCurrentState && mCurrentState->mName == name)
        return true;
    if (mCurrentState)
        mCurrentState->Deactivate(immediately);
    mCurrentState = found->second;
    mCurrentState->Activate(immediately);
    // The delegate runs after the new state is active, and only if bound.
    if (mStateChanged.IsBound())
        mStateChanged(this, name);
    return true;
}

bool QstItem::LoadState(QstXmlElement* element)
{
    // The result of SetState is ignored. A saved state the item no longer has leaves the current
    // state as it is, and the method still reports true.
    SetState(element->GetString("state", mStartStateName), true);
    return true;
}

void QstItem::RegenerateHintIds()
{
    for (auto& [name, state] : mStates) {
        // The done flag is cleared so that GenerateHintId recomputes the id instead of returning
        // early.
        state->mHintIdDone = false;
        state->GenerateHintId();
    }
}

} // namespace Pavo
