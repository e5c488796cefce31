// The safe: ten digit buttons around a dial. Each accepted digit turns the dial to point at its
// button; once the whole code is in and the dial rests on the last digit, the code is checked.
#pragma once

#include "src/game/minigames/QstFieldMinigame.h"

#include <deque>
#include <string>
#include <vector>

namespace Pavo {

class QstFieldSeif : public QstFieldMinigame
{
public:
    static constexpr float kDialSpeed = 5.0f;
    static constexpr float kGlowSpeed = 3.0f;

    struct Button
    {
        MinigameLayer* mLayer = nullptr;
        bool mPressed = false;
        float mGlow = 0;
    };

    MinigameLayer* mDial = nullptr;
    // Index = digit.
    std::vector<Button> mDigitButtons;
    // mDigitButtons.end() when none.
    std::vector<Button>::iterator mHovered;
    // Radians in [0, 2 pi).
    float mAngle = 0;
    std::string mCombination;
    std::string mEntered;
    // Dial positions still to reach, oldest first.
    std::deque<float> mTargets;

    QstFieldSeif(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName);

    bool InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet) override;
    void Draw(Graphics& g) override;
    void OnMouseLeave() override;
    void OnMouseMove(int32_t x, int32_t y) override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t clicks) override;
    void Update(float dt) override;
    using QstField::Update;
    bool SaveMinigame(QstXmlElement* element) override;
    bool LoadMinigame(QstXmlElement* element, bool& inProgress) override;

    // The angle of the digit's button as seen from the dial's centre: 0 straight above, in (-pi, pi].
    float ButtonAngle(int32_t digit) const;
    // False once the code is complete.
    bool PressDigit(int32_t digit, float angle);
    void EndAttempt(bool solved);
};

} // namespace Pavo
