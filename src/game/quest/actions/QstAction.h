// A running script action, made from its description each time the action is triggered. The scene
// keeps top-level actions in its running list, updates them every step and deletes one on the
// first update that finds it done; a group's children and a wait's end action are owned by their
// parent and run only through it.
#pragma once

namespace Pavo {

class QstActor;
class QstItem;

class QstAction
{
public:
    QstActor* mActor = nullptr;
    // The item the script belongs to; may be null.
    QstItem* mItem = nullptr;
    bool mDone = false;

    QstAction(QstActor* actor, QstItem* item);
    QstAction(const QstAction&) = delete;
    QstAction& operator=(const QstAction&) = delete;
    virtual ~QstAction();

    // Runs while not done; does nothing by default.
    virtual void Update(float dt);
    // Runs once, right after creation; instant kinds do their work here and are done after it.
    virtual void Start() = 0;

    bool IsDone() const { return mDone; }
};

} // namespace Pavo
