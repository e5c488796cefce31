/*
 * Shared machinery for the shell's popups: appear and disappear progress, scaling children about a
 * centre as they animate, adding a popup over its backdrop, building buttons from layout layers
 * and drawing a line of text in a rectangle. On each update, ShellPopup::Update steps the progress
 * and passes the appearance to AnimateChildren. After Close, once the appearance reaches zero, the
 * popup removes itself and calls OnRemoved once.
 */
#include "src/game/shell/ShellPopup.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/DarkBack.h"
#include "framework/widgets/ScaleButton.h"
#include "framework/widgets/ScaleSlider.h"
#include "framework/widgets/StepTowards.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "src/Lang.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/shell/ProfileScreen.h"

#include <cmath>

namespace Pavo {

namespace {

// The floor of a position and its part below one pixel, in [0, 1).
void SplitFloor(float position, int32_t& whole, float& fraction)
{
    // std::floor, not truncation: -2.3 gives whole -3 and fraction 0.7.
    const float down = std::floor(position);
    whole = static_cast<int32_t>(down);
    fraction = position - down;
    // A float just below an integer can round its fraction up to 1.
    if (fraction >= 1.0f) {
        whole += 1;
        fraction = 0.0f;
    }
}

// Places a child of the given size so that its home centre is scaled about (cx, cy).
void PlaceScaled(Widget* child, int32_t homeX, int32_t homeY, float scale, int32_t cx, int32_t cy, float& fx,
                 float& fy)
{
    // Home 300, centre 400, scale 0.5, width 100: 0.5 * -100 + 400 - 50 = 300, so the child's
    // centre lands at 350, halfway to the centre.
    const float x = scale * static_cast<float>(homeX - cx) + static_cast<float>(cx) -
                    static_cast<float>(child->mWidth / 2);
    const float y = scale * static_cast<float>(homeY - cy) + static_cast<float>(cy) -
                    static_cast<float>(child->mHeight / 2);
    // Written directly: the animation must not mark the child dirty at every step.
    SplitFloor(x, child->mX, fx);
    SplitFloor(y, child->mY, fy);
}

} // namespace

void PlaceScaledSlider(ScaleSlider* slider, float scale, int32_t cx, int32_t cy)
{
    if (!slider)
        return;
    slider->mScale = scale;
    // A slider's own centre is its home position.
    PlaceScaled(slider, slider->mCentreX, slider->mCentreY, scale, cx, cy, slider->mFractionX, slider->mFractionY);
}

void PlaceScaledProfileItem(TProfileItem* item, float scale, int32_t cx, int32_t cy)
{
    if (!item)
        return;
    item->mScale = scale;
    PlaceScaled(item, item->mHomeCentreX, item->mHomeCentreY, scale, cx, cy, item->mFractionX, item->mFractionY);
}

void AnimateScaleButton(ScaleButton* button, float scale, const Color& color, int32_t cx, int32_t cy)
{
    if (!button)
        return;
    button->SetZoom(scale, true, cx, cy);
    button->mScaleColour = color;
}

bool PopupProgress::Step()
{
    // The appearance moves by 0.03 per update, so going from 1 to 0 takes 34 updates.
    const bool arrived = StepTowards(mAppear, 0.03f, mAppearTarget);
    // True only on the update where the appearance reaches a target of zero, and mRemoved keeps it
    // from being true twice.
    if (!arrived || mAppearTarget != 0.0f || mRemoved)
        return false;
    mRemoved = true;
    return true;
}

void PopupProgress::Close(DarkBack* backdrop)
{
    // Only starts the fade; Update removes the popup once the appearance reaches zero.
    mAppearTarget = 0.0f;
    if (backdrop) {
        backdrop->mTargetFraction = 0.0f;
        backdrop->mRemoveWhenHidden = true;
        // A popup closed by its own button leaves nothing on the fading backdrop to call.
        backdrop->mCloseCallback.Clear();
    }
}

void RemovePopupLater(Widget* popup)
{
    RemoveFromParentAndDelete(popup);
}

void AddPopupToBoard(Widget* board, DarkBack* backdrop, Widget* popup, int32_t priority)
{
    // The backdrop and the popup share one priority, and the backdrop is added first, so both sit
    // at the same level with the popup after it.
    backdrop->mPriority = priority;
    popup->mPriority = priority;
    board->AddChild(backdrop);
    board->AddChild(popup);
    // Focus lets keys reach the popup; a popup without a manager gets no focus.
    if (popup->mManager)
        popup->mManager->FocusWidget(popup);
}

ShellPopup::ShellPopup(GuiLayout* layout, DarkBack* backdrop) : mLayout(layout), mBackdrop(backdrop) {}

ShellPopup::~ShellPopup()
{
    RemoveAllChildren(true, false);
}

void ShellPopup::Close()
{
    mProgress.Close(mBackdrop);
}

void ShellPopup::Update()
{
    Widget::Update();
    // Once removal starts, the update returns without animating or invalidating.
    if (mProgress.Step()) {
        RemovePopupLater(this);
        OnRemoved();
        return;
    }
    AnimateChildren(mProgress.mAppear);
    Invalidate();
}

void ShellPopup::PlaceOnLayer(const std::string& background)
{
    // The background layer's rectangle becomes the popup's bounds, and the layout is shifted by
    // its corner, e.g. a background at (200, 100) moves a layer at (260, 400) to (60, 300).
    const Rect bounds = mLayout->GetLayerRect(background, false);
    SetBoundsRect(bounds);
    mLayout->Offset(-bounds.mX, -bounds.mY);
}

ScaleButton* MakePopupButton(GuiLayout& layout, int32_t id, const std::string& normal, const std::string& hover,
                             ButtonListener* listener, const char* labelKey, const Color& labelColor)
{
    auto* button = new ScaleButton(id, listener);
    GuiLayer* normalLayer = layout.FindLayer(normal);
    GuiLayer* hoverLayer = layout.FindLayer(hover);
    // A missing normal layer still yields a button, with no images and empty bounds, so the popup
    // can still be built.
    if (!normalLayer || !normalLayer->mImage) {
        PLOG_ERROR("Layout \"%s\": button layer \"%s\" missing or without image", layout.mFolder.c_str(),
                   normal.c_str());
        button->TakeLayerImages(nullptr, nullptr);
        button->SetBoundsRect(Rect());
    } else {
        // A hover layer without an image is treated as no hover layer.
        if (hoverLayer && !hoverLayer->mImage)
            hoverLayer = nullptr;
        button->TakeLayerImages(normalLayer, hoverLayer);
    }
    // A null or empty key leaves the label unset.
    if (labelKey && *labelKey)
        button->mLabel = (*Lang::Instance())("Interface", labelKey);
    button->SetLabelFont(FONT_BUTTON);
    // The same colour for both states keeps the label's colour unchanged on hover.
    button->SetColorAt(BUTTON_COLOR_LABEL, labelColor);
    button->SetColorAt(BUTTON_COLOR_LABEL_HILITE, labelColor);
    return button;
}

void DrawLineInRect(Graphics& g, Font* font, const std::wstring& text, const Rect& rect, int32_t justification)
{
    if (!font)
        return;
    g.mFont = font;
    // Centres the ascent-and-descent box vertically, e.g. y 100, height 40, ascent 20, descent 6
    // gives baseline 100 + 54 / 2 = 127.
    const int32_t baseline = rect.mY + (rect.mHeight + font->Ascent() - font->Descent()) / 2;
    int32_t x = rect.mX;
    // A negative justification draws from the left edge, zero centres the text and a positive
    // value aligns it right.
    if (justification >= 0) {
        const int32_t width = g.MeasureTextWidth(text);
        x = justification == 0 ? rect.mX + (rect.mWidth - width) / 2 : rect.mX + rect.mWidth - width;
    }
    g.DrawText(text, x, baseline);
}

} // namespace Pavo
