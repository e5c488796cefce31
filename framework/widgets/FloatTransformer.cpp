/*
 * Drives a value over time. Each Update calls Step and broadcasts the value to the listeners, then
 * a finish notice when Step reports done. A listener removed during a broadcast is nulled in place
 * and purged afterwards, so the running loops never lose an entry. Update returns false once done
 * or once no listeners remain. A transformer can also take another transformer's values as its
 * speed.
 */
#include "framework/widgets/FloatTransformer.h"

#include <algorithm>

namespace Pavo {

FloatTransformer::FloatTransformer(int id) : mId(id) {}

FloatTransformer::~FloatTransformer() = default;

void FloatTransformer::AddListener(FloatTransformerListener* listener)
{
    // Registering as a receiver lets a detaching listener come back through OnReceiverDetached.
    AddReceiver(listener);
    mListeners.push_back(listener);
}

void FloatTransformer::OnReceiverDetached(MessageReceiver* receiver, int code)
{
    RemoveListener(receiver, code);
}

void FloatTransformer::RemoveListener(MessageReceiver* receiver, int code)
{
    // Entries are matched by their receiver pointer; null entries never match.
    auto it = std::find_if(mListeners.begin(), mListeners.end(), [receiver](FloatTransformerListener* entry) {
        return entry && static_cast<MessageReceiver*>(entry) == receiver;
    });
    if (it == mListeners.end())
        return;
    // A listener destroyed from inside a notification leaves with code 0 too; erasing then would
    // pull the entry from under the running loop.
    if (code != 0 || mNotifying > 0) {
        *it = nullptr;
        // The null entry stays until PurgeListeners runs outside every broadcast.
        mListenerPurgePending = true;
    } else {
        mListeners.erase(it);
    }
}

float FloatTransformer::GetInitialValue()
{
    float value = 0.0f;
    bool done = false;
    // The initial value is one almost-zero step from the start.
    Step(0.00001f, 0.0f, mSpeed, value, done);
    return value;
}

float FloatTransformer::GetSpeed()
{
    return mSpeed;
}

FloatTransformer* FloatTransformer::ReleaseSpeedSource(FloatTransformer* transformer, int)
{
    // The previous source is returned even when it is not the one released.
    FloatTransformer* previous = mSpeedSource;
    if (transformer == mSpeedSource)
        mSpeedSource = nullptr;
    return previous;
}

bool FloatTransformer::Update(float frameTime, float elapsed)
{
    float value = 0.0f;
    bool done = false;
    Step(frameTime, elapsed, mSpeed, value, done);
    // The counter makes removals during either loop defer instead of erase.
    ++mNotifying;
    for (FloatTransformerListener* listener : mListeners) {
        if (listener)
            listener->OnTransformValue(this, value, mId);
    }
    if (done) {
        for (FloatTransformerListener* listener : mListeners) {
            if (listener)
                listener->OnTransformFinished(this, mId);
        }
    }
    --mNotifying;
    // A transformer left with no listeners after purging counts as done.
    if (PurgeListeners())
        done = true;
    return !done;
}

void FloatTransformer::OnTransformValue(FloatTransformer* transformer, float value, int id)
{
    FollowSpeedSource(transformer, value, id);
}

void FloatTransformer::FollowSpeedSource(FloatTransformer* transformer, float value, int)
{
    // Only values from the current speed source change mSpeed.
    if (transformer == mSpeedSource)
        mSpeed = value;
}

bool FloatTransformer::PurgeListeners()
{
    if (mListenerPurgePending && mNotifying == 0) {
        mListeners.remove(nullptr);
        mListenerPurgePending = false;
    }
    return mListeners.empty();
}

} // namespace Pavo
