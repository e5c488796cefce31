// The built-in particle engine: plays a 128-byte parameter file "data\particles\<name>" with cells
// of the shared strip "IMAGE_PARTS". Records come from the particle pool and form a live list.
#pragma once

#include "framework/graphics/Color.h"
#include "framework/graphics/Vector2F.h"
#include "framework/particles/Particle.h"
#include "framework/particles/ParticleParams.h"
#include "framework/particles/ParticlesCommon.h"

#include <cstdint>
#include <string>

namespace Pavo {

class Image;

class Particles : public ParticlesCommon
{
public:
    // Most live particles of one effect.
    static constexpr int32_t kMaxLive = 10000;
    // Emission clock values.
    static constexpr float kClockOff = -2;
    static constexpr float kClockEndless = -1;

    explicit Particles(const std::string& name);
    // Parameters, image and loaded flag; no particles, not emitting.
    Particles(const Particles& other);
    Particles& operator=(const Particles&) = delete;
    ~Particles() override;

    void StartAt(const Vector2F& point) override;
    void Start() override;
    void StopEmitting() override;
    void MoveTo(const Vector2F& point, bool moveLiveParticles) override;
    void Rewind(float) override {}
    void SetLooping(bool) override {}
    void Draw(Graphics* g) override;
    void Update(float seconds) override { Advance(seconds); }
    bool IsFinished() override { return mStopped && mLiveCount == 0; }
    bool IsBuiltInEngine() override { return true; }

    void Advance(float dt);
    // The cell of the strip a particle shows, always within the strip.
    int32_t CellIndex(const Particle& particle) const;

    bool IsLoaded() const { return mLoaded; }
    int32_t GetLiveCount() const { return mLiveCount; }
    const Particle* FirstParticle() const { return mFirst; }
    const ParticleParams& GetParams() const { return mParams; }
    // Replaces the parameters with a file's bytes (the reader's rules) and counts as loaded.
    void LoadParams(const uint8_t* bytes, size_t count);
    float GetClock() const { return mClock; }

private:
    void Emit();
    void Unlink(Particle* p);

    Particle* mFirst = nullptr;
    Particle* mLast = nullptr;
    ParticleParams mParams;
    Image* mImage = nullptr;
    bool mImageAnimated = false;
    float mClock = kClockOff;
    float mRemainder = 0;
    Vector2F mPrevPos;
    Vector2F mPos;
    int32_t mLiveCount = 0;
    bool mStopped = false;
    bool mLoaded = false;
};

// atan2(v.x, v.y): the angle of a vector measured the way the emission cone turns.
float VectorAngle(const Vector2F& v);
// Each channel v -> trunc(v * 255) limited to 0..255.
Color FloatColorToColor(const float color[4]);

} // namespace Pavo
