// A running group: its children start together and it is done when every child is. A child that
// reports done is deleted at once.
#pragma once

#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionData.h"

#include <vector>

namespace Pavo {

class QstActionsGroupData;

class QstActionsGroup : public QstAction
{
public:
    // Owned, in the description's order; children whose name gave no action are left out.
    std::vector<QstAction*> mChildren;
    QstActionsGroupData* mData;

    // Creates the children at once (not started).
    QstActionsGroup(QstActor* actor, QstItem* item, QstActionsGroupData* data, const QstActionCreator& creator);
    ~QstActionsGroup() override;

    void Start() override;
    void Update(float dt) override;

protected:
    // Starts or updates every child; drops those done and sets the group's done flag when none is left.
    void RunChildren(bool start, float dt);
};

} // namespace Pavo
