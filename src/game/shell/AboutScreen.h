// The credits: two heads and two texts rendered once into an image (CreditsText.h) that scrolls up
// over the layout with the logos below it; a press anywhere goes back to the main menu.
#pragma once

#include "src/game/ground/BaseBoard.h"

#include <cstdint>
#include <string>

namespace Pavo {

class GuiLayer;
class GuiLayout;
class Image;

class AboutScreen : public BaseBoard
{
public:
    // Pixels per update step.
    static constexpr float kScrollStep = 0.5f;

    GuiLayout* mLayout = nullptr;
    GuiLayer* mFadeLayer = nullptr;
    GuiLayer* mLogosLayer = nullptr;
    Image* mTextImage = nullptr;
    std::wstring mContinueText;
    std::wstring mClickText;
    float mScrollY = 0.0f;
    uint8_t mScrolling = 1;

    AboutScreen();
    ~AboutScreen() override;

    std::string GetBoardId() override { return ""; }
    // The board switch keeps whatever music plays.
    std::string GetMusicId() override { return "do_not_change_music"; }

    void Init() override;
    void Update() override;
    void Draw(Graphics& g) override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count) override;
};

} // namespace Pavo
