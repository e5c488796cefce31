// The door lock: a hairpin that swings after the mouse, a round part turned half a turn per click,
// four progress rings and an arrow on a meter. Four turns solve it.
#pragma once

#include "src/game/minigames/QstFieldMinigame.h"

#include "framework/widgets/RandomShake.h"

#include <vector>

namespace Pavo {

class QstFieldDoorLock : public QstFieldMinigame
{
public:
    // The meter angle of one ring (0.11 pi).
    static constexpr float kStep = 0.34557518f;
    static constexpr float kHairpinSpeed = 10.0f;
    static constexpr float kTurnSpeed = 3.0f;
    static constexpr float kMeterSpeed = 0.5f;

    struct Ring
    {
        MinigameLayer* mLayer = nullptr;
        float mFill = 0;
    };

    MinigameLayer* mHairpin = nullptr;
    MinigameLayer* mRound = nullptr;
    float mHairpinAngle = 0;
    float mHairpinTarget = 0;
    // Drawn anew at every reset; its length is the number of turns that solve the lock.
    std::vector<int32_t> mSequence;
    int32_t mProgress = 0;
    bool mTurning = false;
    float mRoundAngle = 0;
    float mTurnTarget = 0;
    bool mReturning = false;
    float mReturnTarget = 0;
    int32_t mTurnsSinceRight = 0;
    std::vector<Ring> mRings;
    MinigameLayer* mArrow = nullptr;
    float mMeter = 0;
    float mMeterTarget = 0;
    float mShakeTime = 0;
    RandomShake mShake;
    bool mSolved = false;

    QstFieldDoorLock(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName);

    bool InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet) override;
    void Draw(Graphics& g) override;
    void OnMouseMove(int32_t x, int32_t y) override;
    void OnContentMouseDown(int32_t x, int32_t y, int32_t button, int32_t clicks) override;
    void Update(float dt) override;
    using QstField::Update;

    void ComputeMeterTarget();
    void FillRings();
    void Reset();
};

} // namespace Pavo
