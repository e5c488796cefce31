// The first board after start-up: the logos of the logo list, each fading in and out along half a
// sine wave over its share of one tween, then the main menu. Any key or press skips.
#pragma once

#include "framework/widgets/FloatTransformerListener.h"
#include "src/game/ground/BaseBoard.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Pavo {

class FloatTrLine;
class Image;

class TitleScreen : public BaseBoard, public FloatTransformerListener
{
public:
    // Seconds each logo is shown.
    static constexpr float kSecondsPerLogo = 4.0f;

    std::vector<Image*> mLogos;
    float mProgress = 0.0f;
    FloatTrLine* mTween = nullptr;
    uint8_t mFinished = 0;

    TitleScreen();
    ~TitleScreen() override;

    std::string GetBoardId() override { return ""; }
    std::string GetMusicId() override { return "Menu"; }

    // Starts the tween (or finishes at once without logos).
    void OnAttachedToManager(WidgetManager* manager) override;
    void Tick(float frameTime) override;
    void Draw(Graphics& g) override;
    void OnKeyDown(int32_t key) override;
    void OnMouseDown(int32_t x, int32_t y, int32_t clickCode) override;

    void OnTransformValue(FloatTransformer* transformer, float value, int id) override;
    void OnTransformFinished(FloatTransformer* transformer, int id) override;

    // Once only: the tween goes, then the main menu.
    void Finish();
};

// The image paths (without extension) of "logo\logo.ini", [Game] "LogoList", in order.
std::vector<std::string> ReadLogoList();

// The main menu after the title; asks for the profile screen when no profile could be loaded.
void ShowMainMenuAfterTitle();

} // namespace Pavo
