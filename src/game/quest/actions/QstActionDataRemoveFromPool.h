// A "RemoveFromPool" element: takes an item out of the inventory pool.
#pragma once

#include "src/game/quest/actions/QstActionData.h"

namespace Pavo {

class QstActionDataRemoveFromPool : public QstActionData
{
public:
    // Empty: the item that owns the action.
    std::string mItemName;

    explicit QstActionDataRemoveFromPool(const std::string& name);

    bool InitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string* text, bool* conditional,
                                 std::string* textKey) override;
    QstAction* CreateAction(QstActor* actor, QstItem* item, const QstActionCreator& creator) override;
};

} // namespace Pavo
