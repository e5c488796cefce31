/*
 * Runs a safe dial with ten digit buttons around it. A press on the hovered button appends its
 * digit and queues the button's angle; Update turns the dial through the queued angles in order
 * and, once the last one is reached with as many digits as the combination, compares the two and
 * either wins or starts a new attempt. Saving writes the entered digits and the dial's final
 * angle; loading checks them, marks those buttons pressed and queues the angle so the dial holds
 * there.
 */
#include "src/game/minigames/QstFieldSeif.h"

#include "src/game/minigames/ZoomedDraw.h"

#include "src/Sounds.h"
#include "src/game/quest/QstXmlElement.h"

#include "framework/graphics/Graphics.h"
#include "framework/log/ProcessLog.h"
#include "framework/widgets/StepTowards.h"

#include <cmath>
#include <cstdio>

namespace Pavo {

QstFieldSeif::QstFieldSeif(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName)
    : QstFieldMinigame(scene, layerSet, typeName), mDigitButtons(10), mHovered(mDigitButtons.end())
{
    mSkipShown = false;
}

bool QstFieldSeif::InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet)
{
    if (!QstFieldMinigame::InitFromXML(element, layerSet))
        return false;
    if (!element->ReadString("combination", mCombination))
        return false;
    mDial = RequireLayer(element, layerSet, "r");
    bool found = mDial != nullptr;
    for (int32_t d = 0; d < 10; ++d) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d_ac", d);
        // A missing layer leaves a null entry and makes found false, so CompleteInit fails the
        // field.
        mDigitButtons[d] = Button{RequireLayer(element, layerSet, name), false, 0};
        found = found && mDigitButtons[d].mLayer;
    }
    mHovered = mDigitButtons.end();
    if (!CompleteInit(found, layerSet))
        return false;
    // Each button takes one press per attempt: such a code can never be entered.
    bool distinct = !mCombination.empty();
    for (size_t i = 0; i < mCombination.size(); ++i)
        if (mCombination[i] < '0' || mCombination[i] > '9' || mCombination.find(mCombination[i], i + 1) != std::string::npos)
            distinct = false;
    // Only logged: the field still loads, for example with "1123", which repeats 1.
    if (!distinct)
        PLOG_INFO("Safe field \"%s\": combination \"%s\" cannot be opened (%s)", mName.c_str(),
                  mCombination.c_str(), element->Source().c_str());
    return true;
}

float QstFieldSeif::ButtonAngle(int32_t digit) const
{
    const MinigameLayer* button = mDigitButtons[digit].mLayer;
    const float dialX = mDial->mX + mDial->Width() / 2.0f;
    const float dialY = mDial->mY + mDial->Height() / 2.0f;
    const float buttonX = button->mX + button->Width() / 2.0f;
    const float buttonY = button->mY + button->Height() / 2.0f;
    // The arguments are swapped from the usual (y, x), so the angle is measured from the vertical:
    // a button straight above the dial centre gives atan2(0, positive) = 0.
    return std::atan2(dialX - buttonX, dialY - buttonY);
}

void QstFieldSeif::OnMouseMove(int32_t x, int32_t y)
{
    QstField::OnMouseMove(x, y);
    // Cleared before the playable check, so a field that is not playable never shows a hover.
    mHovered = mDigitButtons.end();
    if (!mPlayable)
        return;
    for (auto it = mDigitButtons.begin(); it != mDigitButtons.end(); ++it)
        if (IsOnLayer(it->mLayer, x, y)) {
            mHovered = it;
            break;
        }
}

void QstFieldSeif::OnMouseLeave()
{
    QstField::OnMouseLeave();
    mHovered = mDigitButtons.end();
}

void QstFieldSeif::OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t clicks)
{
    QstField::OnMouseButtonDown(x, y, button, clicks);
    if (!mPlayable || mHovered == mDigitButtons.end() || mHovered->mPressed)
        return;
    const int32_t digit = static_cast<int32_t>(mHovered - mDigitButtons.begin());
    // PressDigit refuses once the code is full, which leaves the button unpressed and silent.
    mHovered->mPressed = PressDigit(digit, ButtonAngle(digit));
    if (mHovered->mPressed)
        PlaySoundEffect("safe_turn");
}

bool QstFieldSeif::PressDigit(int32_t digit, float angle)
{
    if (mEntered.size() >= mCombination.size())
        return false;
    mEntered += static_cast<char>('0' + digit);
    mTargets.push_back(angle);
    return true;
}

void QstFieldSeif::EndAttempt(bool solved)
{
    mEntered.clear();
    for (Button& button : mDigitButtons) {
        button.mPressed = false;
        // After a wrong attempt the glows are kept and fade out through Update; after a solved one
        // they vanish at once and the dial resets to 0.
        if (solved)
            button.mGlow = 0;
    }
    mTargets.clear();
    if (solved)
        mAngle = 0;
}

void QstFieldSeif::Update(float dt)
{
    QstField::Update(dt);
    if (!mPlayable)
        return;
    for (auto it = mDigitButtons.begin(); it != mDigitButtons.end(); ++it) {
        // A pressed button glows fully, a hovered one at half, any other fades to nothing.
        const float target = it->mPressed ? 1.0f : it == mHovered ? 0.5f : 0.0f;
        StepTowards(it->mGlow, kGlowSpeed * dt, target);
    }
    if (mTargets.empty()) {
        // With nothing queued the dial drifts back to 0.
        StepAngleTowards(mAngle, kDialSpeed * dt, 0.0f);
        return;
    }
    if (!StepAngleTowards(mAngle, kDialSpeed * dt, mTargets.front()))
        return;
    // Angles before the last are dropped as they are reached; the last stays queued until the
    // attempt ends, which is why SaveMinigame's back() is where the dial will rest.
    if (mTargets.size() > 1) {
        mTargets.pop_front();
        return;
    }
    // Last angle reached but the code is not full yet: wait for more presses.
    if (mEntered.size() != mCombination.size())
        return;
    if (mEntered == mCombination) {
        PlaySoundEffect("safe_open");
        Win();
        EndAttempt(true);
    } else {
        PlaySoundEffect("wrong_turn");
        EndAttempt(false);
    }
}

void QstFieldSeif::Draw(Graphics& g)
{
    QstField::Draw(g);
    if (!mPlayable)
        return;
    g.SaveState();
    g.mColorizeImages = true;
    // The glows fade with the close-up as it opens or closes.
    const Color base = g.mColor;
    for (Button& button : mDigitButtons) {
        if (button.mGlow == 0 || !button.mLayer->mImage)
            continue;
        // The button's glow becomes the alpha, scaled by the colour already set, so a glow of 0.5
        // draws at half the current opacity.
        g.mColor = Color::Modulate(base, Color::WithAlpha(Color::White, button.mGlow));
        g.DrawImageAt(button.mLayer->mImage, LayerDrawX(*button.mLayer), LayerDrawY(*button.mLayer));
    }
    g.mColorizeImages = false;
    g.RestoreState();
    if (mDial->mImage)
        DrawImageRotatedInZoom(g, mDial->mImage, mDial->mX - static_cast<float>(mX),
                               mDial->mY - static_cast<float>(mY), mDial->Width() / 2.0f,
                               mDial->Height() / 2.0f, nullptr, mAngle);
}

bool QstFieldSeif::SaveMinigame(QstXmlElement* element)
{
    if (!QstFieldMinigame::SaveMinigame(element))
        return false;
    element->SetStringAttribute("cur_combination", mEntered);
    // The last queued angle, not the current one, so a load resumes at the angle the dial was
    // heading for.
    element->SetFloatAttribute("ang", mTargets.empty() ? mAngle : mTargets.back());
    return true;
}

bool QstFieldSeif::LoadMinigame(QstXmlElement* element, bool& inProgress)
{
    if (!QstFieldMinigame::LoadMinigame(element, inProgress))
        return false;
    const char* code = element->GetAttributeText("cur_combination", false);
    if (!code)
        return true;
    inProgress = true;
    float angle = 0;
    if (!element->ReadFloat("ang", angle))
        return false;
    // Profile text: a code the attempt could not have produced starts the attempt empty.
    std::string entered = code;
    // The same rule as the combination check: only digits, each at most once, no longer than the
    // combination.
    bool valid = entered.size() <= mCombination.size();
    for (size_t i = 0; valid && i < entered.size(); ++i)
        valid = entered[i] >= '0' && entered[i] <= '9' && entered.find(entered[i], i + 1) == std::string::npos;
    if (!valid) {
        PLOG_ERROR("Safe field \"%s\": saved code \"%s\" dropped (%s)", mName.c_str(), entered.c_str(),
                   element->Source().c_str());
        entered.clear();
    }
    if (!std::isfinite(angle))
        angle = 0;
    // fmod first brings a large saved value below one full turn before it is normalised.
    angle = std::fmod(angle, TWO_PI_F);
    NormalizeAngle(angle);
    // Clears any earlier attempt; the glows of the loaded digits are then set to full directly.
    EndAttempt(false);
    mEntered = entered;
    mAngle = angle;
    for (char c : mEntered) {
        mDigitButtons[c - '0'].mPressed = true;
        mDigitButtons[c - '0'].mGlow = 1;
    }
    // Queued so that Update holds the dial at the saved angle rather than turning it to 0; a
    // loaded code that is already full is compared as soon as the dial is there.
    mTargets.push_back(mAngle);
    return true;
}

} // namespace Pavo
