/*
 * Plays one sound effect by name when Start runs and is done at once, so it never waits for the
 * sound to end.
 */
#include "src/game/quest/actions/QstActionSound.h"

#include "src/game/quest/actions/QstActionDataSound.h"
#include "src/Sounds.h"

namespace Pavo {

QstActionSound::QstActionSound(QstActor* actor, QstItem* item, QstActionDataSound* data) : QstAction(actor, item), mData(data) {}

void QstActionSound::Start()
{
    PlaySoundEffect(mData->mSoundName);
    mDone = true;
}

} // namespace Pavo
