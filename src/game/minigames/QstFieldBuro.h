// The buro: four buttons on a round plate pressed in one fixed order. A press out of order is
// undone when the mouse button comes up; the right order shows the plate, turns it once round and
// after a short hold wins.
#pragma once

#include "src/game/minigames/QstFieldMinigame.h"

#include <string>
#include <vector>

namespace Pavo {

class QstFieldBuro : public QstFieldMinigame
{
public:
    static constexpr const char* kOrder = "4213";
    static constexpr float kHoverSpeed = 3.0f;
    static constexpr float kPressSpeed = 7.0f;
    static constexpr float kPlateSpeed = 3.0f;
    static constexpr float kFirstHold = 0.5f;
    static constexpr float kHold = 1.0f;

    struct Button
    {
        MinigameLayer* mLit = nullptr;
        MinigameLayer* mPut = nullptr;
        float mHoverGlow = 0;
        bool mPressed = false;
        bool mCorrect = false;
        float mPressGlow = 0;
    };

    // Index k: button number k + 1.
    std::vector<Button> mBuroButtons;
    // mBuroButtons.end() when none.
    std::vector<Button>::iterator mHovered;
    std::vector<Button>::iterator mHeld;
    std::string mOrder;
    std::string mEntered;
    MinigameLayer* mPlate = nullptr;
    float mPlateAngle = 0;
    bool mPlateShown = false;
    float mHoldTime = kFirstHold;

    QstFieldBuro(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName);

    bool InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet) override;
    void Draw(Graphics& g) override;
    void OnMouseLeave() override;
    void OnMouseMove(int32_t x, int32_t y) override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t clicks) override;
    void OnMouseButtonUp(int32_t x, int32_t y, int32_t button, int32_t clicks) override;
    void Update(float dt) override;
    using QstField::Update;

    // clearAll also puts out every light and the plate's turn.
    void ResetAttempt(bool clearAll);
};

} // namespace Pavo
