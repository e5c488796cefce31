// How the hidden-object board draws: the picture's elements through their transforms, the found
// objects popping and flying to the bottom of the screen, the hint effects clipped to the picture,
// the layout, the find list and the count of objects left; and the hints themselves.
#include "src/game/ispy/ISpy.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"
#include "framework/particles/GlobalParticlesHandle.h"
#include "framework/particles/ParticlesCommon.h"
#include "framework/particles/cGlobalParticles.h"
#include "framework/resources/ResourceManager.h"
#include "src/Lang.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ispy/HogGameIni.h"
#include "src/game/ispy/TLevel.h"
#include "src/game/ispy/TPaintElement.h"
#include "src/game/ispy/TPicture.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Pavo {

namespace {

constexpr float kDegreesPi = 3.1415925f;
constexpr double kHighlightPi = 3.1415926;
// Where found objects fly to.
constexpr int kFlightTargetX = 512;
constexpr int kFlightTargetY = 768;
constexpr int kCountBoxWidth = 120;

struct DrawSettings
{
    uint32_t mCountColour = 0;
    int mCountX = 0;
    int mCountY = 0;
};

DrawSettings ReadDrawSettings()
{
    DrawSettings settings;
    settings.mCountColour = HogGameIniHex("Notepad", 0);
    settings.mCountX = HogGameIniInt("GameItemsLeftPos", 0, 0);
    settings.mCountY = HogGameIniInt("GameItemsLeftPos", 1, 0);
    return settings;
}

DrawSettings& Settings()
{
    // Read once per run, at the first draw.
    static DrawSettings settings = ReadDrawSettings();
    return settings;
}

Color OpaqueWhenClear(uint32_t argb)
{
    Color colour(argb);
    if ((argb >> 24) == 0)
        colour.mAlpha = 255;
    return colour;
}

// The count in the language's text. The format comes from a data file: only the first "%d" (or
// "%i") takes the number and "%%" gives "%"; anything else stands as written, never reaching printf.
std::wstring FormatCount(const std::wstring& format, int count)
{
    std::wstring out;
    bool placed = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == L'%' && i + 1 < format.size()) {
            const wchar_t next = format[i + 1];
            if (next == L'%') {
                out += L'%';
                ++i;
                continue;
            }
            if (!placed && (next == L'd' || next == L'i')) {
                out += std::to_wstring(count);
                placed = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

int Trunc(double value)
{
    return static_cast<int>(std::trunc(value));
}

} // namespace

void ISpy::ReloadSettings()
{
    Settings() = ReadDrawSettings();
}

bool ISpy::DrawChangesState()
{
    const TPicture* picture = LivePicture();
    return picture && picture->mNotepad.DrawChangesState();
}

void ISpy::Draw(Graphics& g)
{
    g.mColor = Color(0, 0, 0, 255);
    g.FillRectangle(0, 0, mWidth, mHeight);

    TPicture* picture = LivePicture();
    if (picture)
        DrawPicture(picture, g);

    // The hint effects under the interface, within the picture.
    if (picture)
        g.SetClip(picture->mPictureRect);
    for (auto& hint : mHints) {
        if (hint->mEffect && hint->mEffect->mEffect)
            hint->mEffect->mEffect->Draw(&g);
    }
    g.mClipRect = Rect(0, 0, g.mDestImage->mWidth, g.mDestImage->mHeight);

    if (mLayout)
        mLayout->Draw(g);

    if (!picture)
        return;
    Graphics listGraphics(g);
    listGraphics.mTransX += static_cast<float>(picture->mNotepad.mX);
    listGraphics.mTransY += static_cast<float>(picture->mNotepad.mY);
    picture->mNotepad.Draw(listGraphics);

    const DrawSettings& settings = Settings();
    int remaining = 0;
    if (picture->mOwner) {
        for (TPicture* each : picture->mOwner->mPictures)
            remaining += each->mNotepad.CountRemaining();
    } else {
        remaining = picture->mNotepad.CountRemaining();
    }
    std::wstring format;
    GetLangString(format, "Interface", "GameItemsLeft");
    g.mColor = OpaqueWhenClear(settings.mCountColour);
    g.mFont = FONT_CORBEL;
    if (g.mFont)
        g.WriteColoredText(FormatCount(format, remaining), settings.mCountX, settings.mCountY, kCountBoxWidth, 0, true,
                           0, -1, -1);
}

void ISpy::DrawElement(TPaintElement* element, Graphics& g, float transX, float transY, const Color& colour)
{
    LayerSprite* sprite = element->mCurrent;
    sprite->mScaleX = element->mScale * element->mScale2;
    sprite->mScaleY = element->mScale * element->mScale2;
    sprite->mAngle = static_cast<float>(element->mRotation) * kDegreesPi / 180.0f;

    const float savedX = g.mTransX;
    const float savedY = g.mTransY;
    g.mTransX = transX;
    g.mTransY = transY;
    g.mColorizeImages = true;
    g.mColor = colour;
    if (element->mEffect) {
        element->mEffect->Draw(&g);
    } else if (sprite->mImage) {
        DrawTransform& transform = sprite->mTransform;
        transform = DrawTransform();
        transform.Translate(static_cast<float>(sprite->mSource.mWidth) * 0.5f - sprite->mOriginX,
                            static_cast<float>(sprite->mSource.mHeight) * 0.5f - sprite->mOriginY);
        transform.Scale(static_cast<float>(sprite->mFactorX) * sprite->mScaleX,
                        static_cast<float>(sprite->mFactorY) * sprite->mScaleY);
        transform.Rotate(sprite->mAngle);
        // The sprite's x and y are the layer's pixel position plus half a pixel; the transformed
        // draw takes corners, so the layer's own position puts every texel's centre on its pixel's
        // (half a pixel further, texel edges fall on the sample points and the fixed-point walk
        // takes the texel before).
        transform.Translate(sprite->mX - 0.5f, sprite->mY - 0.5f);
        g.DrawImagePartTransformed(sprite->mImage, transform, sprite->mSource, 0.0f, 0.0f, false);
        if (element->mHighlight != 0) {
            g.mDrawMode = 1;
            g.mColor = Color(element->mHighlight);
            g.DrawImagePartTransformed(sprite->mImage, transform, sprite->mSource, 0.0f, 0.0f, false);
            g.mDrawMode = 0;
        }
    }
    g.mColorizeImages = false;
    g.mTransX = savedX;
    g.mTransY = savedY;
}

void ISpy::DrawDrifting(TPaintElement* element, Graphics& g, float x, float y)
{
    // Scrolls by its own size times the pause once per period, inside its own place: wrapped round
    // and clipped to where it lies, so drifting clouds stay in their window.
    const LayerSprite* sprite = element->mCurrent;
    const int w = sprite->mSource.mWidth;
    const int h = sprite->mSource.mHeight;
    const double phase = static_cast<double>(element->mTime) / element->mPeriod * element->mPause;
    int dx = Trunc(w * phase);
    int dy = Trunc(h * phase);
    const Color colour = OpaqueWhenClear(element->mColour);
    if (w <= 0 || h <= 0) {
        DrawElement(element, g, x + static_cast<float>(dx), y + static_cast<float>(dy), colour);
        return;
    }
    dx = ((dx % w) + w) % w;
    dy = ((dy % h) + h) % h;
    const Point home = element->GetPosition();
    const Rect savedClip = g.mClipRect;
    g.mClipRect = Rect::Intersect(savedClip, Rect(Trunc(x) + home.mX, Trunc(y) + home.mY, w, h));
    for (const int ox : {dx - w, dx})
        for (const int oy : {dy - h, dy})
            DrawElement(element, g, x + static_cast<float>(ox), y + static_cast<float>(oy), colour);
    g.mClipRect = savedClip;
}

void ISpy::DrawPicture(TPicture* picture, Graphics& g)
{
    const Rect savedClip = g.mClipRect;
    const bool savedFlag = g.mLinearBlend;
    g.mLinearBlend = false;

    const float px = static_cast<float>(picture->mPictureRect.mX);
    const float py = static_cast<float>(picture->mPictureRect.mY);
    for (TPaintElement* element : picture->mDrawn) {
        LayerSprite* sprite = element->mCurrent;
        if (!sprite)
            continue;
        const float x = g.mTransX + px;
        const float y = g.mTransY + py;
        if (element->mMode == 4) {
            DrawDrifting(element, g, x, y);
            continue;
        }
        DrawElement(element, g, x, y, OpaqueWhenClear(element->mColour));
    }

    std::vector<TPaintElement*>& found = picture->mFound;
    for (size_t i = 0; i < found.size();) {
        TPaintElement* element = found[i];
        if (element->mTweenDone[0]) {
            found.erase(found.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
        if (!element->mCurrent)
            continue;
        const double p = element->mTweenValues[0];
        // Pops to 1.2 times its size in the first quarter, then flies on an arc while fading.
        const double s = std::min(p, 0.25) * 4.0;
        element->mScale = static_cast<float>(1.0 + 0.2 * std::sin(s * 3.14));
        const double t = std::max(p - 0.25, 0.0) / 0.75;
        const Point position = element->GetPosition();
        const Image* image = element->mCurrent->mImage;
        const int w = image ? image->mWidth : 0;
        const int h = image ? image->mHeight : 0;
        const int dx = Trunc((kFlightTargetX - position.mX - px) * t);
        const int dy = Trunc((kFlightTargetY - py - position.mY) * t - std::sin(t * 3.14) * 100.0);
        const int alpha = Trunc((1.0 - t) * 255.0);
        const int cx = Trunc(w * (1.0 - element->mScale) * 0.5);
        const int cy = Trunc(h * (1.0 - element->mScale) * 0.5);
        const Color colour =
            alpha == 255 ? OpaqueWhenClear(element->mColour) : Color(255, 255, 255, std::clamp(alpha, 0, 255));
        DrawElement(element, g, g.mTransX + px + static_cast<float>(cx + dx), g.mTransY + py + static_cast<float>(cy + dy),
                    colour);
    }

    g.mClipRect = savedClip;
    g.mLinearBlend = savedFlag;

    Graphics listGraphics(g);
    listGraphics.mTransX += static_cast<float>(picture->mNotepad.mX);
    listGraphics.mTransY += static_cast<float>(picture->mNotepad.mY);
    picture->mNotepad.Draw(listGraphics);
}

void ISpy::ShowHint(TPaintElement* element)
{
    ClearHints();
    GlobalParticlesHandle* effect = GetGlobalParticles()->AddEffect(kHintEffectName, false);
    if (effect) {
        // The board steps and draws it, clipped and under the interface; the layer only keeps it.
        effect->SetDrawnByHolder();
        Vector2F centre(0.0f, 0.0f);
        const TPicture* picture = LivePicture();
        if (element->mCurrent && picture) {
            const LayerSprite& sprite = *element->mCurrent;
            centre = Vector2F(
                static_cast<float>(picture->mPictureRect.mX + Trunc(sprite.mX) + sprite.mSource.mWidth / 2),
                static_cast<float>(picture->mPictureRect.mY + Trunc(sprite.mY) + sprite.mSource.mHeight / 2));
        }
        effect->StartAt(centre);
        effect->SetLooping();
    }
    mHints.push_back(std::make_unique<ISpyHint>(element, effect));
    ++mHintsShown;
}

void ISpy::UpdateHints(float dt)
{
    for (size_t i = 0; i < mHints.size();) {
        ISpyHint& hint = *mHints[i];
        if (hint.mEffect && hint.mEffect->mEffect)
            hint.mEffect->mEffect->Update(dt);
        hint.mTimeLeft -= dt;
        const double f = hint.mTimeLeft - std::trunc(hint.mTimeLeft);
        const uint32_t v = static_cast<uint32_t>(Trunc(std::sin(f * kHighlightPi) * 254.0 + 1.0)) & 0xFFu;
        if (hint.mElement)
            hint.mElement->mHighlight = v * 0x01010101u;
        if (hint.mTimeLeft < 0.0f) {
            mHints.erase(mHints.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

void ISpy::RemoveHintsOn(TPaintElement* element)
{
    mHints.erase(std::remove_if(mHints.begin(), mHints.end(),
                                [element](const std::unique_ptr<ISpyHint>& hint) { return hint->mElement == element; }),
                 mHints.end());
}

void ISpy::ClearHints()
{
    mHints.clear();
}

} // namespace Pavo
