// The scene's agent for running actions: what actions ask about items and states goes through it.
// It knows its scene; the pool of the scene's cluster is looked up on first use.
#pragma once

namespace Pavo {

class QstPoolData;
class QstScene;

class QstActor
{
public:
    QstScene* mScene = nullptr;
    // Null until first looked up.
    QstPoolData* mPool = nullptr;

    QstActor(QstScene* scene, QstPoolData* pool);
    QstActor(const QstActor&) = delete;
    QstActor& operator=(const QstActor&) = delete;
    virtual ~QstActor();

    QstScene* GetScene() const { return mScene; }
};

} // namespace Pavo
