/*
 * The global effect layer keeps a cache of templates by name and a list of slots, each pairing a
 * live effect with an optional handle. AddEffect clones a cached template into a new slot; Update
 * steps every slot its holder does not run and destroys those that finish, and Draw draws the
 * rest. DestroySlot clears the handle's effect pointer, so a handle stays callable after its
 * effect is gone; handles marked list-owned are deleted together with their slot.
 */
#include "framework/particles/cGlobalParticles.h"

#include "framework/app/PavoAppBase.h"
#include "framework/particles/EmitterFile.h"
#include "framework/particles/ParticlePool.h"
#include "framework/particles/ParticlesCommon.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>

namespace Pavo {

cGlobalParticles* gGlobalParticles = nullptr;

namespace {

// Fixed step per widget update, in seconds.
constexpr float kStep = 0.01f;

// Its holder steps and draws it: stepping or drawing it here too would run it twice.
bool HeldByHolder(const EffectSlot& slot)
{
    // Slots whose handle was deleted have no handle and are run by the layer.
    return slot.mHandle && slot.mHandle->mDrawnByHolder;
}

} // namespace

void GlobalParticlesHandle::StartAt(const Vector2F& point)
{
    if (mEffect)
        mEffect->StartAt(point);
}

void GlobalParticlesHandle::MoveTo(const Vector2F& point)
{
    if (mEffect)
        mEffect->MoveTo(point, false);
}

void GlobalParticlesHandle::SetLooping()
{
    if (mEffect)
        mEffect->SetLooping(true);
}

void GlobalParticlesHandle::StopEmitting()
{
    if (mEffect)
        mEffect->StopEmitting();
}

void GlobalParticlesHandle::Delete(GlobalParticlesHandle* handle)
{
    if (!handle)
        return;
    if (gGlobalParticles) {
        // The handle is unlinked from its slot; the effect stays in the slot and the layer keeps
        // stepping it until it finishes.
        for (EffectSlot& slot : gGlobalParticles->mSlots) {
            if (slot.mHandle == handle) {
                slot.mHandle = nullptr;
                break;
            }
        }
    }
    delete handle;
}

cGlobalParticles::cGlobalParticles()
{
    // Priority and mouse visibility are set before the instance is published as the global.
    mPriority = 1;
    mMouseVisible = false;
    gGlobalParticles = this;
}

cGlobalParticles::~cGlobalParticles()
{
    RemoveAllEffects();
    DestroyTemplates();
    if (gGlobalParticles == this)
        gGlobalParticles = nullptr;
}

GlobalParticlesHandle* cGlobalParticles::AddEffect(const std::string& name, bool listOwned)
{
    auto found = mTemplates.find(name);
    if (found == mTemplates.end())
        found = mTemplates.emplace(name, CreateParticleEffect(name)).first;
    if (!found->second)
        return nullptr;
    // Live effects are copies, so the template itself is never started and can be cloned again.
    ParticlesCommon* effect = CloneParticleEffect(found->second);
    auto* handle = new GlobalParticlesHandle(effect, listOwned);
    mSlots.push_back(EffectSlot{handle, effect});
    return handle;
}

void cGlobalParticles::DestroySlot(EffectSlot& slot)
{
    if (slot.mHandle) {
        // The effect pointer is cleared first, so every handle method becomes a no-op.
        slot.mHandle->mEffect = nullptr;
        GlobalParticlesHandle* handle = slot.mHandle;
        slot.mHandle = nullptr;
        // Only list-owned handles are deleted here; any other handle stays with its holder, who
        // releases it through Delete.
        if (handle->mListOwned)
            GlobalParticlesHandle::Delete(handle);
    }
    if (slot.mEffect) {
        delete slot.mEffect;
        slot.mEffect = nullptr;
    }
}

void cGlobalParticles::RemoveAllEffects()
{
    for (EffectSlot& slot : mSlots)
        DestroySlot(slot);
    mSlots.clear();
}

void cGlobalParticles::DestroyTemplates()
{
    for (auto& [name, templ] : mTemplates)
        delete templ;
    mTemplates.clear();
}

void cGlobalParticles::Update()
{
    // Backwards, so a finished slot leaves in the update it finishes and no other slot is skipped.
    for (size_t i = mSlots.size(); i-- > 0;) {
        EffectSlot& slot = mSlots[i];
        if (!slot.mEffect || HeldByHolder(slot))
            continue;
        slot.mEffect->Update(kStep);
        if (slot.mEffect->IsFinished()) {
            DestroySlot(slot);
            // Erasing at i only moves slots after it, which this backward loop has already
            // visited.
            mSlots.erase(mSlots.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // The layer is redrawn after every update.
    Invalidate();
}

void cGlobalParticles::Draw(Graphics& g)
{
    for (EffectSlot& slot : mSlots) {
        // Finished effects are skipped until Update removes them.
        if (slot.mEffect && !HeldByHolder(slot) && !slot.mEffect->IsFinished())
            slot.mEffect->Draw(&g);
    }
}

cGlobalParticles* GetGlobalParticles()
{
    // Never destroyed: whatever holds a handle may let it go at any time before the process ends.
    // The application's exit path removes the effects.
    static cGlobalParticles* const layer = new cGlobalParticles();
    return layer;
}

void InitGlobalParticles()
{
    cGlobalParticles* layer = GetGlobalParticles();
    // Needs gAppBase; the layer covers the whole application.
    layer->SetBounds(0, 0, gAppBase->mWidth, gAppBase->mHeight);
    gAppBase->mWidgetManager->AddChild(layer);
    OpenParticleFiles();
}

void ShutdownGlobalParticles()
{
    cGlobalParticles* layer = gGlobalParticles;
    if (layer) {
        // Taken off its parent before its effects are destroyed, so it is not updated or drawn
        // during teardown.
        if (layer->mParent)
            layer->mParent->RemoveChild(layer);
        layer->RemoveAllEffects();
        layer->DestroyTemplates();
    }
    ShutdownParticleFiles();
}

} // namespace Pavo
