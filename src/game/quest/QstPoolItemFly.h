// An item flying into the pool: 500 pixels per second along a curve that leaves sideways first
// and drops in last. It reports its arrival exactly once, also when it is deleted before.
#pragma once

#include "framework/base/Delegate.h"
#include "framework/graphics/Vector2F.h"
#include "src/game/quest/FlyToPoolListener.h"
#include "src/game/quest/QstPoolItemExtBase.h"

#include <cstdint>
#include <string>

namespace Pavo {

class QstItem;
class QstItemStateDraw;
class QstPoolItem;

class QstPoolItemFly : public QstPoolItemExtBase, public FlyToPoolListener
{
public:
    struct Flight
    {
        bool mRunning = false;
        Vector2F mPoint;
        Vector2F mStart;
        Vector2F mEnd;
        float mDuration = 0;
        float mElapsed = 0;
        bool mFinished = false;
        FlyToPoolListener* mListener = nullptr;
    };

    // Owned; the item in its new state.
    QstItemStateDraw* mStateDraw;
    Flight mFlight;
    // (the pool entry waiting for this fly, that entry's serial).
    Delegate<void(QstPoolItem* item, uint64_t serial)> mArrival;
    QstPoolItem* mArrivalItem = nullptr;
    uint64_t mArrivalSerial = 0;
    // Started in the current scene on arrival; may be empty.
    std::string mArrivalAction;
    Vector2F mStart;
    Vector2F mEnd;

    QstPoolItemFly(QstItem* item, const std::string& newState, const Vector2F& start, const Vector2F& end,
                   const std::string& arrivalAction);
    // Arrives first when it has not yet.
    ~QstPoolItemFly() override;

    void Draw(Graphics& g) override;
    void Update(float dt) override;
    void OnFlyStart() override;
    void OnFlyArrived() override;

    // Elapsed over duration; 1 for a flight of no length.
    float GetProgress() const;

private:
    // The arrival action in the store's current scene; logged and skipped without one.
    void RunArrivalAction();
};

} // namespace Pavo
