// What tests and tools may ask of the particle library beyond its exported functions.
#pragma once

#include <cstdint>

// Live particles of every emitter of every open file.
int64_t MagicLiveParticleTotal();
// Emitters alive (loaded or duplicated, not yet unloaded or closed with their file).
int32_t MagicEmitterCount();
// Particle-steps simulated since the start (the unit of kMaxParticleStepsPerUpdate).
int64_t MagicParticleStepTotal();
// Updates that simulated less than they were asked for, to stay within that limit.
int64_t MagicClampedUpdateCount();
