/*
 * Starts a particle effect at the description's position, or at the mouse when the description
 * gives none. The action finishes within the same Start call.
 */
#include "src/game/quest/actions/QstActionAddParticles.h"

#include "src/game/quest/actions/QstActionDataAddParticles.h"
#include "framework/app/PavoAppBase.h"
#include "framework/particles/cGlobalParticles.h"
#include "framework/widgets/WidgetManager.h"

namespace Pavo {

QstActionAddParticles::QstActionAddParticles(QstActor* actor, QstItem* item, QstActionDataAddParticles* data) : QstAction(actor, item), mData(data) {}

void QstActionAddParticles::Start()
{
    Vector2F position(static_cast<float>(mData->mX), static_cast<float>(mData->mY));
    // Without a widget manager, the description's own coordinates are used even when no position
    // was given.
    if (!mData->mHasPosition) {
        WidgetManager* manager = gAppBase ? gAppBase->mWidgetManager : nullptr;
        if (manager)
            position = Vector2F(static_cast<float>(manager->mMouseX), static_cast<float>(manager->mMouseY));
    }
    // The layer's list owns the effect; the handle is its own.
    if (GlobalParticlesHandle* handle = GetGlobalParticles()->AddEffect(mData->mParticlesName, true))
        handle->StartAt(position);
    mDone = true;
}

} // namespace Pavo
