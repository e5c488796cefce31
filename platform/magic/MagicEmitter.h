// One emitter instance of the particle library: its definition, clock, loop mode and the live
// particles of each of its types, advanced in steps.
#pragma once

#include "platform/magic/PtcDefinition.h"

#include <vector>

namespace Pavo::Magic {

struct LiveParticle
{
    // What the drawing side reads; x and y are relative to the emitter's position.
    MAGIC_PARTICLE out;
    float vx = 0, vy = 0;
    float age = 0, life = 1;
    float angle0 = 0;
};

struct TypeState
{
    TypeDef* def = nullptr;
    std::vector<LiveParticle> particles;
    float emitRemainder = 0;
};

class Emitter
{
public:
    Emitter(HM_FILE file, EmitterDef* def);
    // Same definition and loop mode; time 0 and no particles.
    Emitter(const Emitter& other);

    HM_FILE File() const { return mFile; }
    const EmitterDef& Def() const { return *mDef; }
    std::vector<TypeState>& Types() { return mTypes; }

    // False once the animation has ended.
    bool Update(double ms);
    void SetPosition(double ms);
    double GetPosition() const { return mTimeMs; }
    void SetInterrupt(bool on) { mInterrupted = on; }
    void SetLoopMode(int mode) { mLoop = mode != MAGIC_NOLOOP; }
    bool Ended() const;
    int64_t LiveCount() const;

private:
    // One step of dt seconds from the current time.
    void Step(float dt);
    // Most steps one update may simulate within kMaxParticleStepsPerUpdate (at least 1), from a
    // bound on each type's live particles over the steps: what is alive now plus what can be born
    // within its longest life, capped at the live limit.
    double StepBudget() const;
    void ReportClamp(double askedMs, double simulatedMs) const;
    void Emit(TypeState& type);
    void ClearParticles();
    // Moves the clock over time nobody will see: particles age in one step, emission is skipped.
    void Skip(double ms);

    HM_FILE mFile;
    EmitterDef* mDef;
    bool mLoop;
    bool mInterrupted = false;
    double mTimeMs = 0;
    // Time not yet stepped by a non-interpolating emitter.
    double mCarryMs = 0;
    std::vector<TypeState> mTypes;
};

} // namespace Pavo::Magic
