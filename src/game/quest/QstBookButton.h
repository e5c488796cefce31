// The HUD's diary button: while a note has not been read it pulses and plays a particle effect.
#pragma once

#include "framework/widgets/ScaleButton.h"

#include <memory>

namespace Pavo {

class ParticlesCommon;

class QstBookButton : public ScaleButton
{
public:
    static constexpr int32_t kId = 143;
    static constexpr float kRestScale = 0.7f;

    bool mNewRecord = false;
    // 0..1: how much of the pulse shows; fades in and out with the flag.
    float mGlow = 0.0f;
    float mPhase = 0.0f;
    // The "notebook" effect while it runs, in the button's own coordinates.
    std::unique_ptr<ParticlesCommon> mEffect;

    explicit QstBookButton(ButtonListener* listener);
    ~QstBookButton() override;

    // Immediately: the resting or full size at once. Otherwise a new note starts the effect at the
    // button's centre, unless one still runs.
    void SetNewRecordFlag(bool on, bool immediately);

    void Update() override;
    void Draw(Graphics& graphics) override;
};

} // namespace Pavo
