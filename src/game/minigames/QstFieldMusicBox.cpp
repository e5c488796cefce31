/*
 * A music-box puzzle. The player sets one pin per row on the cylinder, pulls the lever, and the
 * cylinder turns row by row. Each row's pin is checked against a randomly generated melody whose
 * notes show on a scrolling strip. A wrong row plays a fail sound and rewinds the cylinder to the
 * start. A full right pass turns the strip to the next melody, and the pass on the last melody
 * wins. Layout waits for the first show, when the pin images and their sizes are known. The
 * lever's pictures are handed over again on each show, because a hide frees them. Sections and
 * strips come in pairs: index 0 is the one in use, and index 1 is drawn one window above it so
 * that it rolls in.
 */
#include "src/game/minigames/QstFieldMusicBox.h"

#include "src/Sounds.h"
#include "src/game/minigames/ZoomedDraw.h"
#include "src/game/quest/QstXmlElement.h"

#include "framework/base/Random.h"
#include "framework/base/StrUtil.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/LayoutLayer.h"
#include "framework/widgets/StepTowards.h"
#include "framework/widgets/TGameButton.h"

#include <cmath>

namespace Pavo {

namespace {

// Per second, applied through StepTowards: a glow reaches full in 0.2 s, a pin goes fully in or
// out in a third of a second, and a flash decays from 1 to 0 in half a second.
constexpr float kHoverGlowSpeed = 5.0f;
constexpr float kPinSpeed = 3.0f;
constexpr float kFlashSpeed = 2.0f;
// Play time, rewind and the strip's turn all run at two units a second.
constexpr float kTurnSpeed = 2.0f;

// The tint of a wrong note's flash.
const Color kRed(255, 0, 0, 255);

// 0 at the flash's ends, 1 in its middle.
float Pulse(float flash)
{
    // For example, a flash of 1 gives cos(2π) = 1, so 0. A flash of 0.5 gives cos(π) = -1, so 1. A
    // decaying flash therefore swells and fades once.
    return (1.0f - std::cos(TWO_PI_F * flash)) / 2.0f;
}

int32_t Trunc(float value)
{
    // Truncates toward zero, not down: -2.7 gives -2.
    return static_cast<int32_t>(value);
}

// The picture again over itself: added in white (a right note, a glow) or laid over in red, in the
// close-up's colour `base` (which fades while it opens or closes).
void DrawAgain(Graphics& g, const Color& base, Image* image, int32_t x, int32_t y, float alpha, bool right)
{
    if (right) {
        // Mode 1 is the additive mode in which the white is added.
        g.mDrawMode = 1;
        g.mColor = Color::Modulate(base, Color::WithAlpha(Color::White, alpha));
    } else {
        g.mColor = Color::Modulate(base, Color::WithAlpha(kRed, alpha));
    }
    g.DrawImageAt(image, x, y);
    // Back to the normal mode, so the next plain draw is not added.
    g.mDrawMode = 0;
}

} // namespace

QstFieldMusicBox::QstFieldMusicBox(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName)
    : QstFieldMinigame(scene, layerSet, typeName)
{
}

// The lever is the field's own child. It is taken out of the child list before it is deleted, so
// nothing keeps a pointer to the freed button.
QstFieldMusicBox::~QstFieldMusicBox()
{
    // No lever before the first show.
    if (mLever) {
        RemoveChild(mLever);
        delete mLever;
        mLever = nullptr;
    }
}

bool QstFieldMusicBox::InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet)
{
    if (!QstFieldMinigame::InitFromXML(element, layerSet))
        return false;
    // `found` stays false after any missing layer, but the later layers are still requested.
    bool found = true;
    auto require = [&](const std::string& name) {
        MinigameLayer* layer = RequireLayer(element, layerSet, name);
        found = found && layer;
        return layer;
    };
    for (int32_t n = 0; n < kNotes; ++n)
        mNotes[n] = require(FormatString("notes/%d", n + 1));
    for (Strip& strip : mStrips)
        strip.fill(MusicKey{});
    for (Section& section : mSections)
        for (auto& column : section)
            column.fill(MusicPin{});
    mCylinder = require("baraban/_base");
    mStrip = require("baraban_small/_base_small");
    mPin = require("buttons/button");
    mPinLight = require("_button_light");
    mColumnStepSource = require("buttons/button_right");
    mRowStepSource = require("buttons/button_bottom");
    mOverlays.clear();
    for (const char* name : {"baraban_small/_lines2", "baraban/_lines", "_volume", "_kolki", "_volume2"})
        mOverlays.push_back(require(name));
    mStripWindow = require("_mask_small");
    mCylinderWindow = require("_mask_big");
    mLeverNormal = require("lock_button/lock_in");
    mLeverOver = require("lock_button/lock_ac");
    // On failure the melodies are never made, and the field stays a plain field.
    if (!CompleteInit(found, layerSet))
        return false;
    // Each init draws new melodies. Strip 0 shows the current one (stage 0) and strip 1 the next.
    GenerateMelodies();
    SetStripNotes(0, 0);
    SetStripNotes(1, 1);
    return true;
}

void QstFieldMusicBox::GenerateMelodies()
{
    for (Melody& melody : mMelodies)
        for (int32_t& note : melody)
            note = static_cast<int32_t>(gMersenneRandom.Next() % kNotes);
}

void QstFieldMusicBox::SetStripNotes(int32_t strip, int32_t melody)
{
    for (int32_t i = 0; i < kPositions; ++i)
        mStrips[strip][i].mNote = mNotes[mMelodies[melody][i]];
}

void QstFieldMusicBox::OnShow()
{
    QstFieldMinigame::OnShow();
    if (!mPlayable)
        return;
    // Only once: the pin sizes read by LayOut are 0 until the images are loaded by the show.
    if (!mLaidOut)
        LayOut();
    // On every show, since OnHide clears the lever's images.
    SetupLever();
}

void QstFieldMusicBox::LayOut()
{
    mLaidOut = true;
    const int32_t w = mPin->Width();
    const int32_t h = mPin->Height();
    // Example: a pin layer at (100, 200), 20×20 in size, with "button_right" at x = 130 gives the
    // first pin centre (110, 210) and a column step of 30.
    mFirstPinX = Trunc(mPin->mX) + w / 2;
    mFirstPinY = Trunc(mPin->mY) + h / 2;
    mColumnStep = Trunc(mColumnStepSource->mX) - Trunc(mPin->mX);
    mRowStep = Trunc(mRowStepSource->mY) - Trunc(mPin->mY);
    for (Section& section : mSections)
        for (int32_t n = 0; n < kNotes; ++n)
            for (int32_t p = 0; p < kPositions; ++p) {
                section[n][p].mX = mFirstPinX + n * mColumnStep;
                // Position 0 sits in the lowest row and the last position in the top row. Both
                // sections get the same coordinates; Draw shifts section 1 by a window.
                section[n][p].mY = mFirstPinY + (kPositions - 1 - p) * mRowStep;
            }
    // Owned here and deleted by the destructor.
    mLever = new TGameButton(kLeverId, this);
    AddChild(mLever);
}

void QstFieldMusicBox::OnHide()
{
    QstFieldMinigame::OnHide();
    // The hide freed the images the lever showed.
    if (mLever) {
        // Without this the lever would keep pointers to the freed images until the next
        // SetupLever.
        mLever->mLayerNormalImage = mLever->mNormalImage = nullptr;
        mLever->mLayerOverImage = mLever->mOverImage = nullptr;
    }
}

void QstFieldMusicBox::SetupLever()
{
    if (!mLever)
        return;
    LayoutLayer normal;
    normal.mX = LayerDrawX(*mLeverNormal);
    normal.mY = LayerDrawY(*mLeverNormal);
    normal.mImage = mLeverNormal->mImage;
    LayoutLayer over;
    over.mX = LayerDrawX(*mLeverOver);
    over.mY = LayerDrawY(*mLeverOver);
    over.mImage = mLeverOver->mImage;
    // A layer whose image did not load is passed as null.
    mLever->TakeLayerImages(normal.mImage ? &normal : nullptr, over.mImage ? &over : nullptr);
    // Without a picture the lever has nothing to show and nowhere to be pressed.
    if (!normal.mImage)
        mLever->SetBoundsRect(Rect());
}

void QstFieldMusicBox::OnMouseMove(int32_t x, int32_t y)
{
    QstField::OnMouseMove(x, y);
    // The pins take no hover while the cylinder plays.
    if (!mPlayable || mPlaying)
        return;
    auto* image = dynamic_cast<MemoryImage*>(mPin->mImage);
    const float w = static_cast<float>(mPin->Width());
    const float h = static_cast<float>(mPin->Height());
    for (Section& section : mSections)
        for (auto& column : section)
            for (MusicPin& pin : column) {
                // The pin's top-left corner in field coordinates. Pins are placed in scene
                // coordinates, and the field sits at (mX, mY). Example: a pin centre at 310 with w
                // = 20 and mX = 100 gives left = 200, so a mouse at x = 205 tests pixel column 5.
                const float left = static_cast<float>(pin.mX) - w * 0.5f - static_cast<float>(mX);
                const float top = static_cast<float>(pin.mY) - h * 0.5f - static_cast<float>(mY);
                // The top byte of the pixel is taken as its alpha; the pin is hovered above 5.
                pin.mHovered = image && image->GetPixels() &&
                               (image->GetPixelAt(Trunc(static_cast<float>(x) - left),
                                                  Trunc(static_cast<float>(y) - top)) >>
                                24) > 5;
            }
}

void QstFieldMusicBox::OnMouseLeave()
{
    QstField::OnMouseLeave();
    // Every glow fades once the mouse is out of the field.
    for (Section& section : mSections)
        for (auto& column : section)
            for (MusicPin& pin : column)
                pin.mHovered = false;
}

void QstFieldMusicBox::OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t clicks)
{
    QstField::OnMouseButtonDown(x, y, button, clicks);
    if (!mPlayable || mPlaying)
        return;
    // Only section 0 is set by the player; section 1 is the copy drawn rolling in.
    Section& section = mSections[0];
    for (int32_t n = 0; n < kNotes; ++n) {
        for (int32_t p = 0; p < kPositions; ++p) {
            if (!section[n][p].mHovered)
                continue;
            // One pin per row: the others of this row come out.
            section[n][p].mSelected = true;
            for (int32_t m = 0; m < kNotes; ++m)
                if (m != n)
                    section[m][p].mSelected = false;
            break;
        }
    }
}

void QstFieldMusicBox::OnButtonReleased(int32_t id, int32_t clicks)
{
    // Every other button, such as the skip, goes to the base.
    if (id == kLeverId)
        StartPlayback();
    else
        QstFieldMinigame::OnButtonReleased(id, clicks);
}

void QstFieldMusicBox::StartPlayback()
{
    // Pulling the lever during playback does nothing.
    if (!mPlayable || mPlaying)
        return;
    mPlayPosition = 0;
    mPlayTime = 0;
    mPlaying = true;
}

void QstFieldMusicBox::ClearPins()
{
    // mPin set straight to 0 removes the lights at once instead of letting Update fade them.
    for (auto& column : mSections[0])
        for (MusicPin& pin : column) {
            pin.mSelected = false;
            pin.mPin = 0;
        }
}

int32_t QstFieldMusicBox::CylinderTurn() const
{
    if (!mCylinderWindow)
        return 0;
    // The turn in rows. Position 0 runs 0 to 0.5 and each later position runs one row from pos -
    // 0.5, so the value never jumps: pos 1 at time 0 is 0.5, and at time 1 it is 1.5. With a
    // window of 240 and 8 positions, 1.5 rows is 45 pixels.
    const float c = mPlayPosition == 0 ? mPlayTime : static_cast<float>(mPlayPosition) - 0.5f + mPlayTime;
    return Trunc(c * static_cast<float>(mCylinderWindow->Height()) / static_cast<float>(kPositions));
}

void QstFieldMusicBox::Update(float dt)
{
    QstField::Update(dt);
    if (!mPlayable)
        return;
    for (Section& section : mSections)
        for (auto& column : section)
            for (MusicPin& pin : column) {
                // Each update eases the hover glows, moves the pins in or out, and fades the
                // flashes.
                StepTowards(pin.mHoverGlow, kHoverGlowSpeed * dt, pin.mHovered ? 1.0f : 0.0f);
                StepTowards(pin.mPin, kPinSpeed * dt, pin.mSelected ? 1.0f : 0.0f);
                StepTowards(pin.mFlash, kFlashSpeed * dt, 0.0f);
            }
    for (Strip& strip : mStrips)
        for (MusicKey& key : strip)
            StepTowards(key.mFlash, kFlashSpeed * dt, 0.0f);
    if (mPlaying)
        UpdatePlayback(dt);
}

void QstFieldMusicBox::UpdatePlayback(float dt)
{
    if (mAdvancing) {
        // The strip turns for half a second. DrawKeys slides both strips by the progress
        // meanwhile.
        if (!StepTowards(mTurnProgress, kTurnSpeed * dt, 1.0f))
            return;
        mTurnProgress = 0;
        mStripTurns += 1;
        mStage += 1;
        mAdvancing = false;
        mPlaying = false;
        // Progress goes back to 0 and strip 0 now holds what strip 1 showed, so the strip picture
        // does not jump. Playback stops so the player can set the pins for the new melody.
        SetStripNotes(0, mStage);
        if (mStage < kMelodies - 1)
            SetStripNotes(1, mStage + 1);
        return;
    }
    if (mRewinding) {
        // Back row by row. Position 1 resumes at 0.5 because position 0 spans only half a row;
        // this keeps CylinderTurn continuous, 0.5 rows on both sides of the switch. The rewind
        // stops when position 0 reaches 0.
        if (!StepTowards(mPlayTime, kTurnSpeed * dt, 0.0f))
            return;
        if (mPlayPosition == 0) {
            mRewinding = false;
            mPlaying = false;
        } else {
            mPlayTime = mPlayPosition == 1 ? 0.5f : 1.0f;
            mPlayPosition -= 1;
        }
        return;
    }
    // The first and last steps are half a row, since the pin rows sit half a row in. Each row is
    // played once its step ends.
    const float target = mPlayPosition == 0 || mPlayPosition == kPositions ? 0.5f : 1.0f;
    if (!StepTowards(mPlayTime, kTurnSpeed * dt, target))
        return;
    if (mPlayPosition == kPositions) {
        // A full right pass. The turn goes back to 0 for the next pass.
        mPlayPosition = 0;
        mPlayTime = 0;
        if (mStage == kMelodies - 1) {
            mPlaying = false;
            Win();
        } else {
            ClearPins();
            mAdvancing = true;
        }
        return;
    }
    PlayRow();
}

void QstFieldMusicBox::PlayRow()
{
    // The chosen pin is the first one set in this row; the clicks keep at most one set.
    const int32_t p = mPlayPosition;
    Section& section = mSections[0];
    MusicPin* played = nullptr;
    for (int32_t n = 0; n < kNotes && !played; ++n)
        if (section[n][p].mSelected)
            played = &section[n][p];
    if (played)
        played->mFlash = 1;
    MusicKey& key = mStrips[0][p];
    key.mFlash = 1;
    // The pin in the melody note's column for this row. Example: with note 3 at position 0,
    // section[3][0] must be set. A right note plays "note_01" there and moves on a row.
    MusicPin& wanted = section[mMelodies[mStage][p]][p];
    if (wanted.mSelected) {
        wanted.mRight = true;
        PlaySoundEffect(FormatString("note_%02d", p + 1));
        key.mRight = true;
        mPlayPosition += 1;
        mPlayTime = 0;
        return;
    }
    // With no pin set in the row, only the key flashes red.
    if (played)
        played->mRight = false;
    PlaySoundEffect("wrong_note");
    key.mRight = false;
    // The rewind starts from the current play time, so the cylinder turns back from where it
    // stands.
    mRewinding = true;
}

void QstFieldMusicBox::Draw(Graphics& g)
{
    QstField::Draw(g);
    if (!mPlayable)
        return;
    const int32_t turn = CylinderTurn();

    g.SaveState();
    // The cylinder is drawn twice, the second copy one picture height above, so the turned picture
    // leaves no gap at its top.
    if (Image* image = mCylinder->mImage) {
        // The windows' clips grow and shrink with the close-up as the pictures in them do.
        SetClipInZoom(g, Rect(LayerDrawX(*mCylinder), LayerDrawY(*mCylinder), image->mWidth, image->mHeight));
        const int32_t x = LayerDrawX(*mCylinder);
        const int32_t y = Trunc(mCylinder->mY - static_cast<float>(mY) + static_cast<float>(turn));
        g.DrawImageAt(image, x, y);
        g.DrawImageAt(image, x, y - image->mHeight);
    }
    const int32_t window = mStripWindow->Height();
    if (Image* image = mStrip->mImage; image && window > 0) {
        SetClipInZoom(
            g, Rect(LayerDrawX(*mStripWindow), LayerDrawY(*mStripWindow), mStripWindow->Width(), window));
        const float wh = static_cast<float>(window);
        // The strip's height in windows. The offset wraps once a whole picture has passed.
        // Example: a 300-pixel picture in a 100-pixel window gives r = 3, so f = 4.5 turns gives k
        // = 1 and an offset of 150.
        const float r = static_cast<float>(image->mHeight) / wh;
        const float f = mStripTurns + mTurnProgress;
        const float k = r > 0 ? std::trunc(f / r) : 0.0f;
        const float offset = wh * (f - k * r);
        const int32_t x = LayerDrawX(*mStrip);
        g.DrawImageAt(image, x, Trunc(mStrip->mY - static_cast<float>(mY) + offset));
        g.DrawImageAt(image, x, Trunc(mStrip->mY - static_cast<float>(mY) + offset - static_cast<float>(image->mHeight)));
    }
    // Restores the clip the windows set, so the overlays are not cut.
    g.RestoreState();

    g.SaveState();
    // Lets mColor tint the key and pin pictures.
    g.mColorizeImages = true;
    DrawKeys(g);
    DrawPins(g);
    g.RestoreState();

    for (MinigameLayer* overlay : mOverlays)
        if (overlay->mImage)
            g.DrawImageAt(overlay->mImage, LayerDrawX(*overlay), LayerDrawY(*overlay));
}

void QstFieldMusicBox::DrawKeys(Graphics& g)
{
    const Color base = g.mColor;
    const int32_t window = mStripWindow->Height();
    const Rect clip(LayerDrawX(*mStripWindow), LayerDrawY(*mStripWindow), mStripWindow->Width(), window);
    // Strip 1 is drawn a window above strip 0. Both move down by the turn progress, so during a
    // turn strip 1 slides into the window and strip 0 slides out.
    for (int32_t s = 0; s < 2; ++s) {
        SetClipInZoom(g, clip);
        const float keyOffset = static_cast<float>(window) * mTurnProgress - (s == 1 ? static_cast<float>(window) : 0.0f);
        for (int32_t i = 0; i < kPositions; ++i) {
            const MusicKey& key = mStrips[s][i];
            Image* image = key.mNote ? key.mNote->mImage : nullptr;
            if (!image)
                continue;
            const MinigameLayer& slot = *mNotes[i];
            // The key is centred on its slot. Example: a slot at x = 400, 60 wide, with a 40-wide
            // note picture gives 400 + 30 - 20 = 410, less mX.
            const int32_t x = Trunc(slot.mX + static_cast<float>(slot.Width() / 2 - image->mWidth / 2) - static_cast<float>(mX));
            const int32_t y = Trunc(key.mNote->mY - static_cast<float>(mY) + keyOffset);
            // DrawAgain left its own mode and colour; each key starts from the plain ones.
            g.mDrawMode = 0;
            g.mColor = base;
            g.DrawImageAt(image, x, y);
            if (key.mFlash != 0)
                DrawAgain(g, base, image, x, y, Pulse(key.mFlash) * 0.3f, key.mRight);
        }
    }
}

void QstFieldMusicBox::DrawPins(Graphics& g)
{
    const Color base = g.mColor;
    Image* pinImage = mPin->mImage;
    Image* light = mPinLight->mImage;
    const int32_t window = mCylinderWindow->Height();
    const Rect clip(LayerDrawX(*mCylinderWindow), LayerDrawY(*mCylinderWindow), mCylinderWindow->Width(), window);
    const int32_t turn = CylinderTurn();
    const float w = static_cast<float>(mPin->Width());
    const float h = static_cast<float>(mPin->Height());
    const float lw = static_cast<float>(mPinLight->Width());
    const float lh = static_cast<float>(mPinLight->Height());
    // Section 1 is drawn one window above section 0, and both move down by the cylinder's turn.
    for (int32_t s = 0; s < 2; ++s) {
        SetClipInZoom(g, clip);
        const float offset = static_cast<float>(turn - (s == 1 ? window : 0));
        for (const auto& column : mSections[s])
            for (const MusicPin& pin : column) {
                const float cx = static_cast<float>(pin.mX) - static_cast<float>(mX);
                const float cy = static_cast<float>(pin.mY) - static_cast<float>(mY) + offset;
                if (pinImage) {
                    const int32_t x = Trunc(cx - w * 0.5f);
                    const int32_t y = Trunc(cy - h * 0.5f);
                    g.mColor = base;
                    g.DrawImageAt(pinImage, x, y);
                    if (pin.mHoverGlow != 0)
                        DrawAgain(g, base, pinImage, x, y, pin.mHoverGlow * 0.3f, true);
                }
                // The light's alpha follows mPin, so it fades in and out as a pin is set or
                // cleared.
                if (pin.mPin == 0 || !light)
                    continue;
                const int32_t x = Trunc(cx - lw * 0.5f);
                const int32_t y = Trunc(cy - lh * 0.5f);
                g.mColor = Color::Modulate(base, Color::WithAlpha(Color::White, pin.mPin));
                g.DrawImageAt(light, x, y);
                // The flash peaks at 60% and is scaled by how far the pin is in.
                const float a = Pulse(pin.mFlash) * 0.6f * pin.mPin;
                if (a != 0)
                    DrawAgain(g, base, light, x, y, a, pin.mRight);
            }
    }
}

} // namespace Pavo
