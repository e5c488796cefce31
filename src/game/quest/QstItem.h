// A thing in a quest scene that can change (a door, a drawer, a key): named states, exactly one of
// them current.
#pragma once

#include "framework/base/Delegate.h"
#include "src/game/quest/EQstCursorType.h"

#include <map>
#include <string>

class TiXmlElement;

namespace Pavo {

class QstAction;
class QstActionData;
class QstItemListener;
class QstItemState;
class QstXmlElement;
class SLoadLayerDataCont;

class QstItem
{
public:
    QstItemListener* mListener = nullptr;
    std::string mName;
    // The state current when the item was read; never changes.
    std::string mStartStateName;
    // Scene name, ":" and item name.
    std::string mFullName;
    QstItemState* mCurrentState = nullptr;
    // Owned, ordered by byte comparison.
    std::map<std::string, QstItemState*> mStates;
    // (item, new state name), after every state change.
    Delegate<void(QstItem* item, const std::string& stateName)> mStateChanged;

    explicit QstItem(QstItemListener* listener);
    QstItem(const QstItem&) = delete;
    QstItem& operator=(const QstItem&) = delete;
    virtual ~QstItem();

    virtual bool AddActionData(QstActionData* data);
    virtual QstAction* CreateAction(QstItem* item, const std::string& actionName, bool addToRunning, bool start);
    virtual EQstCursorType ItemActionHitTest(QstItem* item, const std::string& actionName, std::string& text,
                                             std::string* textKey);
    virtual bool OnItemStateNameChanged(QstItemState* state, const std::string& oldName, const std::string& newName);
    virtual bool IsStateNameFree(const std::string& name);

    bool InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet, const std::string& mask);
    // After a failed read: every state's layers leave the layer set and are deleted.
    void DiscardLayers(SLoadLayerDataCont& layerSet);
    void SetName(const std::string& name);
    // Empty: the current state.
    QstItemState* FindState(const std::string& name);
    bool SetState(const std::string& name, bool immediately);
    // A saved "Item" element: its "state", else the start state, at once.
    bool LoadState(QstXmlElement* element);
    void RegenerateHintIds();
};

} // namespace Pavo
