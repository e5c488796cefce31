// A "CheckState" element: a group whose children run only when every listed item is in its
// listed state. Asked for its cursor kind it always reports that it is conditional.
#pragma once

#include "src/game/quest/actions/QstActionsGroupData.h"

#include <vector>

namespace Pavo {

class QstActionDataCheckState : public QstActionsGroupData
{
public:
    struct Condition
    {
        // "item" of this scene, or "scene:item".
        std::string mItem;
        std::string mState;
    };
    std::vector<Condition> mConditions;

    explicit QstActionDataCheckState(const std::string& name);

    bool InitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string* text, bool* conditional,
                                 std::string* textKey) override;
    QstAction* CreateAction(QstActor* actor, QstItem* item, const QstActionCreator& creator) override;
    // True when every condition holds; a condition on an item that does not exist holds (logged).
    virtual bool CheckState(QstActor* actor);
};

} // namespace Pavo
