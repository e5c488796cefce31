// What tests and tools may ask of the particle library beyond its exported functions.
#pragma once

#include <cstdint>

// Live particles of every emitter of every open file.
int64_t MagicLiveParticleTotal();
// Emitters alive (loaded or duplicated, not yet unloaded or closed with their file).
int32_t MagicEmitterCount();
