// What the trash and the tutorial dialog share: their layout "data/gui/closeup_trash/" laid out in
// dialog coordinates, the close button zooming with the dialog, the appear step and the drawing of
// the dialog's body and text.
#pragma once

#include "framework/graphics/Rect.h"

#include <string>

namespace Pavo {

class ButtonListener;
class Graphics;
class GuiLayout;
class ScaleButton;
class Widget;

namespace QstCloseupDialog {

extern const char* const kLayoutFolder;

// Hides "dark" (and "placeholders/item" unless kept), sets the dialog's bounds to "back" and
// "bottom", moves the layout into dialog coordinates and gives the text rectangle.
Rect LayOut(Widget& dialog, GuiLayout& layout, bool keepItemPlaceholder);
// The close button (id 0) from "close/close_in" and "close/close_ac", added to the dialog.
ScaleButton* MakeCloseButton(Widget& dialog, ButtonListener* listener, GuiLayout& layout);
// The button zooms and fades with the dialog about the dialog's centre.
void ApplyAppear(const Widget& dialog, ScaleButton* button, float appear);
// The appear transform, the layout and the text; g is left transformed for the caller.
void DrawBody(Graphics& g, const Widget& dialog, const GuiLayout& layout, float appear, const Rect& textRect,
              const std::wstring& text);

} // namespace QstCloseupDialog

} // namespace Pavo
