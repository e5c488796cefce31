// A "SetState" element: puts an item (the script's own one when "item" is absent) into a state.
#pragma once

#include "src/game/quest/actions/QstActionData.h"

namespace Pavo {

class QstActionDataSetState : public QstActionData
{
public:
    // Empty: the item that owns the action.
    std::string mItemName;
    std::string mNewState;
    bool mIsImmediately = false;
    bool mIsUpdatePool = false;

    explicit QstActionDataSetState(const std::string& name);

    bool InitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string* text, bool* conditional,
                                 std::string* textKey) override;
    QstAction* CreateAction(QstActor* actor, QstItem* item, const QstActionCreator& creator) override;
};

} // namespace Pavo
