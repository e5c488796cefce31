/*
 * Init collects one cluster's face, back and glass images from the HUD layout and gives the widget
 * the box around all of them, with each part's position made relative to that box. RequestFace
 * records a wanted face. Tick adopts it as the target only while no fade is running, raises mFade
 * toward 1 until the target becomes the current face, then counts down a 3-second hold and
 * requests neutral again. Draw layers the backs, the current face, the target face blended in by
 * mFade, and the glass on top.
 */
#include "src/game/shell/Avatar.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"
#include "framework/widgets/StepTowards.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/HudLayers.h"

#include <algorithm>
#include <climits>

namespace Pavo {

namespace {

// mFade rises by 3 * dt per tick, so one fade takes a third of a second.
constexpr float kFadeSpeed = 3.0f;
constexpr float kHoldSeconds = 3.0f;
// Indexed by Face, so the names follow the enum order.
const char* const kFaceNames[Avatar::kFaceCount] = {"neutral", "happy", "mad", "surprise"};

// The layer's image and absolute position; grows `bounds` (left, top, right, bottom) around it.
Image* TakePart(GuiLayout* layout, const std::string& name, Point& pos, int32_t* bounds)
{
    // A missing layer or image leaves pos and bounds untouched and returns null; the part then
    // adds nothing to the box and is skipped by DrawPart.
    const GuiLayer* layer = layout ? layout->FindLayer(name) : nullptr;
    Image* image = TakeLayerImage(layout, name);
    if (!layer || !image)
        return nullptr;
    pos = Point(layer->mX, layer->mY);
    bounds[0] = std::min(bounds[0], layer->mX);
    bounds[1] = std::min(bounds[1], layer->mY);
    bounds[2] = std::max(bounds[2], layer->mX + image->GetWidth());
    bounds[3] = std::max(bounds[3], layer->mY + image->GetHeight());
    return image;
}

void DrawPart(Graphics& graphics, Image* image, const Point& pos)
{
    if (image)
        graphics.DrawImageAt(image, pos.mX, pos.mY);
}

} // namespace

void Avatar::Init(GuiLayout* layout, const std::string& cluster)
{
    // The movie clusters share the boat's faces.
    const std::string folder = "animated_faces/" + (cluster == "movie" ? std::string("boat") : cluster) + "/";
    // Starts inverted, so the first part found sets all four edges; if none is found the left edge
    // stays above the right.
    int32_t bounds[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t i = 0; i < kFaceCount; ++i)
        mFaces[i] = TakePart(layout, folder + "face_" + kFaceNames[i], mFacePos[i], bounds);
    mBacks[0] = TakePart(layout, folder + "_back_01", mBackPos[0], bounds);
    mBacks[1] = TakePart(layout, folder + "ab", mBackPos[1], bounds);
    mGlass = TakePart(layout, "animated_faces/_glass_02", mGlassPos, bounds);
    // No part found: the widget gets an empty box at the origin and no positions are adjusted.
    if (bounds[0] > bounds[2]) {
        SetBounds(0, 0, 0, 0);
        return;
    }
    SetBounds(bounds[0], bounds[1], bounds[2] - bounds[0], bounds[3] - bounds[1]);
    const Point origin(bounds[0], bounds[1]);
    // Example: a face layer at (120, 40) in a box whose top-left is (100, 30) is drawn at (20, 10)
    // within the widget.
    auto relative = [&origin](Point& p) { p = Point(p.mX - origin.mX, p.mY - origin.mY); };
    for (Point& p : mFacePos)
        relative(p);
    for (Point& p : mBackPos)
        relative(p);
    relative(mGlassPos);
}

void Avatar::RequestFace(int32_t outcome)
{
    // Out-of-range outcomes are ignored; 0 is accepted and asks for neutral.
    if (outcome >= kNeutral && outcome < kFaceCount)
        mRequestedFace = outcome;
}

void Avatar::Tick(float dt)
{
    // A pending request zeroes the hold; if a fade is still running, the request waits and is
    // retried on each later tick.
    if (mRequestedFace != mTargetFace) {
        mHoldTime = 0.0f;
        // A face change waits for a running fade to end.
        if (mFade == 0.0f) {
            mTargetFace = mRequestedFace;
            mHoldTime = kHoldSeconds;
        }
    }
    if (mTargetFace != mCurrentFace) {
        // When the fade ends, mFade returns to 0 and the target becomes the face drawn plainly.
        if (StepTowards(mFade, kFadeSpeed * dt, 1.0f)) {
            mFade = 0.0f;
            mCurrentFace = mTargetFace;
        }
    } else if (mCurrentFace != kNeutral) {
        // The hold runs down only while a non-neutral face is fully shown; when it ends, the
        // neutral request is adopted by the first block on the next tick.
        if (StepTowards(mHoldTime, dt, 0.0f))
            mRequestedFace = kNeutral;
    }
}

void Avatar::Draw(Graphics& graphics)
{
    DrawPart(graphics, mBacks[0], mBackPos[0]);
    DrawPart(graphics, mBacks[1], mBackPos[1]);
    // The current face is drawn plainly and the target face over it at alpha mFade, so the new
    // face fades in over the old one.
    DrawPart(graphics, mFaces[mCurrentFace], mFacePos[mCurrentFace]);
    if (mFade != 0.0f && mFaces[mTargetFace]) {
        // SaveState and RestoreState keep the draw mode, colourising and colour set here from
        // reaching the glass and later drawing.
        graphics.SaveState();
        graphics.mDrawMode = 1;
        graphics.mColorizeImages = true;
        graphics.mColor = Color::WithAlpha(Color::White, mFade);
        DrawPart(graphics, mFaces[mTargetFace], mFacePos[mTargetFace]);
        graphics.RestoreState();
    }
    // The glass is drawn last, over the face.
    DrawPart(graphics, mGlass, mGlassPos);
}

} // namespace Pavo
