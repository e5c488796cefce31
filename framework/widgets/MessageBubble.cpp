/*
 * Shows a message in a bubble that fades in and out and grows up from a fixed anchor. SetText
 * hands the text and a display time to the fading-text helpers; the time comes from two ini values
 * read on first use and cached. Update steps those helpers each frame. Layout takes the pending
 * text, measures it wrapped in the Corbel font and sizes the bubble upward from the anchor. Draw
 * paints the nine-part background, then the text over a dark outline, and HitTest maps a point
 * onto the background image to test its alpha.
 */
#include "framework/widgets/MessageBubble.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/IniFile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/FadingTextRules.h"
#include "framework/widgets/UiColors.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

#include <optional>

namespace Pavo {

namespace {

// Used for both measuring and drawing, so the height Layout measures matches the text Draw writes.
constexpr int32_t kWrapWidth = 300;
constexpr int32_t kMarginLeft = 15;
constexpr int32_t kMarginTop = 10;
constexpr int32_t kMarginRight = 10;
// Room for the tail of the bubble in its background image.
constexpr int32_t kMarginBottom = 35;
// Clicks through pixels at or below this alpha.
constexpr uint32_t kHitAlpha = 10;

// Both values in seconds, read from the game ini, so one cache check covers them.
struct DisplayTimes
{
    float mPerString;
    float mPerChar;
};

// A function-local static: the first GetDisplayTime call fills it, and ForgetDisplayTimesForTest
// empties it so the next call reads the ini again.
std::optional<DisplayTimes>& CachedDisplayTimes()
{
    static std::optional<DisplayTimes> times;
    return times;
}

} // namespace

MessageBubble::MessageBubble() = default;

MessageBubble::~MessageBubble() = default;

float MessageBubble::GetDisplayTime(const std::wstring& text)
{
    std::optional<DisplayTimes>& times = CachedDisplayTimes();
    if (!times) {
        const float perChar = GameIniGetFloat("Game", "TimePerChar", 0.1f);
        const float perString = GameIniGetFloat("Game", "TimePerStringAdd", 1.0f);
        times = DisplayTimes{perString, perChar};
    }
    // With the defaults, 20 characters give 1.0 + 0.1 x 20 = 3.0 seconds; size() counts wchar_t
    // units.
    return times->mPerString + times->mPerChar * static_cast<float>(text.size());
}

void MessageBubble::ForgetDisplayTimesForTest()
{
    CachedDisplayTimes().reset();
}

void MessageBubble::SetText(const std::wstring& text, float displayTime)
{
    // The -1 is compared exactly: any other value, 0 included, is used as given.
    SetFadingText(*this, text, displayTime == -1.0f ? GetDisplayTime(text) : displayTime);
}

void MessageBubble::Update(float frameTime)
{
    // The countdown runs only on frames where StepFadingText returns true.
    if (StepFadingText(*this, frameTime))
        CountDownFadingText(*this, frameTime);
}

void MessageBubble::Layout()
{
    // The fade restarts at 0 so the new text fades in. The pending text is consumed, so a second
    // Layout without new text shows nothing.
    mFade = 0;
    mShownText = mPendingText;
    mPendingText.clear();
    if (mShownText.empty()) {
        // Empty text gives the bubble zero size at its current position.
        SetBounds(mX, mY, 0, 0);
        return;
    }
    int32_t widest = 0;
    int32_t textHeight = 0;
    // Without the font, widest and textHeight stay 0 and the bubble is only its margins: 27 wide,
    // 45 high.
    if (FONT_CORBEL) {
        Graphics measure;
        if (WidgetManager* manager = GetWidgetHost()->GetWidgetManager())
            measure.mClipRect = Rect(0, 0, manager->mWidth, manager->mHeight);
        measure.mFont = FONT_CORBEL;
        // The height is returned, and the width of the widest wrapped line is written into widest.
        textHeight = measure.MeasureWrappedTextHeight(kWrapWidth, mShownText, -1, &widest);
    }
    const int32_t height = textHeight + kMarginTop + kMarginBottom;
    const int32_t width = widest + kMarginLeft + kMarginRight + 2;
    // The bubble grows upward from the anchor. Text 40 high and 120 wide gives 85 x 147 with its
    // top at mAnchorY - 85, so its bottom edge sits on mAnchorY.
    SetBounds(mAnchorX, mAnchorY - height, width, height);
}

void MessageBubble::Draw(Graphics& graphics)
{
    // Colorizing lets the faded white set the background's alpha.
    graphics.mColorizeImages = true;
    graphics.mColor = Faded(Color(255, 255, 255, 255), mFade, 1.0f);
    if (mBackgroundImage)
        graphics.DrawImageGrid(Rect(0, 0, mWidth, mHeight), mBackgroundImage);
    if (!FONT_CORBEL)
        return;
    graphics.mFont = FONT_CORBEL;
    graphics.mColor = Faded(ToolTipDark, mFade, 0.6f);
    // Dark copies at the four diagonal one-pixel offsets around (15, 10), the main text's origin,
    // give the light text an outline.
    static const Point kOutline[] = {{14, 9}, {14, 11}, {16, 9}, {16, 11}};
    for (const Point& at : kOutline)
        graphics.WriteWrappedText(mShownText, Rect(at.mX, at.mY, kWrapWidth, mHeight), -1, -1, nullptr);
    graphics.mColor = Faded(ToolTipLight, mFade, 1.0f);
    graphics.WriteWrappedText(mShownText, Rect(kMarginLeft, kMarginTop, kWrapWidth, mHeight), -1, -1, nullptr);
}

void MessageBubble::OnMouseButtonDown(int32_t, int32_t, int32_t, int32_t)
{
    // A click hands empty text with zero time to the fading-text helpers.
    SetText(std::wstring(), 0.0f);
}

bool MessageBubble::HitTest(int32_t x, int32_t y)
{
    // A fully faded bubble takes no clicks.
    if (mFade == 0)
        return false;
    // Only a memory image has pixels to look at.
    auto* image = dynamic_cast<MemoryImage*>(mBackgroundImage);
    if (!image)
        return false;
    const int32_t imageWidth = image->mWidth;
    const int32_t imageHeight = image->mHeight;
    const int32_t w3 = imageWidth / 3;
    const int32_t h3 = imageHeight / 3;
    // The bubble's left third reads the image directly, its right third reads the image's right
    // third, and the middle reads the first middle column. Example: image 90 wide, bubble 300
    // wide, w3 = 30: x = 10 gives u = 10, x = 290 gives 290 + 90 - 300 = 80, and x = 150 gives 30.
    // v is mapped the same way.
    const int32_t u = x < w3 ? x : x > mWidth - w3 ? x + imageWidth - mWidth : w3;
    const int32_t v = y < h3 ? y : y > mHeight - h3 ? y + imageHeight - mHeight : h3;
    // The top byte of the pixel is its alpha.
    return (image->GetPixelAt(u, v) >> 24) > kHitAlpha;
}

} // namespace Pavo
