/*
 * Simulates one emitter instance over its definition: each TypeState pairs a particle type's
 * definition with its live particles and the fraction of a birth carried between steps. Update
 * splits the time asked for into steps. Time that cannot show at the end of the call, or that
 * exceeds the per-call particle-step budget, is hurried through by Skip, which only ages and moves
 * particles. The rest runs through Step, which ages, moves, recolours and resizes particles and
 * then emits through Emit. Two file-wide counters record particle-steps and clamped updates for
 * MagicCounters.h.
 */
#include "platform/magic/MagicEmitter.h"

#include "platform/magic/MagicCounters.h"

#include "platform/win32/WinDebug.h"
#include "platform/win32/WinRand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace Pavo::Magic {

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;

// Main thread only, as every library call.
int64_t gParticleSteps = 0;
int64_t gClampedUpdates = 0;

// The platform's rand is 15-bit, so dividing by 32767 maps it onto [0, 1] with both ends
// reachable: Between(2, 4) with rand 16383 gives about 3.0.
float Between(float lo, float hi)
{
    return lo + (static_cast<float>(rand()) / 32767.0f) * (hi - lo);
}

float Lerp(float a, float b, float f)
{
    return a + (b - a) * f;
}

uint32_t Channel(uint32_t colour, int shift)
{
    return (colour >> shift) & 0xFF;
}

// Clamps to a byte and rounds half up: 127.6 gives 128, -3 gives 0, 300 gives 255.
uint32_t ToByte(float v)
{
    return static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

} // namespace

// One TypeState per type definition, in definition order, so the index given to
// Magic_LockParticlesType is the type's place in the file.
Emitter::Emitter(HM_FILE file, EmitterDef* def) : mFile(file), mDef(def), mLoop(def->loop)
{
    for (const auto& type : def->types)
        mTypes.push_back(TypeState{type.get(), {}, 0});
}

Emitter::Emitter(const Emitter& other) : mFile(other.mFile), mDef(other.mDef), mLoop(other.mLoop)
{
    for (const auto& type : mDef->types)
        mTypes.push_back(TypeState{type.get(), {}, 0});
}

void Emitter::ClearParticles()
{
    for (TypeState& type : mTypes) {
        type.particles.clear();
        type.emitRemainder = 0;
    }
}

void Emitter::SetPosition(double ms)
{
    mTimeMs = std::isfinite(ms) && ms > 0 ? ms : 0;
    mCarryMs = 0;
    ClearParticles();
}

int64_t Emitter::LiveCount() const
{
    int64_t count = 0;
    for (const TypeState& type : mTypes)
        count += static_cast<int64_t>(type.particles.size());
    return count;
}

bool Emitter::Ended() const
{
    if (LiveCount() > 0)
        return false;
    if (mInterrupted)
        return true;
    return !mLoop && mTimeMs >= (static_cast<double>(mDef->startDelay) + mDef->length) * 1000.0;
}

// Emits, recolours and counts nothing: particles that would die within the span go first, then the
// survivors take one large step.
void Emitter::Skip(double ms)
{
    const float dt = static_cast<float>(ms / 1000.0);
    for (TypeState& type : mTypes) {
        std::erase_if(type.particles, [dt](const LiveParticle& p) { return p.age + dt >= p.life; });
        for (LiveParticle& p : type.particles) {
            p.age += dt;
            p.vx += type.def->gravityX * dt;
            p.vy += type.def->gravityY * dt;
            p.out.x += p.vx * dt;
            p.out.y += p.vy * dt;
        }
    }
    mTimeMs += ms;
}

// Steps one call may run within kMaxParticleStepsPerUpdate, never below 1. With a 20 ms step, a
// rate of 100 per second, a longest life of 2 s and no particles, born = ceil(100 × 2.02) + 1 =
// 203, so that type costs 1 + 2 × 203 = 407 a step.
double Emitter::StepBudget() const
{
    const double stepSeconds = static_cast<double>(mDef->step) / 1000.0;
    double perStep = 0;
    for (const TypeState& type : mTypes) {
        // Particles alive at a step were alive now or born within the longest life (births carry
        // less than one over).
        const double born = std::ceil(static_cast<double>(type.def->rate) *
                                      (static_cast<double>(type.def->lifeMax) + stepSeconds)) + 1;
        const double live = std::min(static_cast<double>(kMaxLiveParticlesPerType),
                                     static_cast<double>(type.particles.size()) + born);
        // Those stepped and at most as many born.
        perStep += 1 + 2 * live;
    }
    return std::max(1.0, std::floor(static_cast<double>(kMaxParticleStepsPerUpdate) / std::max(perStep, 1.0)));
}

void Emitter::ReportClamp(double askedMs, double simulatedMs) const
{
    ++gClampedUpdates;
    char line[256];
    std::snprintf(line, sizeof line,
                  "magic: emitter %s: an update of %.0f ms simulates only its last %.0f ms (at most %lld "
                  "particle-steps a call)",
                  mDef->name.c_str(), askedMs, simulatedMs, static_cast<long long>(kMaxParticleStepsPerUpdate));
    std::fprintf(stderr, "%s\n", line);
    PavoTrace(line);
}

bool Emitter::Update(double ms)
{
    // Zero, negative or non-finite time simulates nothing and only reports whether the animation
    // has ended.
    if (!std::isfinite(ms) || ms <= 0)
        return !Ended();
    const double step = mDef->step;
    // Only the last cycle plus the longest life can still be seen at the end of the call.
    const double horizon = static_cast<double>(mDef->Horizon()) * 1000.0 + step;
    // A heavy emitter asked for a long time simulates less of it than the horizon: what it shows
    // then lacks the particles of the time skipped, but the call ends soon and the effect plays on.
    const double budget = StepBudget();
    if (mDef->interpolation) {
        // The step is an upper bound here: 50 ms with a 20 ms step runs 20, 20 and 10. The skipped
        // front part goes first so that the simulated steps are the last ones.
        double simulate = std::min(ms, horizon);
        if (simulate > budget * step) {
            simulate = budget * step;
            ReportClamp(ms, simulate);
        }
        if (ms > simulate) {
            Skip(ms - simulate);
            ms = simulate;
        }
        // Counted as well: a step that is not a binary fraction may leave a rounding crumb.
        for (double steps = 0; ms > 0 && steps < budget; ++steps) {
            const double d = std::min(step, ms);
            Step(static_cast<float>(d / 1000.0));
            mTimeMs += d;
            ms -= d;
        }
        if (ms > 0)
            mTimeMs += ms;
    } else {
        // Whole steps only, with the remainder kept for the next call: a carry of 5 ms plus 50 ms
        // with a 20 ms step runs 2 steps and carries 15 ms.
        mCarryMs += ms;
        double steps = std::floor(mCarryMs / step);
        mCarryMs -= steps * step;
        double most = std::ceil(horizon / step);
        // Reported only when the budget is tighter than the horizon; when the horizon alone cuts
        // steps, nothing is reported.
        if (steps > budget && most > budget) {
            ReportClamp(steps * step, budget * step);
            most = budget;
        }
        if (steps > most) {
            Skip((steps - most) * step);
            steps = most;
        }
        for (double i = 0; i < steps; ++i) {
            Step(static_cast<float>(step / 1000.0));
            mTimeMs += step;
        }
    }
    return !Ended();
}

void Emitter::Step(float dt)
{
    const double delayMs = static_cast<double>(mDef->startDelay) * 1000.0;
    // Decided once from the time at the start of the step, because callers add dt only after Step
    // returns.
    const bool emitting =
        !mInterrupted && mTimeMs >= delayMs && (mLoop || mTimeMs < delayMs + static_cast<double>(mDef->length) * 1000.0);
    for (TypeState& type : mTypes) {
        const TypeDef& def = *type.def;
        // One for the type plus one per particle alive before the dying ones are removed; each
        // birth adds one below.
        gParticleSteps += 1 + static_cast<int64_t>(type.particles.size());
        std::erase_if(type.particles, [dt](const LiveParticle& p) { return p.age + dt >= p.life; });
        const int frames = static_cast<int>(def.textures.size());
        for (LiveParticle& p : type.particles) {
            p.age += dt;
            p.vx += def.gravityX * dt;
            p.vy += def.gravityY * dt;
            p.out.x += p.vx * dt;
            p.out.y += p.vy * dt;
            // Capped at 1, so the frame index stays in range: with 4 frames, f = 0.6 picks frame 2
            // and f = 1 the last.
            const float f = std::min(p.age / p.life, 1.0f);
            p.out.size = Lerp(def.sizeStart, def.sizeEnd, f);
            p.out.angle = p.angle0 + def.spin * p.age;
            const uint32_t a = ToByte(Lerp(def.alphaStart, def.alphaEnd, f) * 255.0f);
            uint32_t rgb = 0;
            for (int shift = 16; shift >= 0; shift -= 8)
                rgb |= ToByte(Lerp(static_cast<float>(Channel(def.colorStart, shift)),
                                   static_cast<float>(Channel(def.colorEnd, shift)), f))
                       << shift;
            p.out.color = (a << 24) | rgb;
            if (def.framesOverLife && frames > 0)
                p.out.texture = std::min(frames - 1, static_cast<int>(f * static_cast<float>(frames)));
        }
        if (emitting) {
            // Fractional births carry over: 30 per second at 20 ms steps gives 0.6 a step, so no
            // birth, then one with 0.2 left. Births over kMaxLiveParticlesPerType are dropped,
            // though the remainder is already spent.
            const float acc = def.rate * dt + type.emitRemainder;
            const int count = static_cast<int>(acc);
            type.emitRemainder = acc - static_cast<float>(count);
            for (int i = 0; i < count && type.particles.size() < static_cast<size_t>(kMaxLiveParticlesPerType); ++i) {
                Emit(type);
                ++gParticleSteps;
            }
        }
    }
}

void Emitter::Emit(TypeState& type)
{
    const TypeDef& def = *type.def;
    LiveParticle p;
    // The draws below come in a fixed order (life, direction, speed, source position only with a
    // rectangle, angle, frame), and runs repeat only while that order holds.
    p.life = Between(def.lifeMin, def.lifeMax);
    const float direction = (def.direction + Between(-def.spread * 0.5f, def.spread * 0.5f)) * kDegrees;
    const float speed = Between(def.speedMin, def.speedMax);
    // 0 points up the screen and angles turn clockwise.
    p.vx = std::sin(direction) * speed;
    p.vy = -std::cos(direction) * speed;
    if (def.sourceRect) {
        p.out.x = Between(-def.sourceWidth * 0.5f, def.sourceWidth * 0.5f);
        p.out.y = Between(-def.sourceHeight * 0.5f, def.sourceHeight * 0.5f);
    }
    p.angle0 = Between(def.angleMin, def.angleMax);
    p.out.angle = p.angle0;
    p.out.size = def.sizeStart;
    p.out.color = (ToByte(def.alphaStart * 255.0f) << 24) | (def.colorStart & 0xFFFFFFu);
    const int frames = static_cast<int>(def.textures.size());
    // With frames over life, Step picks the frame; otherwise the frame is fixed at random, or 0
    // when the type has no frames.
    p.out.texture = def.framesOverLife || frames == 0 ? 0 : rand() % frames;
    type.particles.push_back(p);
}

} // namespace Pavo::Magic

// No shown code resets these counters, so they add up across every emitter since the start.
int64_t MagicParticleStepTotal()
{
    return Pavo::Magic::gParticleSteps;
}

int64_t MagicClampedUpdateCount()
{
    return Pavo::Magic::gClampedUpdates;
}
