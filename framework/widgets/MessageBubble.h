// A speech bubble anchored at a fixed point (its left and bottom edges) showing a message for a
// time that grows with its length, over a nine-part background image. A click fades it out; it is
// hit only where it is visible and its image is not transparent. Its owner calls Update once per
// frame.
#pragma once

#include "framework/widgets/Widget.h"

#include <string>

namespace Pavo {

class MessageBubble : public Widget
{
public:
    // Set by the owner; not owned.
    Image* mBackgroundImage = nullptr;
    bool mEmpty = false;
    float mFade = 0.0f;
    std::wstring mShownText;
    std::wstring mPendingText;
    // Set by the owner: the bubble's left edge and its bottom edge.
    int32_t mAnchorX = 0;
    int32_t mAnchorY = 0;
    // Seconds left.
    float mDisplayTime = 0.0f;

    MessageBubble();
    ~MessageBubble() override;

    // displayTime -1 means GetDisplayTime(text).
    void SetText(const std::wstring& text, float displayTime);
    using Widget::Update;
    void Update(float frameTime);
    // [Game] "TimePerStringAdd" + "TimePerChar" x the number of characters; read once per run.
    static float GetDisplayTime(const std::wstring& text);
    // Lets a test read the game ini's values again.
    static void ForgetDisplayTimesForTest();

    void Draw(Graphics& graphics) override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count) override;
    bool HitTest(int32_t x, int32_t y) override;

    // The pending text becomes the shown one, fading in from 0, and the bubble is sized to it.
    void Layout();
};

} // namespace Pavo
