// What the shell's popups (exit, in-game menu, options, profile screen) share: the child
// animation that places sliders and profile entries about the popup's centre, and the
// open/close progress every popup keeps.
#pragma once

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Pavo {

class ButtonListener;
class DarkBack;
class Font;
class Graphics;
class GuiLayout;
class ScaleButton;
class ScaleSlider;
class TProfileItem;
class Widget;

// The centre of a child placed by the child animation: where it stood when the popup was built.
// Stores the scale, puts the child at the floor of s * (home - c) + c - size / 2 and keeps the
// part below one pixel (0 <= f < 1) in the child's fraction fields.
void PlaceScaledSlider(ScaleSlider* slider, float scale, int32_t cx, int32_t cy);
void PlaceScaledProfileItem(TProfileItem* item, float scale, int32_t cx, int32_t cy);

// The zoom s about (cx, cy) and the colour of a popup's button at progress t.
void AnimateScaleButton(ScaleButton* button, float scale, const Color& color, int32_t cx, int32_t cy);

// Open/close progress of a popup: appear moves towards its target by 0.03 per update step.
struct PopupProgress
{
    float mAppear = 0.0f;
    float mAppearTarget = 1.0f;
    // Set once the popup has handed itself to the deferred delete.
    bool mRemoved = false;

    // Moves appear one step. True exactly once: the update at which a closing popup has arrived at
    // 0 and must leave its parent (it is then marked removed, so a second close changes nothing).
    bool Step();
    // Starts closing; the backdrop fades out and deletes itself once faded.
    void Close(DarkBack* backdrop);
};

// Takes the popup out of its parent and hands it to the application's deferred delete.
void RemovePopupLater(Widget* popup);

// A shell popup: its own layout, drawn in its own coordinates, its open/close progress and the
// backdrop behind it. Each update moves the progress, removes the popup once it has closed and
// otherwise animates its children.
class ShellPopup : public Widget, public ButtonListener
{
public:
    std::unique_ptr<GuiLayout> mLayout;
    PopupProgress mProgress;
    // Not owned; may be null.
    DarkBack* mBackdrop = nullptr;

    // Takes the layout.
    ShellPopup(GuiLayout* layout, DarkBack* backdrop);
    // Its buttons and other children go with it.
    ~ShellPopup() override;

    // Starts closing; the backdrop fades out with it.
    virtual void Close();
    virtual void AnimateChildren(float t) = 0;
    void Update() override;

protected:
    // Bounds from the background layer's position and image size; the layout moved into the
    // popup's coordinates.
    void PlaceOnLayer(const std::string& background);
    // Called once, right after the closed popup has left its parent.
    virtual void OnRemoved() {}
};

// Adds the backdrop and then the popup to the board, both at the priority, and gives the popup
// the keyboard focus.
void AddPopupToBoard(Widget* board, DarkBack* backdrop, Widget* popup, int32_t priority);

// A popup's button from a normal and a hover layer of its layout (which it hides): label from the
// language section "Interface" (none for an empty key), font "FONT_BUTTON", both label colours
// the given one. A missing normal layer is reported by name and gives a button with no area.
ScaleButton* MakePopupButton(GuiLayout& layout, int32_t id, const std::string& normal, const std::string& hover,
                             ButtonListener* listener, const char* labelKey, const Color& labelColor);

// One line with its baseline at rect y + (height + ascent - descent) / 2; justification -1 left,
// 0 centred, 1 right-aligned. Nothing without a font.
void DrawLineInRect(Graphics& g, Font* font, const std::wstring& text, const Rect& rect, int32_t justification);

} // namespace Pavo
