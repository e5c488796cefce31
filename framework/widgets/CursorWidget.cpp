#include "framework/widgets/CursorWidget.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"
#include "framework/widgets/StepTowards.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

#include <cmath>

namespace Pavo {

namespace {

// Beside the system arrow, so both stay readable when the drawn cursor is only an overlay.
constexpr float kSystemCursorOffset = 20.0f;

} // namespace

CursorWidget::CursorWidget()
{
    mWidth = 1;
    mHeight = 1;
}

void CursorWidget::Update()
{
    Widget::Update();
    if (mPulsing && mCursorImage && !mUseAltImage) {
        mPulsePhase += 0.02f;
        mCursorScale = (mMaxPulseScale - 1.0f) * (std::sin(mPulsePhase * PI_F) * 0.5f + 0.5f) + 1.0f;
    }
    // Drawn every frame: the mouse moves without telling the widget.
    Invalidate();
}

void CursorWidget::Draw(Graphics& graphics)
{
    Image* image = mUseAltImage ? mAltCursorImage : mCursorImage;
    if (!image)
        return;
    WidgetManager* manager = GetWalkManager();
    if (!manager)
        return;
    // The widget's own 1 x 1 bounds do not limit the picture.
    graphics.mClipRect = Rect(0, 0, graphics.mDestImage->mWidth, graphics.mDestImage->mHeight);
    DrawTransform transform;
    transform.Scale(mCursorScale, mCursorScale);
    if (!manager->GetHost()->GetCustomCursorsEnabled())
        transform.Translate(kSystemCursorOffset, 0);
    transform.Translate(static_cast<float>(manager->mMouseX), static_cast<float>(manager->mMouseY));
    graphics.DrawImagePartTransformed(image, transform, Rect(0, 0, image->mWidth, image->mHeight), 0, 0,
                                      true);
}

} // namespace Pavo
