// An effect played by the particle library: one library emitter, the adapter's position (added to
// every particle when drawn) and the started and finished flags.
#pragma once

#include "framework/particles/ParticlesCommon.h"
#include "platform/magic/Magic.h"

#include <string>

namespace Pavo {

class Particles2 : public ParticlesCommon
{
public:
    // The emitter of that name from the first opened particle file; the int is not used.
    Particles2(const std::string& name, int);
    // A duplicate of the template's emitter; not started.
    Particles2(const Particles2& other);
    Particles2& operator=(const Particles2&) = delete;
    // Frees the emitter in the library, so dropped effects do not pile up there.
    ~Particles2() override;

    void StartAt(const Vector2F& point) override;
    void Start() override;
    void StopEmitting() override;
    void MoveTo(const Vector2F& point, bool moveLiveParticles) override;
    void Rewind(float seconds) override;
    void SetLooping(bool on) override;
    void Draw(Graphics* g) override;
    void Update(float seconds) override;
    bool IsFinished() override { return mFinished; }
    bool IsBuiltInEngine() override { return false; }

    HM_EMITTER GetEmitter() const { return mEmitter; }
    const Vector2F& GetPosition() const { return mPosition; }
    bool IsStarted() const { return mStarted; }

private:
    HM_EMITTER mEmitter = 0;
    Vector2F mPosition;
    bool mFinished = false;
    bool mStarted = false;
};

} // namespace Pavo
