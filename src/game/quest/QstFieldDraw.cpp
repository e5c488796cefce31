// The field's drawing (layers, frame, buttons, exit labels) and its buttons.
#include "src/game/quest/QstField.h"

#include "src/game/ground/PopInAnimation.h"
#include "src/game/ground/ShellColors.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstScene.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/StepTowards.h"

#include <algorithm>
#include <cmath>

namespace Pavo {

namespace {

constexpr float kPi = 3.14159265f;
// A locked button's face under its filling part: light enough for the dark caption on the plate.
constexpr int32_t kLockedFaceAlpha = 128;

int32_t Alpha255(float fraction)
{
    return std::clamp(static_cast<int32_t>(255 * fraction), 0, 255);
}

// Only the alpha of the base colour changes.
Color WithAlphaScaled(const Color& base, int32_t alpha)
{
    // Integer arithmetic: a base alpha of 200 scaled by 128 gives 200 * 128 / 255 = 100.
    return Color(base.mRed, base.mGreen, base.mBlue, base.mAlpha * alpha / 255);
}

} // namespace

void QstField::DrawExitPicture(Graphics& g, QstLayer* layer, float cx, float cy, float scale)
{
    // The layer itself stays hidden (its fade is 0): only its picture is drawn, in g's colour,
    // which is the label's. Scaled about its own centre, then by g's scale (the appear animation)
    // about g's scale origin, as the field's layers are.
    float sx = scale, sy = scale;
    // g's scale applies about its origin, which is given in device terms, so subtracting g's
    // translation brings the origin into the field's coordinates. Example: origin 100, centre 300,
    // scale 0.5 moves the centre to 200 and halves the picture's scale.
    if (g.mScaleX != 1.0f || g.mScaleY != 1.0f) {
        const float ox = g.mScaleOrigX - g.mTransX;
        const float oy = g.mScaleOrigY - g.mTransY;
        cx = ox + (cx - ox) * g.mScaleX;
        cy = oy + (cy - oy) * g.mScaleY;
        sx *= g.mScaleX;
        sy *= g.mScaleY;
    }
    // Scaling comes before the translation, so the picture is scaled about its own centre and then
    // moved to (cx, cy).
    DrawTransform transform;
    transform.Scale(sx, sy);
    transform.Translate(cx, cy);
    g.SaveState();
    layer->Draw(&g, transform, mScene ? mScene->mDistortion : nullptr);
    g.RestoreState();
}

void FieldButton::Update(float dt)
{
    // The show fraction moves even while hidden, so a hidden button fades out.
    StepTowards(mShowFraction, dt, mVisible ? 1.0f : 0.0f);
    if (mVisible) {
        // The lock only runs while the button is visible. A duration of 0 leaves mReady as it is,
        // which also avoids a division by zero. Example: duration 10 and elapsed 2.5 give mReady
        // 0.25.
        StepTowards(mLockElapsed, dt, mLockDuration);
        if (mLockDuration != 0)
            mReady = mLockElapsed / mLockDuration;
    }
    const bool ready = mReady == 1.0f;
    // The ready, hover and press fractions move three times as fast as the show fraction. Hover
    // and press fall back to 0 while the lock runs.
    StepTowards(mReadyFraction, 3 * dt, ready ? 1.0f : 0.0f);
    StepTowards(mHoverFraction, 3 * dt, mHovered && ready ? 1.0f : 0.0f);
    StepTowards(mPressFraction, 3 * dt, mPressed && mHovered && ready ? 1.0f : 0.0f);
}

void FieldButton::Press(int32_t clicks)
{
    // A hidden or still-locked button ignores the press, so a later Release does nothing either.
    if (!mVisible || mReady != 1.0f)
        return;
    mPressed = true;
    if (mListener)
        mListener->OnButtonPressed(mId, clicks);
}

void FieldButton::Release(int32_t clicks)
{
    // mPressed is cleared even when the mouse has left the button, so the next press starts fresh.
    if (!mPressed)
        return;
    mPressed = false;
    if (mHovered && mListener)
        mListener->OnButtonReleased(mId, clicks);
}

void FieldButton::SetVisible(bool visible, bool immediately)
{
    mVisible = visible;
    // Without immediately, only the target changes and Update fades toward it.
    if (immediately)
        mShowFraction = visible ? 1.0f : 0.0f;
}

void FieldButton::SetElapsed(float value)
{
    mLockElapsed = value;
    // Recomputed as in Update; with no lock duration, mReady keeps its value.
    if (mLockDuration != 0)
        mReady = mLockElapsed / mLockDuration;
}

bool FieldButton::FaceHit(const Face& face, int32_t x, int32_t y) const
{
    Image* image = face.mImage;
    if (!image)
        return false;
    // Field point to the face image's pixel: minus the button's corner and the face's offset.
    const int32_t px = x - mX - face.mOffsetX;
    const int32_t py = y - mY - face.mOffsetY;
    if (px < 0 || py < 0 || px >= image->mWidth || py >= image->mHeight)
        return false;
    // Only memory pixels can be read; any other image counts wherever it lies.
    auto* pixels = dynamic_cast<MemoryImage*>(image);
    if (!pixels || !pixels->GetPixels())
        return true;
    // With alpha in the top byte, a value above 0x0AFFFFFF holds exactly when alpha exceeds 10.
    return pixels->GetPixels()[py * image->mWidth + px] > 0x0AFFFFFFu;
}

void FieldButton::Draw(Graphics& g)
{
    // Fully faded out: neither the faces nor the caption are drawn.
    if (mShowFraction == 0)
        return;
    g.SaveState();
    g.mColor = Color::Modulate(g.mColor, Color(255, 255, 255, Alpha255(mShowFraction)));
    // After this the faces draw at their offsets from the button's corner.
    g.mTransX += mX;
    g.mTransY += mY;
    const Color base = g.mColor;
    if (mNormal.mImage)
        g.DrawImageAt(mNormal.mImage, mNormal.mOffsetX, mNormal.mOffsetY);
    // While its lock runs the whole face shows faintly under the part filled so far, so the plate
    // reads as the button it will be and its caption stands on it from the start.
    if (mReady < 1.0f && mIn.mImage) {
        // base keeps the show alpha, so this faint face also fades with the button.
        g.mColor = WithAlphaScaled(base, kLockedFaceAlpha);
        g.DrawImageAt(mIn.mImage, mIn.mOffsetX, mIn.mOffsetY);
    }
    // The filling part: the "in" face cut from the left to mReady of its width (0.25 of a
    // 200-pixel face gives 50). It fades as hover and press grow and is skipped once either is
    // complete.
    if (mReady != 0 && mHoverFraction != 1 && mPressFraction != 1 && mIn.mImage) {
        g.mColor = WithAlphaScaled(base, Alpha255((1 - mPressFraction) * (1 - mHoverFraction)));
        const int32_t width = static_cast<int32_t>(mIn.mImage->mWidth * mReady);
        g.DrawImagePart(mIn.mImage, mIn.mOffsetX, mIn.mOffsetY, Rect(0, 0, width, mIn.mImage->mHeight));
    }
    // The active and pressed faces only appear on a ready button, the pressed one over the active
    // one.
    if (mReady == 1.0f) {
        if (mHoverFraction != 0 && mPressFraction != 1 && mAc.mImage) {
            g.mColor = WithAlphaScaled(base, Alpha255(mHoverFraction * (1 - mPressFraction)));
            g.DrawImageAt(mAc.mImage, mAc.mOffsetX, mAc.mOffsetY);
        }
        if (mPressFraction != 0 && mDn.mImage) {
            g.mColor = WithAlphaScaled(base, Alpha255(mPressFraction));
            g.DrawImageAt(mDn.mImage, mDn.mOffsetX, mDn.mOffsetY);
        }
    }
    // The caption is there from the start: an empty plate that fills tells a player nothing.
    if (FONT_BUTTON) {
        g.mFont = FONT_BUTTON;
        g.mColor = Color::Modulate(base, ShellTextColor);
        // Centred horizontally: a width of 120 with text 60 wide puts x at 30.
        const int32_t x = static_cast<int32_t>(0.5f * (mWidth - g.MeasureTextWidth(mTooltip)));
        // y is the baseline that centres the text's ascent and descent in the button. Height 40,
        // ascent 14 and descent 4 give (40 - 4 + 14) / 2 = 25.
        const int32_t y = static_cast<int32_t>(0.5f * (mHeight - FONT_BUTTON->Descent() + FONT_BUTTON->Ascent()));
        g.DrawText(mTooltip, x, y);
    }
    g.RestoreState();
}

void QstField::ApplyOpenTransform(Graphics& g) const
{
    // Without a parent only the pop-in applies and the clip is not narrowed.
    ApplyPopInTransform(g, mOpenProgress, mWidth, mHeight);
    if (!mParent)
        return;
    // The parent's area on the destination: the translation is the field's own corner there.
    const Rect parent(static_cast<int32_t>(std::trunc(g.mTransX)) - mX, static_cast<int32_t>(std::trunc(g.mTransY)) - mY,
                      mParent->mWidth, mParent->mHeight);
    // Subtracting the field's position in its parent turns the field's corner into the parent's
    // corner, so the clip stays within the parent's area.
    g.mClipRect = Rect::Intersect(g.mClipRect, parent);
    // A zero rectangle clips everything when there is no overlap.
    if (g.mClipRect.mWidth <= 0 || g.mClipRect.mHeight <= 0)
        g.mClipRect = Rect(0, 0, 0, 0);
}

void QstField::Draw(Graphics& g)
{
    ApplyOpenTransform(g);
    const Color sceneColor = mScene ? mScene->mColor : Color::White;
    // The scene's colour tints everything the field draws.
    g.mColor = Color::Modulate(sceneColor, g.mColor);
    const Color color = g.mColor;
    for (QstFieldLayer* layer : mLayers) {
        if (!layer->IsVisible())
            continue;
        // Reset for each layer, so colour a layer leaves in g does not reach the next one. mLayers
        // is kept by depth, so later layers draw over earlier ones.
        g.mColor = color;
        layer->DrawWithHook(g);
    }
    // Draw saves no state, so the colour is put back by hand.
    g.mColor = color;
}

void QstField::DrawAfterChildren(Graphics& g)
{
    g.SaveState();
    ApplyOpenTransform(g);
    const Color sceneColor = mScene ? mScene->mColor : Color::White;
    g.mColor = Color::Modulate(sceneColor, g.mColor);
    // The frame image spans the full width between the top and bottom margins. It is drawn after
    // the children, so it lies over the particle widgets.
    if (mFrameDrawn && mFrameImage)
        g.DrawImageGrid(Rect(0, mTopMargin, mWidth, mHeight - mBottomMargin - mTopMargin), mFrameImage);
    // Buttons over the frame, then the exit labels over everything.
    for (FieldButton* button : mButtons)
        if (button)
            button->Draw(g);
    DrawExitLabels(g);
    g.RestoreState();
}

ExitLabelPlace QstField::PlaceExitLabel(const ExitLabel& label, Font* font)
{
    ExitLabelPlace place;
    const int32_t ascent = font ? font->Ascent() : 0;
    float top = 0;
    if (QstFieldItemLayer* exit = label.mState->mExitLayer) {
        RectF bounds;
        exit->GetBounds(bounds);
        // The pulse gives a scale from 1 to 1.2, repeating every 4 units of pulse: 0 gives 1.1, 1
        // gives 1.2 and 3 gives 1.0.
        place.mPictureScale = 1 + 0.2f * (0.5f + 0.5f * std::sin(label.mPulse * kPi / 2));
        place.mCentreX = bounds.mX + bounds.mWidth / 2;
        place.mCentreY = bounds.mY + bounds.mHeight / 2;
        const float w = bounds.mWidth * place.mPictureScale;
        const float h = bounds.mHeight * place.mPictureScale;
        place.mPicture = RectF(place.mCentreX - w / 2, place.mCentreY - h / 2, w, h);
        top = bounds.mY + bounds.mHeight;
        // When the picture's bottom passes 700, the text goes above the picture instead: its
        // baseline, top + ascent + 5, ends up 15 above the picture's top.
        if (static_cast<int32_t>(top) > 700)
            top = bounds.mY - ascent - 20;
    } else {
        const RectF bounds = StateBoundsInField(label.mState);
        place.mCentreX = bounds.mX + bounds.mWidth / 2;
        place.mCentreY = bounds.mY + bounds.mHeight / 2;
        // Without a door image, the text hangs from the state's centre.
        top = place.mCentreY;
        if (Image* door = IMAGE_CURSOR_DOOR) {
            // The door image is centred on the state, at whole pixels, and the text goes below it.
            place.mPicture = RectF(static_cast<float>(static_cast<int32_t>(place.mCentreX - door->mWidth / 2.0f)),
                                   static_cast<float>(static_cast<int32_t>(place.mCentreY - door->mHeight / 2.0f)),
                                   static_cast<float>(door->mWidth), static_cast<float>(door->mHeight));
            top = place.mCentreY + door->mHeight / 2.0f;
        }
    }
    if (font) {
        const int32_t width = font->WideTextWidth(label.mText, 1, 1, 0);
        place.mTextX = static_cast<int32_t>(place.mCentreX - width / 2.0f);
        // Without a font, the baseline, text position and text box keep their zero defaults.
        place.mBaseline = static_cast<int32_t>(top) + ascent + 5;
        place.mText = Rect(place.mTextX, place.mBaseline - ascent, width, font->Height());
    }
    return place;
}

void QstField::DrawExitLabels(Graphics& g)
{
    Font* font = FONT_TEXT_BOLD;
    for (auto& [state, label] : mExitLabels) {
        // A label kept for its exit but not shown draws nothing at all.
        if (Alpha255(label.mVisibility) == 0)
            continue;
        g.SaveState();
        // The visibility fades the picture, the shadow and the text together.
        g.mColor = Color::Modulate(g.mColor, Color(255, 255, 255, Alpha255(label.mVisibility)));
        const Color labelColor = g.mColor;
        const ExitLabelPlace place = PlaceExitLabel(label, font);
        // An exit layer's own picture takes precedence over the door image.
        if (QstFieldItemLayer* exit = state->mExitLayer) {
            DrawExitPicture(g, exit->mLayer, place.mCentreX, place.mCentreY, place.mPictureScale);
        } else if (Image* door = IMAGE_CURSOR_DOOR) {
            g.DrawImageAt(door, static_cast<int32_t>(place.mPicture.mX), static_cast<int32_t>(place.mPicture.mY));
        }
        if (font) {
            g.mFont = font;
            // The shadow is the text colour at 40% of its alpha, drawn at the four diagonal
            // one-pixel shifts under the text.
            const Color shadow(ShellTextColor.mRed, ShellTextColor.mGreen, ShellTextColor.mBlue,
                               static_cast<int32_t>(ShellTextColor.mAlpha * 0.4f));
            g.mColor = Color::Modulate(labelColor, shadow);
            static const int32_t kShifts[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
            for (const auto& shift : kShifts)
                g.DrawText(label.mText, place.mTextX + shift[0], place.mBaseline + shift[1]);
            // The highlight-coloured text is drawn last, over its shadow.
            g.mColor = Color::Modulate(labelColor, ShellHighlightColor);
            g.DrawText(label.mText, place.mTextX, place.mBaseline);
        }
        g.RestoreState();
    }
}

} // namespace Pavo
