// The main menu: play, profile, options, credits and exit over a painted background with the
// player's name, drifting sky and house particles, occasional light arrows and flickering lights.
#pragma once

#include "framework/graphics/Rect.h"
#include "framework/widgets/ButtonListener.h"
#include "src/game/ground/BaseBoard.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Pavo {

class GuiLayer;
class GuiLayout;
class Image;
class ParticlesCommon;
class Widget;

class MainMenu : public BaseBoard, public ButtonListener
{
public:
    // One "fx/" layer lit in four phases: dark, rising, flickering, fading.
    struct FlickerEntry
    {
        int32_t state = 0;
        float time = 0.0f;
        float duration = 0.0f;
        float alpha = 0.0f;
        GuiLayer* layer = nullptr;
    };

    // Button ids.
    enum : int32_t { kPlay = 0, kProfile = 1, kOptions = 2, kCredits = 3, kExit = 4 };

    GuiLayout* mLayout = nullptr;
    GuiLayer* mBackLayer = nullptr;
    GuiLayer* mBack2Layer = nullptr;
    Rect mNameRect;
    std::wstring mPlayerName;
    Image* mNameImage = nullptr;
    int32_t mNameX = 0;
    int32_t mNameY = 0;
    ParticlesCommon* mSkyEffect = nullptr;
    std::vector<ParticlesCommon*> mHouseEffects;
    std::vector<ParticlesCommon*> mArrowEffects;
    float mArrowTimer = 0.0f;
    std::vector<FlickerEntry> mFlickerEntries;
    uint8_t mNoProfile = 0;
    uint8_t mProfileRequest = 0;
    // The open options panel (its close callback clears this).
    Widget* mOptions = nullptr;

    MainMenu();
    ~MainMenu() override;

    std::string GetBoardId() override { return "Menu"; }
    std::string GetMusicId() override { return "Menu"; }

    void LoadImages() override;
    int32_t GetImagesToLoad() override;
    void OnActivate() override;
    void OnTransitionDone() override;
    void Update() override;
    void Draw(Graphics& g) override;

    void OnButtonReleased(int32_t id) override;

    // A button from the normal and hover layers, with the pressed layer's image when it exists.
    void AddButton(int32_t id, const std::string& normal, const std::string& hover, const std::string& pressed);
    // Renders the name once; drawn rotated about the middle of its baseline.
    void SetPlayerName(const std::wstring& name);
    // One fixed step of the flicker state machine (also used by tests).
    static void StepFlicker(FlickerEntry& entry);

private:
    // The options panel over a backdrop, both children of the menu.
    void OpenMenuOptions();
    void OnOptionsClosed();
};

} // namespace Pavo
