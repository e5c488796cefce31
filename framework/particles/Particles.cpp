/*
 * Runs the built-in particle effect. Parameters come from a 128-byte file under "data\particles",
 * particles are taken from the shared pool into a doubly linked live list, and each particle is
 * drawn as a cell of the "IMAGE_PARTS" image. Start or StartAt sets the emission clock. Advance
 * ages, moves and retires particles, then emits new ones along the path from the previous position
 * to the current one. Draw renders the list. MoveTo and Advance keep mPrevPos, which Emit reads to
 * spread new particles between updates.
 */
#include "framework/particles/Particles.h"

#include "framework/base/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Matrix3x3.h"
#include "framework/images/Image.h"
#include "framework/images/ImageAnimation.h"
#include "framework/particles/ParticlePool.h"
#include "framework/resources/PakInterface.h"
#include "framework/resources/ResourceManager.h"

#include <algorithm>
#include <cmath>

namespace Pavo {

namespace {

constexpr float kHalfPi = 1.5707964f;

// A name that could leave the particle folder is not looked up there.
bool SafeEffectName(const std::string& name)
{
    // Rejects path separators, drive colons and "..", so "sub/x" and "..x" are not looked up.
    return !name.empty() && name.find_first_of("\\/:") == std::string::npos && name.find("..") == std::string::npos;
}

// A random start value between start and start + (end - start) * variation, and the rate that
// brings it to end over the life.
void StartAndRate(float start, float end, float variation, float life, float& value, float& rate)
{
    value = RandomBetween(start, start + (end - start) * variation);
    // Example: a value of 0.8, an end of 0 and a life of 2 give a rate of -0.4 per time unit,
    // reaching 0 when the life ends.
    rate = (end - value) / life;
}

} // namespace

Particles::Particles(const std::string& name) : mImage(IMAGE_PARTS)
{
    mImageAnimated = mImage && mImage->mAnimation;
    if (!SafeEffectName(name))
        return;
    PakFile* file = PakOpen(("data\\particles\\" + name).c_str());
    if (!file)
        return;
    uint8_t bytes[ParticleParams::kFileSize];
    // A shorter file gives a smaller count, and Read leaves the fields it does not reach at their
    // start values.
    const size_t read = PakRead(bytes, 1, sizeof bytes, file);
    PakClose(file);
    LoadParams(bytes, read);
}

// Only the parameters and the image are copied; live particles, position and clock are not.
Particles::Particles(const Particles& other)
    : ParticlesCommon(), mParams(other.mParams), mImage(other.mImage), mImageAnimated(other.mImageAnimated),
      mLoaded(other.mLoaded)
{
}

Particles::~Particles()
{
    ParticlePool& pool = GetParticlePool();
    for (Particle* p = mFirst; p;) {
        // Read before Free hands the record back to the pool.
        Particle* next = p->mNext;
        pool.Free(p);
        p = next;
    }
    mFirst = mLast = nullptr;
    mLiveCount = 0;
}

void Particles::LoadParams(const uint8_t* bytes, size_t count)
{
    mParams = ParticleParams();
    mParams.Read(bytes, count);
    mLoaded = true;
}

void Particles::StartAt(const Vector2F& point)
{
    MoveTo(point, false);
    Start();
}

void Particles::Start()
{
    mClock = mParams.mDuration == -1.0f ? kClockEndless : 0.0f;
    mStopped = false;
}

void Particles::StopEmitting()
{
    mStopped = true;
    mClock = kClockOff;
}

void Particles::MoveTo(const Vector2F& point, bool moveLiveParticles)
{
    if (moveLiveParticles) {
        const float dx = point.mX - mPos.mX;
        const float dy = point.mY - mPos.mY;
        for (Particle* p = mFirst; p; p = p->mNext) {
            p->mX += dx;
            p->mY += dy;
        }
        // Shifting mPrevPos too keeps the next update's emission segment the same as it was before
        // the move.
        mPrevPos = Vector2F(mPrevPos.mX + dx, mPrevPos.mY + dy);
    } else {
        // While emitting, the next update spreads its particles along the way.
        mPrevPos = mClock != kClockOff ? mPos : point;
    }
    mPos = point;
}

void Particles::Unlink(Particle* p)
{
    (p->mPrev ? p->mPrev->mNext : mFirst) = p->mNext;
    (p->mNext ? p->mNext->mPrev : mLast) = p->mPrev;
}

void Particles::Advance(float dt)
{
    // Only a clock at or above zero is timed; once it reaches mDuration, emission stops.
    if (mClock >= 0) {
        mClock += dt;
        if (mClock >= mParams.mDuration) {
            mStopped = true;
            mClock = kClockOff;
        }
    }

    ParticlePool& pool = GetParticlePool();
    for (Particle* p = mFirst; p;) {
        Particle* next = p->mNext;
        p->mAge += dt;
        if (p->mAge >= p->mLife) {
            --mLiveCount;
            Unlink(p);
            pool.Free(p);
            p = next;
            continue;
        }
        float dx = p->mX - mPos.mX;
        float dy = p->mY - mPos.mY;
        const float len = std::sqrt(dx * dx + dy * dy);
        if (len != 0) {
            dx /= len;
            dy /= len;
        }
        // Radial acceleration points along the unit vector from the emitter to the particle, and
        // tangential acceleration along its quarter turn (-dy, dx). A particle exactly on the
        // emitter keeps dx and dy at 0 and gets neither.
        const float ax = p->mRadial * dx + p->mTangential * -dy;
        const float ay = p->mRadial * dy + p->mTangential * dx;
        p->mVelX += ax * dt;
        p->mVelY += ay * dt;
        p->mVelY += p->mGravity * dt;
        // Half the velocity per update, whatever the step.
        p->mX += p->mVelX * 0.5f;
        p->mY += p->mVelY * 0.5f;
        p->mRotation += p->mRotationRate * dt;
        p->mScale += p->mScaleRate * dt;
        for (int c = 0; c < 4; ++c)
            p->mColor[c] += p->mColorRate[c] * dt;
        p = next;
    }

    if (mClock != kClockOff) {
        // The fraction carries over: a rate of 30 with dt 0.05 emits 1 and keeps 0.5, and the next
        // such update emits 2.
        const float acc = static_cast<float>(mParams.mRate) * dt + mRemainder;
        const int32_t count = static_cast<int32_t>(acc);
        mRemainder = acc - static_cast<float>(count);
        for (int32_t i = 0; i < count && mLiveCount < kMaxLive; ++i)
            Emit();
    }
    mPrevPos = mPos;
}

void Particles::Emit()
{
    const ParticleParams& f = mParams;
    Particle* p = GetParticlePool().Alloc();
    p->mPrev = mLast;
    p->mNext = nullptr;
    (mLast ? mLast->mNext : mFirst) = p;
    mLast = p;

    p->mAge = 0;
    p->mLife = RandomBetween(f.mLifeMin, f.mLifeMax);
    const float t = RandomBetween(0, 1);
    // A random point on the segment from the last update's position to this one, then shifted by
    // up to 2 on each axis.
    p->mX = mPrevPos.mX + (mPos.mX - mPrevPos.mX) * t;
    p->mY = mPrevPos.mY + (mPos.mY - mPrevPos.mY) * t;
    p->mX += RandomBetween(-2, 2);
    p->mY += RandomBetween(-2, 2);
    // The spread is centred on mDirection. Subtracting a quarter turn makes a direction of 0 give
    // the velocity (0, -speed).
    float angle = RandomBetween(0, f.mSpread) + (f.mDirection - kHalfPi) - f.mSpread * 0.5f;
    if (f.mFollowsMotion)
        angle += VectorAngle(Vector2F(mPrevPos.mX - mPos.mX, mPrevPos.mY - mPos.mY)) + kHalfPi;
    const float speed = RandomBetween(f.mSpeedMin, f.mSpeedMax);
    p->mVelX = std::cos(angle) * speed;
    p->mVelY = std::sin(angle) * speed;
    p->mGravity = RandomBetween(f.mGravityMin, f.mGravityMax);
    p->mRadial = RandomBetween(f.mRadialMin, f.mRadialMax);
    p->mTangential = RandomBetween(f.mTangentialMin, f.mTangentialMax);
    StartAndRate(f.mScaleStart, f.mScaleEnd, f.mScaleVariation, p->mLife, p->mScale, p->mScaleRate);
    StartAndRate(f.mRotationStart, f.mRotationEnd, f.mRotationVariation, p->mLife, p->mRotation, p->mRotationRate);
    for (int c = 0; c < 3; ++c)
        StartAndRate(f.mStartColor[c], f.mEndColor[c], f.mColorVariation, p->mLife, p->mColor[c], p->mColorRate[c]);
    StartAndRate(f.mStartColor[3], f.mEndColor[3], f.mAlphaVariation, p->mLife, p->mColor[3], p->mColorRate[3]);
    ++mLiveCount;
}

int32_t Particles::CellIndex(const Particle& particle) const
{
    const int32_t rows = mImage && mImage->mNumRows > 0 ? mImage->mNumRows : 1;
    const int32_t cols = mImage && mImage->mNumCols > 0 ? mImage->mNumCols : 1;
    const int32_t cells = rows * cols;
    const ImageAnimation* anim = mImage ? mImage->mAnimation : nullptr;
    if (!mImageAnimated || !anim)
        return std::clamp<int32_t>(mParams.mFixedCell, 0, cells - 1);
    double cell;
    if (anim->mType == ImageAnimation::ANIM_ONCE && particle.mAge >= 0) {
        // Plays the strip once over the particle's life: 8 cells, age 1.5 and life 2 give cell 6.
        cell = std::trunc(static_cast<float>(cells) * particle.mAge / particle.mLife);
    } else {
        const int32_t delay = anim->mFrameDelay > 0 ? anim->mFrameDelay : 1;
        // Loops on age times 100 over the delay: age 0.35 with delay 10 gives 3, and 3 mod 8 is 3.
        cell = std::fmod(std::trunc(particle.mAge * 100.0f / static_cast<float>(delay)), static_cast<double>(cells));
    }
    // Never convert a value that is not a number or lies outside the strip.
    if (!(cell >= 0))
        return 0;
    return cell >= cells ? cells - 1 : static_cast<int32_t>(cell);
}

void Particles::Draw(Graphics* g)
{
    // Without "IMAGE_PARTS" there is nothing to draw with.
    if (!mImage)
        return;
    const int32_t oldMode = g->mDrawMode;
    g->mDrawMode = mParams.mBlend == 6 ? DRAWMODE_NORMAL : DRAWMODE_ADDITIVE;
    g->mColorizeImages = true;
    const int32_t cols = mImage->mNumCols > 0 ? mImage->mNumCols : 1;
    for (const Particle* p = mFirst; p; p = p->mNext) {
        const int32_t c = CellIndex(*p);
        // Cells run row by row: with 4 columns, cell 6 is column 2 of row 1.
        const Rect source = mImage->GetCellRect(c % cols, c / cols);
        g->mColor = FloatColorToColor(p->mColor);
        Matrix3x3 m;
        Matrix3x3::PreRotate(m, p->mRotation);
        Matrix3x3::PreScale(m, p->mScale, p->mScale);
        Matrix3x3::PreTranslate(m, p->mX, p->mY);
        g->DrawImagePartMatrix(mImage, m, source, 0, 0);
    }
    g->mDrawMode = oldMode;
    // Colorizing is switched off rather than restored to its earlier value.
    g->mColorizeImages = false;
}

float VectorAngle(const Vector2F& v)
{
    // The arguments are x then y, so the angle is measured from the +y axis toward +x: (0, 1)
    // gives 0 and (1, 0) gives a quarter turn.
    return std::atan2(v.mX, v.mY);
}

Color FloatColorToColor(const float color[4])
{
    int32_t c[4];
    // Example: 0.5 gives 127, since 127.5 is truncated.
    for (int i = 0; i < 4; ++i) {
        const float v = color[i];
        // (v * 255) truncated and limited to 0..255; not-a-number counts as 0.
        c[i] = !(v > 0) ? 0 : (v >= 1 ? 255 : static_cast<int32_t>(v * 255.0f));
    }
    return Color(c[0], c[1], c[2], c[3]);
}

} // namespace Pavo
