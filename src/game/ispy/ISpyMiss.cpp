// The hidden-object board's answer to misses: a red cursor for a second after each, and for a miss
// penalty a three-second drag of the system cursor 300 pixels away along a rolling circle, added
// to whatever the player does with the mouse meanwhile.
#include "src/game/ispy/ISpy.h"

#include "framework/app/PavoAppBase.h"
#include "framework/base/Random.h"
#include "framework/widgets/FloatTrLine.h"
#include "framework/widgets/Process.h"
#include "framework/widgets/StepTowards.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/WinCursor.h"
#include "src/GameApp.h"

#include <algorithm>
#include <cmath>

namespace Pavo {

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kShakePi = 3.1415927f;
constexpr float kShakeSeconds = 3.0f;
constexpr double kShakeDistance = 300.0;
constexpr float kMargin = 350.0f;
// Radius of the circle the cursor loops along.
constexpr float kShakeRadius = 50.0f;

int TruncShake(double value)
{
    return static_cast<int>(std::trunc(value));
}

} // namespace

void ISpy::DropMissTween()
{
    if (!mMissTween)
        return;
    FloatTransformerListener::DetachSenders(1, mMissTween);
    delete mMissTween;
    mMissTween = nullptr;
}

void ISpy::StartMissCursor()
{
    DropMissTween();
    if (gGameApp)
        gGameApp->SetCursorType(kCursorRedArrow);
    mMissCursorShown = true;
    mMissTween = new FloatTrLine(0.0f, 1.0f, 1.0f, 0);
    mMissTween->AddListener(this);
    RegisterProcess(mMissTween);
}

void ISpy::OnTransformFinished(FloatTransformer*, int id)
{
    if (id != 0)
        return;
    // The process list disposes of the tween.
    mMissTween = nullptr;
    if (gGameApp)
        gGameApp->SetCursorType(kCursorArrow);
    mMissCursorShown = false;
}

void ISpy::StartShake()
{
    if (mShakeActive)
        return;
    const float width = gAppBase ? static_cast<float>(gAppBase->mWidth) : 0.0f;
    const float height = gAppBase ? static_cast<float>(gAppBase->mHeight) : 0.0f;
    const WidgetManager* manager = gAppBase ? gAppBase->mWidgetManager : nullptr;
    const int mx = manager ? manager->mMouseX : 0;
    const int my = manager ? manager->mMouseY : 0;
    const float fx = static_cast<float>(mx);
    const float fy = static_cast<float>(my);

    int quadrants[4];
    int count = 0;
    if (fx < width - 300.0f - 50.0f && fy < height - 300.0f - 50.0f)
        quadrants[count++] = 0;
    if (fx > kMargin && fy < height - kMargin)
        quadrants[count++] = 1;
    if (fx > kMargin && fy > kMargin)
        quadrants[count++] = 2;
    if (fx < width - kMargin && fy > kMargin)
        quadrants[count++] = 3;
    // A screen too small for a 300-pixel move in any direction: no shake.
    if (count == 0)
        return;

    mShakeActive = true;
    mShakeProgress = 0.0f;
    mShakeStart = Point(mx, my);
    mShakeLast = mShakeStart;
    const int q = quadrants[gMersenneRandom.Next() % static_cast<uint32_t>(count)];
    const float r = static_cast<float>(gMersenneRandom.Next() / 2147483647.0);
    const float angle = r * kHalfPi + static_cast<float>(q) * kHalfPi;
    mShakeEnd = Point(mx - TruncShake(std::cos(angle) * -kShakeDistance), my - TruncShake(std::sin(angle) * -kShakeDistance));
}

void ISpy::ShakeStep(float dt)
{
    if (StepTowards(mShakeProgress, dt / kShakeSeconds, 1.0f) || mShakeProgress >= 1.0f)
        mShakeActive = false;

    const float dx = static_cast<float>(mShakeEnd.mX - mShakeStart.mX);
    const float dy = static_cast<float>(mShakeEnd.mY - mShakeStart.mY);
    const float length = std::sqrt(dx * dx + dy * dy);
    const float ux = length > 0.0f ? dx / length : 0.0f;
    const float uy = length > 0.0f ? dy / length : 0.0f;
    const float theta = 2.0f * mShakeProgress * kShakePi * 2.5f;
    // The circle's centre rolls from one radius past the start to one radius short of the end, so
    // the two and a half loops begin at the start and finish on the end point (a centre rolling
    // from start to end finishes a diameter past it).
    const float a = kShakeRadius + (length - 2.0f * kShakeRadius) * mShakeProgress +
                    kShakeRadius * std::cos(kShakePi + theta);
    const float b = kShakeRadius * std::sin(theta);
    Point target(TruncShake(mShakeStart.mX + a * ux - b * uy), TruncShake(mShakeStart.mY + a * uy + b * ux));
    if (!mShakeActive)
        target = mShakeEnd;
    // The loops reach a radius to either side of the line: near an edge they would leave the screen.
    const int width = gAppBase ? gAppBase->mWidth : 0;
    const int height = gAppBase ? gAppBase->mHeight : 0;
    target.mX = std::clamp(target.mX, 0, std::max(width - 1, 0));
    target.mY = std::clamp(target.mY, 0, std::max(height - 1, 0));
    if (target.mX == mShakeLast.mX && target.mY == mShakeLast.mY)
        return;
    // Relative: what the player does with the mouse meanwhile still counts.
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    SetCursorPos(cursor.x + target.mX - mShakeLast.mX, cursor.y + target.mY - mShakeLast.mY);
    mShakeLast = target;
}

} // namespace Pavo
