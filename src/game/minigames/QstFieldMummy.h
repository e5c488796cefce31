// The mummy: a shooting game. Pressing the weapon in the inventory while the mummy stands in a
// given state wakes it and starts fire mode: the cursor becomes a sight, is raised, and from then
// on the real pointer is pushed by a smooth sway and a fine tremble that grow with every hit. The
// last hit ends fire mode and runs the field's OnWin group at once; anything else is a miss.
#pragma once

#include "src/game/minigames/QstFieldMinigame.h"

#include "framework/graphics/Rect.h"
#include "framework/widgets/RandomShake.h"

#include <cstdint>
#include <string>

namespace Pavo {

class QstFieldMummy : public QstFieldMinigame
{
public:
    static constexpr float kRaiseHeight = 120.0f;
    // Per second: the raise takes half a second.
    static constexpr float kRaiseSpeed = 2.0f;
    static constexpr float kSwayRadius = 50.0f;
    static constexpr float kSwaySpeed = 100.0f;
    static constexpr float kShotLock = 2.0f;
    // Cursor kinds of the sight.
    static constexpr int32_t kSight = 6;
    static constexpr int32_t kSightHit = 7;
    static constexpr int32_t kSightMiss = 8;

    enum ShotState : int32_t
    {
        ShotReady = 0,
        ShotHit = 1,
        ShotMiss = 2,
    };

    bool mRaising = false;
    bool mFireMode = false;
    // The raise (0 to 1), then the time into the current sway stretch.
    float mProgress = 0;
    float mStretchTime = 0;
    float mSwayAngle = 0;
    Point mSwayFrom;
    Point mSwayTo;
    // The pointer offset already applied by the sway.
    Point mApplied;
    int32_t mShakeLevel = 0;
    float mSwayFactor = 1.0f;
    float mTargetFactor = 1.0f;
    RandomShake mTremble;
    int32_t mShotState = ShotReady;
    float mShotTimer = 0;
    // Full name (scene:item) of the weapon in the pool.
    std::string mWeaponName;
    std::string mMummyName;
    std::string mMummyState;
    std::string mMummyNewState;
    std::string mMummy2Name;
    int32_t mHitCount = 1;
    // A load in fire mode holds the pool down at the next update (the pool may not be there yet).
    bool mPoolLockPending = false;

    QstFieldMummy(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName);

    bool InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet) override;
    void Update(float dt) override;
    using QstField::Update;
    void OnMouseMove(int32_t x, int32_t y) override;
    bool OnFieldClick(int32_t x, int32_t y, QstFieldLayer* layer) override;
    bool AllowPoolPick(QstItem* item, QstItemState* poolState) override;
    void OnOpen() override;
    void OnClose() override;
    void OnHide() override;
    void OnButtonReleased(int32_t id, int32_t clicks) override;
    bool SaveMinigame(QstXmlElement* element) override;
    bool LoadMinigame(QstXmlElement* element, bool& inProgress) override;

    // The target sway factor for the shake level; levels past the table keep the last one.
    void ApplyShakeLevel();

private:
    // Fire mode off: the pool is free again and the plain arrow is back.
    void EndFireMode();
    void HoldPool(bool held);
    // The sway's wanted pointer offset for this update; false while the cursor is no sight.
    bool SwayOffset(float dt, Point& wanted);
};

} // namespace Pavo
