// One particle of the built-in engine: a record of the pool, linked into its effect's live list.
#pragma once

namespace Pavo {

struct Particle
{
    float mX, mY;
    // Per update: the position moves by half of it (see Particles::Advance).
    float mVelX, mVelY;
    float mGravity;
    float mRadial;
    float mTangential;
    float mRotation; // radians
    float mRotationRate;
    float mScale;
    float mScaleRate;
    float mColor[4]; // red, green, blue, alpha, 0..1
    float mColorRate[4];
    float mAge;
    float mLife;
    Particle* mPrev;
    Particle* mNext;
};

} // namespace Pavo
