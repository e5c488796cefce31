/*
 * Drives the main menu board: the constructor creates the layout, LoadImages fills its images, and
 * OnActivate adds the buttons, hides the layers the menu draws itself and starts the particle
 * effects and light flickers. Each Update moves every effect by a fixed step, not by the frame
 * time, starts a light arrow when the arrow timer runs out, steps each flicker and asks for a
 * redraw. Draw paints back to front: back layer, sky and arrows, lit fx layers, second back layer,
 * house effects, the rest of the layout, then the player's name.
 */
#include "src/game/shell/MainMenu.h"

#include "framework/app/PavoAppBase.h"
#include "framework/base/Random.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/log/ProcessLog.h"
#include "framework/particles/ParticlesCommon.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/StepTowards.h"
#include "framework/widgets/TGameButton.h"
#include "src/Profiles.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/ShellColors.h"
#include "src/game/shell/ExitScreen.h"
#include "src/game/shell/GameFlow.h"
#include "src/game/shell/GameNavigation.h"
#include "src/game/shell/Options.h"
#include "src/game/shell/ProfileScreen.h"

#include <cmath>

namespace Pavo {

namespace {

// A fixed step per update for the effects and the flicker clocks, so their speed follows the
// update rate.
constexpr float kEffectStep = 0.005f;
// The arrow timer counts down by this each update: a timer of 1 to 3 lasts 100 to 300 updates.
constexpr float kArrowTimerStep = 0.01f;
constexpr double kNameAngle = 0.2617993950843811; // 15 degrees: the name rises to the right

float RandomIn(float low, float high)
{
    return RandomInRange(FloatRange{low, high});
}

ParticlesCommon* StartLoopingEffect(const char* name, float x, float y, float rewind)
{
    ParticlesCommon* effect = CreateParticleEffect(name);
    effect->SetLooping(true);
    effect->StartAt(Vector2F(x, y));
    effect->Rewind(rewind);
    return effect;
}

} // namespace

MainMenu::MainMenu() : BaseBoard(false)
{
    mLayout = new GuiLayout("data\\gui\\main_menu\\", false);
    mArrowTimer = RandomIn(1.0f, 3.0f);
}

MainMenu::~MainMenu()
{
    // Children (buttons, popups) go with the widget tree; what the menu draws itself goes here.
    RemoveAllChildren(true, false);
    delete mSkyEffect;
    for (ParticlesCommon* effect : mHouseEffects)
        delete effect;
    for (ParticlesCommon* effect : mArrowEffects)
        delete effect;
    delete mNameImage;
    GuiLayout::Delete(mLayout);
}

void MainMenu::LoadImages()
{
    mLayout->LoadImages();
}

int32_t MainMenu::GetImagesToLoad()
{
    // Load progress counts one image per layer.
    return static_cast<int32_t>(mLayout->mLayers.size());
}

// Runs on each activation. The sky check keeps the particle effects from being made twice, while
// the flicker list is rebuilt each time and every fx layer is hidden again.
void MainMenu::OnActivate()
{
    AddButton(kPlay, "buttons/play_in", "buttons/play_ac", "buttons/play_dn");
    AddButton(kProfile, "buttons/here_in", "buttons/here_ac", "buttons/here_dn");
    AddButton(kOptions, "buttons/Options_in", "buttons/Options_ac", "buttons/Options_dn");
    AddButton(kCredits, "buttons/Credits_in", "buttons/Credits_ac", "buttons/Credits_dn");
    AddButton(kExit, "buttons/exit_in", "buttons/exit_ac", "buttons/exit_dn");

    // The name layer gives the anchor that SetPlayerName centres the name on.
    mNameRect = mLayout->GetLayerRect("buttons/player_name", true);
    mPlayerName = Profiles::Instance()->GetCurrentProfileName();

    mBackLayer = mLayout->FindLayer("_back");
    mBack2Layer = mLayout->FindLayer("_back2");
    if (mBackLayer)
        mBackLayer->mVisible = false;
    else
        PLOG_ERROR("Main menu: layer \"_back\" not found in \"%slayers.ini\"", mLayout->mFolder.c_str());
    if (mBack2Layer)
        mBack2Layer->mVisible = false;
    else
        PLOG_ERROR("Main menu: layer \"_back2\" not found in \"%slayers.ini\"", mLayout->mFolder.c_str());

    if (!mSkyEffect) {
        mSkyEffect = StartLoopingEffect("1_Sky", 900.0f, 120.0f, 60.0f);
        mHouseEffects.push_back(StartLoopingEffect("12_lght_l", 330.0f, 230.0f, 5.0f));
        mHouseEffects.push_back(StartLoopingEffect("hg_house_2", 710.0f, 285.0f, 5.0f));
    }

    mFlickerEntries.clear();
    for (GuiLayer* layer : mLayout->mLayers) {
        // An rfind at position 0 is a prefix test: only layers whose names start with "fx/"
        // flicker.
        if (layer->mName.rfind("fx/", 0) != 0)
            continue;
        layer->mVisible = false;
        FlickerEntry entry;
        // The first dark phase lasts 1 to 5, that is 200 to 1000 updates, so the lights don't
        // start in step.
        entry.duration = RandomIn(1.0f, 5.0f);
        entry.layer = layer;
        mFlickerEntries.push_back(entry);
    }

    SetPlayerName(mPlayerName);
}

void MainMenu::AddButton(int32_t id, const std::string& normal, const std::string& hover, const std::string& pressed)
{
    TGameButton* button = mLayout->CreateButton(id, normal, hover, this, std::wstring());
    // The pressed layer is hidden so the layout does not draw it as well; its image becomes the
    // button's down image, offset from the button's position.
    if (GuiLayer* down = mLayout->FindLayer(pressed)) {
        down->mVisible = false;
        if (down->mImage) {
            button->mDownImage = down->mImage;
            button->mDownOffset = Point(down->mX - button->mX, down->mY - button->mY);
        }
    }
    AddChild(button);
}

void MainMenu::SetPlayerName(const std::wstring& name)
{
    mPlayerName = name;
    // The old image is freed first, so an empty name, a missing font or a zero width leaves no
    // name drawn.
    delete mNameImage;
    mNameImage = nullptr;
    Font* font = FONT_TEXT_BOLD;
    if (!font || name.empty() || !gAppBase)
        return;
    Graphics measure;
    measure.mFont = font;
    const int32_t width = measure.MeasureTextWidth(name);
    if (width <= 0)
        return;
    MemoryImage* image = gAppBase->NewImage();
    // As tall as the font and as wide as the measured text; drawing at y = ascent puts the
    // baseline at the ascent.
    image->CreateBlank(width, font->Height());
    {
        Graphics g(image);
        g.mFont = font;
        g.mColor = Color(255, 255, 255, 255);
        g.DrawText(name, 0, font->Ascent());
    }
    mNameImage = image;
    // The layer marks the middle of the name's baseline.
    mNameX = mNameRect.mX - static_cast<int32_t>(static_cast<float>(width) * 0.5f);
    // Example: width 120 and an anchor at (400, 300) put the left edge at 340; the top sits one
    // ascent above 300, so the baseline falls on y 300.
    mNameY = mNameRect.mY - font->Ascent();
}

void MainMenu::OnTransitionDone()
{
    // The profile screen waits until the menu is fully shown.
    if (mNoProfile)
        mProfileRequest = 1;
}

void MainMenu::StepFlicker(FlickerEntry& e)
{
    // A phase ends when less than one step, plus a margin for float error, remains. A 0.1 rise at
    // 0.005 per update lasts about 20 updates. The order is dark (1 to 3 after the first time),
    // rise 0.1, flicker 0.1, fade 0.2, then dark again.
    if (e.duration - e.time <= kEffectStep + 1e-5f) {
        e.time = 0.0f;
        switch (e.state) {
        case 0:
            e.state = 1;
            e.duration = 0.1f;
            break;
        case 1:
            e.state = 2;
            e.duration = 0.1f;
            break;
        case 2:
            e.state = 3;
            e.duration = 0.2f;
            break;
        default:
            e.state = 0;
            e.duration = RandomIn(1.0f, 3.0f);
            break;
        }
    } else {
        StepTowards(e.time, kEffectStep, e.duration);
    }
    switch (e.state) {
    case 0:
        e.alpha = 0.0f;
        break;
    case 1:
        // A quarter sine: alpha goes from 0 at the start of the rise to 1 at its end.
        e.alpha = std::sin(e.time * 1.5707963705062866f / e.duration);
        break;
    case 2:
        // Two flickers between 0.4 and 1.2.
        e.alpha = 1.0f - (0.5f - std::cos(e.time * 12.566370964050293f / e.duration)) * 0.4f;
        break;
    default:
        // A linear fade from 1 down to 0 over the fade phase.
        e.alpha = 1.0f - e.time / e.duration;
        break;
    }
}

void MainMenu::Update()
{
    BaseBoard::Update();
    if (mProfileRequest) {
        mProfileRequest = 0;
        // No profile could be loaded: with none at all only the question for a name shows; with
        // others (the current one damaged) the whole screen, to pick one or make another.
        OpenProfileScreen(this, !ProfileScreen::HasPlayerProfiles(),
                          Delegate<void(const std::wstring&)>(this, &MainMenu::SetPlayerName));
    }

    if (mSkyEffect)
        mSkyEffect->Update(kEffectStep);
    // Each arrow plays once; as soon as it reports finished it is deleted and dropped, so the list
    // holds only running arrows.
    for (auto it = mArrowEffects.begin(); it != mArrowEffects.end();) {
        (*it)->Update(kEffectStep);
        if ((*it)->IsFinished()) {
            delete *it;
            it = mArrowEffects.erase(it);
        } else {
            ++it;
        }
    }
    for (ParticlesCommon* effect : mHouseEffects)
        effect->Update(kEffectStep);

    // When the countdown reaches zero it restarts at 1 to 3, and one arrow starts at a random
    // point near the top: x 0 to 1024, y 30 to 200.
    if (StepTowards(mArrowTimer, kArrowTimerStep, 0.0f)) {
        mArrowTimer = RandomIn(1.0f, 3.0f);
        const float x = RandomIn(0.0f, 1024.0f);
        const float y = RandomIn(30.0f, 200.0f);
        ParticlesCommon* arrow = CreateParticleEffect("lightarrow");
        arrow->StartAt(Vector2F(x, y));
        mArrowEffects.push_back(arrow);
    }

    for (FlickerEntry& entry : mFlickerEntries)
        StepFlicker(entry);
    // The effects move every update, so the whole board is redrawn each time.
    Invalidate();
}

void MainMenu::Draw(Graphics& g)
{
    const Point none(0, 0);
    if (mBackLayer)
        mLayout->DrawLayer(mBackLayer, g, none);
    if (mSkyEffect)
        mSkyEffect->Draw(&g);
    for (ParticlesCommon* effect : mArrowEffects)
        effect->Draw(&g);

    // With colorizing on, g.mColor's alpha fades each fx layer; it is turned off before the plain
    // layers.
    g.mColorizeImages = true;
    for (const FlickerEntry& entry : mFlickerEntries) {
        // Dark lights are skipped rather than drawn fully transparent.
        if (entry.alpha == 0.0f)
            continue;
        g.mColor = Color::WithAlpha(Color(255, 255, 255, 255), entry.alpha);
        mLayout->DrawLayer(entry.layer, g, none);
    }

    g.mColorizeImages = false;
    if (mBack2Layer)
        mLayout->DrawLayer(mBack2Layer, g, none);
    for (ParticlesCommon* effect : mHouseEffects)
        effect->Draw(&g);

    mLayout->Draw(g);

    if (mNameImage && mNameImage->mWidth != 0) {
        g.mColorizeImages = true;
        g.mColor = ShellHighlightColor;
        // Image coordinates: half the width and the full height of the name image.
        const float centerX = static_cast<float>(mNameImage->mWidth / 2);
        const float centerY = static_cast<float>(mNameImage->mHeight);
        g.DrawImageRotatedAbout(mNameImage, static_cast<float>(mNameX), static_cast<float>(mNameY), centerX,
                                centerY, nullptr, kNameAngle);
        g.mColorizeImages = false;
    }
}

void MainMenu::OnButtonReleased(int32_t id)
{
    switch (id) {
    case kPlay:
        StartGameFlow();
        break;
    case kProfile:
        OpenProfileScreen(this, false, Delegate<void(const std::wstring&)>(this, &MainMenu::SetPlayerName));
        break;
    case kOptions:
        // mOptions stops a second panel from opening while one is open; OnOptionsClosed clears it.
        if (!mOptions)
            OpenMenuOptions();
        break;
    case kCredits:
        ShowCredits();
        break;
    case kExit:
        OpenExitScreen(this);
        break;
    default:
        break;
    }
}

void MainMenu::OpenMenuOptions()
{
    Options* options = OpenOptionsScreen(this, GameControllerCommon::Instance()->mOptionsLayout);
    // When no panel opens nothing is recorded, so the button can be pressed again.
    if (!options)
        return;
    options->mCloseCallback = Delegate<void()>(this, &MainMenu::OnOptionsClosed);
    mOptions = options;
}

void MainMenu::OnOptionsClosed()
{
    mOptions = nullptr;
}

} // namespace Pavo
