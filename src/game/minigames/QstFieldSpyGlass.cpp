/*
 * Drives the spy-glass field. InitFromXML reads the time limit, the lens triangle count and the
 * radius, and requires four layers. Update counts the time down while the field is playable and
 * wins when it runs out. Draw paints the lens around the mouse as a fan of textured triangles,
 * then the ticks, the rotated glare and the frame centred on it. GetLensCentre and GlareAngle feed
 * Draw, and every lens picture goes through the zoom helpers, so the lens grows with the
 * close-up's open animation.
 */
#include "src/game/minigames/QstFieldSpyGlass.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"
#include "framework/log/ProcessLog.h"
#include "framework/widgets/StepTowards.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "src/game/minigames/ZoomedDraw.h"
#include "src/game/quest/QstXmlElement.h"

#include <cmath>

namespace Pavo {

QstFieldSpyGlass::QstFieldSpyGlass(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName)
    : QstFieldMinigame(scene, layerSet, typeName)
{
    mSkipShown = false;
    mHasTutorial = false;
}

bool QstFieldSpyGlass::InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet)
{
    // The base result is held rather than returned early, so the layer lookups below still run;
    // the final result is false whenever it was false.
    const bool ok = QstFieldMinigame::InitFromXML(element, layerSet);
    // A missing time_out fails the field at once, before any layer is looked up.
    if (!element->ReadFloat("time_out", mTimeLeft))
        return false;
    // The current value is passed as the fallback, so an absent attribute leaves 10.
    mSegments = element->GetInt("num_parts", mSegments);
    // Counts above the limit are logged and clamped; zero or negative counts are kept, and Draw
    // then paints no lens.
    if (mSegments > kMaxSegments) {
        PLOG_ERROR("Spy glass \"%s\": %d lens triangles; %d are drawn (%s)", mName.c_str(), mSegments,
                   kMaxSegments, element->Source().c_str());
        mSegments = kMaxSegments;
    }
    mRadius = element->GetInt("radius", mRadius);
    mBack = RequireLayer(element, layerSet, "_back_01");
    mFrame = RequireLayer(element, layerSet, "_ramka");
    mGlare = RequireLayer(element, layerSet, "_blik");
    mTicks = RequireLayer(element, layerSet, "_riski");
    // ANDing ok again keeps a base failure a failure, even if CompleteInit returns true.
    return CompleteInit(ok && mBack && mFrame && mGlare && mTicks, layerSet) && ok;
}

bool QstFieldSpyGlass::IsHintExcluded()
{
    return false;
}

void QstFieldSpyGlass::Update(float dt)
{
    // The field's own update first: without it the field never fades in (it would stay invisible)
    // and a close request never finishes.
    QstFieldMinigame::Update(dt);
    if (!mPlayable)
        return;
    // At zero the timer jumps to 1000, so the following updates stay clear of zero and Win is not
    // repeated.
    if (StepTowards(mTimeLeft, dt, 0.0f)) {
        mTimeLeft = 1000.0f;
        Win();
    }
}

void QstFieldSpyGlass::GetLensCentre(float& cx, float& cy) const
{
    // Without any manager the lens sits at the field's corner (0, 0).
    const WidgetManager* manager = mManager ? mManager : GetWidgetHost()->GetWidgetManager();
    // The mouse position is in screen coordinates. For example, the mouse at (500, 300) over a
    // field at (100, 50) gives the centre (400, 250).
    const Point screen = GetScreenPosition();
    cx = manager ? static_cast<float>(manager->mMouseX - screen.mX) : 0.0f;
    cy = manager ? static_cast<float>(manager->mMouseY - screen.mY) : 0.0f;
}

float QstFieldSpyGlass::GlareAngle(float cx, float cy) const
{
    const float width = mGlare && mGlare->mImage ? static_cast<float>(mGlare->mImage->mWidth) : 0.0f;
    // The doubled angle turns the glare twice as fast as the direction from (glare width, 0) to
    // the centre. For example, a centre of (0, 100) with a 100-wide glare gives atan2(100, -100) =
    // 3pi/4, doubled to 3pi/2.
    return 2.0f * std::atan2(cy, cx - width);
}

void QstFieldSpyGlass::Draw(Graphics& g)
{
    QstFieldMinigame::Draw(g);
    if (!mPlayable)
        return;
    float cx = 0;
    float cy = 0;
    GetLensCentre(cx, cy);
    // The lens is a look into the close-up's picture: it shows only inside it, wherever the pointer
    // is. While the close-up opens or closes, lens, ticks, glare and frame grow and shrink with it
    // about its centre, as its layers do: the pointer's place is taken in the close-up at rest.
    g.SaveState();
    // Intersecting rather than replacing keeps any narrower clip already set; RestoreState drops
    // this clip again.
    g.mClipRect = Rect::Intersect(g.mClipRect, ContentOnDevice(g));

    // The image size divides the texture coordinates, so an empty image is skipped.
    if (Image* back = mBack->mImage; back && back->mWidth > 0 && back->mHeight > 0 && mSegments > 0) {
        // With 10 segments each triangle spans 36 degrees. Angle 0 points down (+y), because sin
        // gives x and cos gives y.
        const double step = 2.0 * M_PI / mSegments;
        const double radius = mRadius;
        const float w = static_cast<float>(back->mWidth);
        const float h = static_cast<float>(back->mHeight);
        auto vertex = [&](float vx, float vy) {
            // The texture coordinates map each corner back onto the back layer's own place. For
            // example, (300, 200) with the layer at (100, 0) in a 400x400 image samples (0.5,
            // 0.5). They are taken before ZoomPoint, so the zoom moves the triangle but not what
            // it shows.
            TexturedVertex corner{vx, vy, (vx - mBack->mX) / w, (vy - mBack->mY) / h, 0};
            ZoomPoint(g, corner.x, corner.y);
            return corner;
        };
        double a = 0;
        float prevX = static_cast<float>(std::sin(a) * radius);
        float prevY = static_cast<float>(std::cos(a) * radius);
        // The loop is inclusive, so the last edge ends at 2pi and closes the circle.
        for (int32_t i = 1; i <= mSegments; ++i) {
            a += step;
            const float offX = static_cast<float>(std::sin(a) * radius);
            const float offY = static_cast<float>(std::cos(a) * radius);
            const TexturedVertex triangle[3] = {vertex(cx, cy), vertex(cx + prevX, cy + prevY),
                                                vertex(cx + offX, cy + offY)};
            g.DrawTexturedTriangle(back, triangle);
            prevX = offX;
            prevY = offY;
        }
    }
    // Ticks and frame are both centred by the frame's size; the ticks keep their layout offset
    // from the frame.
    Image* frame = mFrame->mImage;
    const float frameW = frame ? static_cast<float>(frame->mWidth) : 0.0f;
    const float frameH = frame ? static_cast<float>(frame->mHeight) : 0.0f;
    if (Image* ticks = mTicks->mImage)
        DrawImageSubpixelInZoom(g, ticks, cx - frameW * 0.5f + mTicks->mX - mFrame->mX,
                                cy - frameH * 0.5f + mTicks->mY - mFrame->mY);
    if (Image* glare = mGlare->mImage) {
        const float w = static_cast<float>(glare->mWidth);
        const float h = static_cast<float>(glare->mHeight);
        DrawImageRotatedInZoom(g, glare, cx - w * 0.5f, cy - h * 0.5f, w * 0.5f, h * 0.5f, nullptr,
                               GlareAngle(cx, cy));
    }
    // The frame goes last, over lens, ticks and glare.
    if (frame)
        DrawImageSubpixelInZoom(g, frame, cx - frameW * 0.5f, cy - frameH * 0.5f);
    g.RestoreState();
}

} // namespace Pavo
