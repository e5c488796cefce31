#include "src/game/quest/actions/QstActionsGroup.h"

#include "src/game/quest/actions/QstActionsGroupData.h"

namespace Pavo {

QstActionsGroup::QstActionsGroup(QstActor* actor, QstItem* item, QstActionsGroupData* data,
                                 const QstActionCreator& creator)
    : QstAction(actor, item), mData(data)
{
    for (const QstActionsGroupData::Child& child : data->mChildren) {
        // A child read in place runs its own description even when its name was taken elsewhere;
        // a UseAction child is found by name now.
        QstAction* action = child.mData ? child.mData->CreateAction(actor, item, creator) : creator(item, child.mName);
        if (action)
            mChildren.push_back(action);
    }
}

QstActionsGroup::~QstActionsGroup()
{
    for (QstAction* child : mChildren)
        delete child;
}

void QstActionsGroup::Start()
{
    RunChildren(true, 0);
}

void QstActionsGroup::Update(float dt)
{
    RunChildren(false, dt);
}

void QstActionsGroup::RunChildren(bool start, float dt)
{
    for (size_t i = 0; i < mChildren.size();) {
        QstAction* child = mChildren[i];
        if (start)
            child->Start();
        else
            child->Update(dt);
        if (child->IsDone()) {
            delete child;
            mChildren.erase(mChildren.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (mChildren.empty())
        mDone = true;
}

} // namespace Pavo
