/*
 * Shared helpers for closeup dialogs that use one layout. LayOut must run first: it sizes the
 * dialog and shifts the layout into dialog coordinates, which the close button and DrawBody then
 * rely on. ApplyAppear belongs in each update and DrawBody in each draw, both driven by the same
 * appear fraction.
 */
#include "src/game/quest/QstCloseupDialog.h"

#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/PopInAnimation.h"
#include "src/game/ground/ShellColors.h"

#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/ScaleButton.h"

namespace Pavo {

namespace QstCloseupDialog {

const char* const kLayoutFolder = "data/gui/closeup_trash/";

Rect LayOut(Widget& dialog, GuiLayout& layout, bool keepItemPlaceholder)
{
    layout.SetLayerVisible("dark", false);
    if (!keepItemPlaceholder)
        layout.SetLayerVisible("placeholders/item", false);
    const Rect bounds =
        Rect::UnionWith(layout.GetLayerRect("back", false), layout.GetLayerRect("bottom", false));
    dialog.SetBoundsRect(bounds);
    // After this the union of "back" and "bottom" starts at 0,0; a union at 300,120 moves every
    // layer by -300,-120. The text rectangle is read afterwards, so it is in dialog coordinates
    // too.
    layout.Offset(-bounds.mX, -bounds.mY);
    return layout.GetLayerRect("placeholders/text", true);
}

ScaleButton* MakeCloseButton(Widget& dialog, ButtonListener* listener, GuiLayout& layout)
{
    auto* button = new ScaleButton(0, listener);
    // A missing layer leaves the button without images (logged by GetLayerRect).
    layout.GetLayerRect("close/close_in", false);
    layout.GetLayerRect("close/close_ac", false);
    GuiLayer* normal = layout.FindLayer("close/close_in");
    GuiLayer* over = layout.FindLayer("close/close_ac");
    // The over image is taken only when a normal image exists.
    button->TakeLayerImages(normal, normal ? over : nullptr);
    button->mLabelFont = FONT_BUTTON;
    button->SetColorAt(0, ShellTextColor);
    button->SetColorAt(1, ShellTextColor);
    dialog.AddChild(button);
    return button;
}

void ApplyAppear(const Widget& dialog, ScaleButton* button, float appear)
{
    button->SetZoom(PopInScale(appear), true, dialog.mWidth / 2, dialog.mHeight / 2);
    button->mScaleColour = PopInColor(appear);
}

void DrawBody(Graphics& g, const Widget& dialog, const GuiLayout& layout, float appear, const Rect& textRect,
              const std::wstring& text)
{
    ApplyPopInTransform(g, appear, dialog.mWidth, dialog.mHeight);
    layout.Draw(g);
    if (!FONT_TEXT_BOLD)
        return;
    // The highlight tint is applied inside a saved state so it does not leak to the caller. The
    // appear transform was set before the save and so stays.
    g.SaveState();
    g.ModulateColor(ShellHighlightColor);
    g.mFont = FONT_TEXT_BOLD;
    g.WriteWrappedText(text, textRect, -1, 0, nullptr);
    g.RestoreState();
}

} // namespace QstCloseupDialog

} // namespace Pavo
