/*
 * Runs a four-button order puzzle. Mouse events track which button is hovered. A press appends
 * that button's digit to mEntered and marks the button correct while mEntered is still a prefix of
 * mOrder; a wrong press is undone on mouse-up. Update fades each button's hover and press glows.
 * Once every glow has settled on pressed and every button is correct, it shows the plate, turns it
 * one full turn, counts down mHoldTime, wins and resets. mHovered and mHeld are iterators into
 * mBuroButtons, with end() meaning none.
 */
#include "src/game/minigames/QstFieldBuro.h"

#include "src/game/minigames/ZoomedDraw.h"

#include "src/Sounds.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/StepTowards.h"

#include <cstdio>

namespace Pavo {

// mBuroButtons is declared before the two iterators, so they take end() of the vector already
// sized to four. Nothing here resizes it later, so the iterators keep pointing into the same
// storage.
QstFieldBuro::QstFieldBuro(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName)
    : QstFieldMinigame(scene, layerSet, typeName), mBuroButtons(4), mHovered(mBuroButtons.end()),
      mHeld(mBuroButtons.end()), mOrder(kOrder)
{
}

bool QstFieldBuro::InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet)
{
    if (!QstFieldMinigame::InitFromXML(element, layerSet))
        return false;
    mPlate = RequireLayer(element, layerSet, "round/round");
    bool found = mPlate != nullptr;
    // Button n uses layers such as round/01_ac and round/01_put and sits at index n - 1. The loop
    // goes on after a miss, so every layer is still looked up.
    for (int32_t n = 1; n <= 4; ++n) {
        char lit[32];
        char put[32];
        std::snprintf(lit, sizeof lit, "round/%02d_ac", n);
        std::snprintf(put, sizeof put, "round/%02d_put", n);
        Button& button = mBuroButtons[n - 1];
        button = Button{};
        button.mLit = RequireLayer(element, layerSet, lit);
        button.mPut = RequireLayer(element, layerSet, put);
        found = found && button.mLit && button.mPut;
    }
    // Start with nothing hovered or held and the full order, so a repeated init begins clean.
    mHovered = mBuroButtons.end();
    mHeld = mBuroButtons.end();
    mOrder = kOrder;
    return CompleteInit(found, layerSet);
}

void QstFieldBuro::OnMouseMove(int32_t x, int32_t y)
{
    QstField::OnMouseMove(x, y);
    // Hover is cleared before the playable check, so an unplayable field keeps none. The first
    // button in index order whose lit layer is hit wins.
    mHovered = mBuroButtons.end();
    if (!mPlayable)
        return;
    for (auto it = mBuroButtons.begin(); it != mBuroButtons.end(); ++it)
        if (IsOnLayer(it->mLit, x, y)) {
            mHovered = it;
            break;
        }
}

void QstFieldBuro::OnMouseLeave()
{
    QstField::OnMouseLeave();
    mHovered = mBuroButtons.end();
}

void QstFieldBuro::OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t clicks)
{
    QstField::OnMouseButtonDown(x, y, button, clicks);
    // At most as many digits as mOrder holds are taken per attempt; further presses are ignored
    // until a reset.
    if (!mPlayable || mHovered == mBuroButtons.end() || mEntered.size() >= mOrder.size())
        return;
    const int32_t number = static_cast<int32_t>(mHovered - mBuroButtons.begin()) + 1;
    mEntered += static_cast<char>('0' + number);
    // Prefix test against "4213". Pressing 4 then 2 compares "42" with "42" and is correct.
    // Pressing 4 then 3 compares "43" and is wrong.
    mHovered->mCorrect = mOrder.compare(0, mEntered.size(), mEntered) == 0;
    mHovered->mPressed = true;
    // Mouse-up judges this press even if the pointer has since left the button.
    mHeld = mHovered;
    if (mHovered->mCorrect) {
        char tag[32];
        // The tag is built from number + 1, so button 1 plays press_02.
        std::snprintf(tag, sizeof tag, "press_%02d", number + 1);
        PlaySoundEffect(tag);
    } else {
        PlaySoundEffect("wrong_press");
    }
}

void QstFieldBuro::OnMouseButtonUp(int32_t x, int32_t y, int32_t button, int32_t clicks)
{
    QstField::OnMouseButtonUp(x, y, button, clicks);
    if (mHeld == mBuroButtons.end())
        return;
    // A correct press stays lit after release. A wrong one clears the entered digits and pressed
    // flags but keeps the glows, so they fade out in Update.
    if (!mHeld->mCorrect)
        ResetAttempt(false);
    mHeld = mBuroButtons.end();
}

void QstFieldBuro::ResetAttempt(bool clearAll)
{
    mEntered.clear();
    for (Button& button : mBuroButtons) {
        button.mPressed = false;
        if (clearAll) {
            button.mHoverGlow = 0;
            button.mPressGlow = 0;
        }
    }
    if (clearAll)
        mPlateAngle = 0;
    // Only the first win of the field uses kFirstHold from the member initializer; every reset
    // switches to kHold.
    mHoldTime = kHold;
    mPlateShown = false;
    mOrder = kOrder;
}

void QstFieldBuro::Update(float dt)
{
    QstField::Update(dt);
    if (!mPlayable)
        return;
    bool allPressed = true;
    bool allCorrect = true;
    for (auto it = mBuroButtons.begin(); it != mBuroButtons.end(); ++it) {
        StepTowards(it->mHoverGlow, kHoverSpeed * dt, it == mHovered ? 1.0f : 0.0f);
        // The result is used as arrival. A button counts as pressed only once its press glow has
        // fully reached 1, about a seventh of a second at kPressSpeed.
        const bool arrived = StepTowards(it->mPressGlow, kPressSpeed * dt, it->mPressed ? 1.0f : 0.0f);
        if (!arrived || !it->mPressed)
            allPressed = false;
        if (!it->mCorrect)
            allCorrect = false;
    }
    if (allPressed && allCorrect) {
        mPlateShown = true;
        // At kPlateSpeed the full turn takes about two seconds, and the hold countdown starts only
        // after it.
        if (StepTowards(mPlateAngle, kPlateSpeed * dt, TWO_PI_F)) {
            mHoldTime -= dt;
            if (mHoldTime <= 0) {
                Win();
                // The full reset puts out the glows and unwinds the plate, so the puzzle can be
                // played again.
                ResetAttempt(true);
            }
        }
    } else {
        StepTowards(mPlateAngle, kPlateSpeed * dt, 0.0f);
    }
}

void QstFieldBuro::Draw(Graphics& g)
{
    QstField::Draw(g);
    if (!mPlayable)
        return;
    g.SaveState();
    g.mColorizeImages = true;
    // The glows fade with the close-up as it opens or closes.
    const Color base = g.mColor;
    for (Button& button : mBuroButtons) {
        if (button.mHoverGlow != 0 && button.mLit->mImage) {
            // White at the glow's alpha, multiplied with the saved colour: a glow of 0.5 draws at
            // half the close-up's current alpha.
            g.mColor = Color::Modulate(base, Color::WithAlpha(Color::White, button.mHoverGlow));
            g.DrawImageAt(button.mLit->mImage, LayerDrawX(*button.mLit), LayerDrawY(*button.mLit));
        }
        if (button.mPressGlow != 0 && button.mPut->mImage) {
            g.mColor = Color::Modulate(base, Color::WithAlpha(Color::White, button.mPressGlow));
            g.DrawImageAt(button.mPut->mImage, LayerDrawX(*button.mPut), LayerDrawY(*button.mPut));
        }
    }
    g.mColorizeImages = false;
    g.RestoreState();
    // The plate turns about its own centre, drawn with the negated angle.
    if (mPlateShown && mPlate->mImage)
        DrawImageRotatedInZoom(g, mPlate->mImage, static_cast<float>(LayerDrawX(*mPlate)),
                               static_cast<float>(LayerDrawY(*mPlate)),
                               static_cast<float>(mPlate->Width() / 2),
                               static_cast<float>(mPlate->Height() / 2), nullptr, -mPlateAngle);
}

} // namespace Pavo
