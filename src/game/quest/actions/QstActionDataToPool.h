// A "ToPool" element: puts an item into the inventory pool, flying there unless told not to.
#pragma once

#include "src/game/quest/actions/QstActionData.h"
#include "framework/graphics/Vector2F.h"

namespace Pavo {

class QstActionDataToPool : public QstActionData
{
public:
    // Empty: the item that owns the action.
    std::string mItemName;
    std::string mNewState;
    // No attribute sets it: the pool runs a non-empty one when the flight arrives.
    std::string mArrivalActionName;
    std::string mDstItem;
    std::string mFlyFromItem;
    Vector2F mFlyFromPos;
    bool mHasPosition = false;
    bool mNoFly = false;

    explicit QstActionDataToPool(const std::string& name);

    bool InitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string* text, bool* conditional,
                                 std::string* textKey) override;
    QstAction* CreateAction(QstActor* actor, QstItem* item, const QstActionCreator& creator) override;
};

} // namespace Pavo
