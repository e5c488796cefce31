// A tweened float: a process that steps its value once per registry pass and reports it to its
// listeners, then reports the end. It finishes when its step says so or when no listener is left.
//
// Usual life: new a kind (FloatTrLine), AddListener, RegisterProcess, keep the pointer and forget
// it in OnTransformFinished (the registry deletes the tween). To stop early: DetachSenders(1) on
// the tween's listener side, delete it (either side) and forget it.
#pragma once

#include "framework/widgets/FloatTransformerListener.h"
#include "framework/widgets/MessageSender.h"
#include "framework/widgets/Process.h"

#include <list>

namespace Pavo {

class FloatTransformer : public MessageSender, public Process, public FloatTransformerListener
{
public:
    // A null entry is a listener that left during a notification, erased by the next purge.
    std::list<FloatTransformerListener*> mListeners;
    bool mListenerPurgePending = false;
    // Value change per second.
    float mSpeed = 0.0f;
    // Another tween whose reported values become this one's speed (this one must listen to it).
    FloatTransformer* mSpeedSource = nullptr;
    // Passed to every listener call.
    int mId = 0;

    explicit FloatTransformer(int id);
    ~FloatTransformer() override;

    // Registers the listener on both sides of the bus and appends it here.
    void AddListener(FloatTransformerListener* listener);

    // A listener left: code 0 erases its entry, any other code nulls it until the purge.
    void OnReceiverDetached(MessageReceiver* receiver, int code) override;
    // The base really steps the tween by a tiny time and returns the value that step yields.
    virtual float GetInitialValue();
    virtual float GetSpeed();
    // Forgets the speed source when it is transformer; returns the source as it was.
    virtual FloatTransformer* ReleaseSpeedSource(FloatTransformer* transformer, int id);
    virtual void Step(float frameTime, float elapsed, float speed, float& value, bool& done) = 0;

    // Step, values to every listener, the end report when done, then the purge.
    bool Update(float frameTime, float elapsed) override;
    // As a listener this tween follows its speed source.
    void OnTransformValue(FloatTransformer* transformer, float value, int id) override;
    void FollowSpeedSource(FloatTransformer* transformer, float value, int id);

    void RemoveListener(MessageReceiver* receiver, int code);
    // Erases nulled entries when some are pending; true when no listener is left.
    bool PurgeListeners();

private:
    // Notification loops running over mListeners; entries are only nulled meanwhile.
    int mNotifying = 0;
};

} // namespace Pavo
