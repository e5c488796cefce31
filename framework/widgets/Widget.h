// An on-screen element: visibility, disabled state, keyboard focus, mouse state, a colour table,
// hit-test insets, tab neighbours and the default (empty) event handlers that concrete widgets
// override. Boards, scenes, popups, buttons and dialogs all derive from it.
#pragma once

#include "framework/graphics/Color.h"
#include "framework/widgets/WidgetContainer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Pavo {

class Image;

// Click codes of presses and releases.
enum ClickCode : int32_t
{
    CLICK_LEFT = 1,
    CLICK_LEFT_DOUBLE = 2,
    CLICK_RIGHT = -1,
    CLICK_RIGHT_DOUBLE = -2,
    CLICK_MIDDLE = 3,
};

// Virtual keys the tree itself reacts to.
constexpr int32_t KEY_TAB = 9;
constexpr int32_t KEY_SHIFT = 16;
constexpr int32_t KEY_CONTROL = 17;

class Widget : public WidgetContainer
{
public:
    bool mVisible = true;
    // The widget itself can be found under the mouse; its children are searched either way.
    bool mMouseVisible = true;
    bool mDisabled = false;
    bool mHasFocus = false;
    // A button went down on the widget and is still held (kept by the manager).
    bool mIsDown = false;
    // The mouse is over the widget (kept by the manager).
    bool mIsOver = false;
    // Never counts as covering what lies beneath it.
    bool mShowsThrough = false;
    // Meaning of each index belongs to the concrete widget.
    std::vector<Color> mColorTable;
    // Margins shrinking the rectangle that accepts the mouse.
    int32_t mInsetLeft = 0;
    int32_t mInsetTop = 0;
    int32_t mInsetRight = 0;
    int32_t mInsetBottom = 0;
    bool mLinkCursorOnHover = false;
    bool mTakesFocusOnClick = false;
    Widget* mTabPrevious = nullptr;
    Widget* mTabNext = nullptr;

    Widget() = default;
    ~Widget() override;

    virtual void OnOrderChanged();
    virtual void SetVisible(bool visible);
    // rows: count rows of red, green, blue, alpha.
    virtual void SetColorTableRGBA(const int32_t (*rows)[4], int32_t count);
    // rows: count rows of red, green, blue; alpha 255.
    virtual void SetColorTableRGB(const int32_t (*rows)[3], int32_t count);
    // Grows the table with opaque black up to the index.
    virtual void SetColorAt(int32_t index, const Color& color);
    virtual Color GetColorOr(int32_t index, const Color& fallback) const;
    // Opaque black beyond the table.
    virtual Color GetColorAt(int32_t index) const;
    virtual void SetDisabled(bool disabled);
    virtual void SetLinkCursor(bool link);
    virtual void SetBoundsRect(const Rect& rect);
    virtual void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height);
    virtual void MoveTo(int32_t x, int32_t y);
    virtual bool TakesFocusOnClick() const;
    virtual void DrawDeferred(Graphics& graphics, int32_t priority);
    virtual void DrawOverlay(Graphics& graphics);
    virtual void OnFocusGained();
    virtual void OnFocusLost();
    virtual void OnChar(char16_t character);
    // Tab moves the focus to tabNext, Shift+Tab to tabPrevious.
    virtual void OnKeyDown(int32_t key);
    virtual void OnKeyUp(int32_t key);
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void OnMouseMove(int32_t x, int32_t y);
    // button 0 left, 1 right, 2 middle; count 1 or 2 for the left, -1 or -2 for the right button.
    virtual void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count);
    virtual void OnMouseDown(int32_t x, int32_t y, int32_t clickCode);
    virtual void OnMouseButtonUp(int32_t x, int32_t y, int32_t button, int32_t count);
    virtual void OnMouseUp(int32_t x, int32_t y, int32_t clickCode);
    virtual void OnMouseRelease(int32_t x, int32_t y);
    virtual void OnMouseDrag(int32_t x, int32_t y);
    virtual void OnMouseWheel(int32_t delta);
    // x and y in the widget's own coordinates.
    virtual bool HitTest(int32_t x, int32_t y);
    // Text through the graphics' current font; y is the baseline. Centred in the widget's width;
    // returns the rectangle the text covers.
    virtual Rect DrawCenteredTextWithShadow(Graphics& graphics, int32_t y, const std::wstring& text,
                                            const Color& textColor, const Color& shadowColor,
                                            const Point& shadowOffset);
    virtual Rect DrawCenteredText(Graphics& graphics, int32_t y, const std::wstring& text);
    // The graphics' coloured-text writer with colour escapes on for the call; justification 0
    // centres and 1 right-aligns within width when justify is set. Returns the width written.
    virtual int32_t WriteColoredLine(Graphics& graphics, const std::wstring& text, int32_t x, int32_t y,
                                     int32_t width, int32_t justification, bool justify, int32_t start,
                                     int32_t length);
    virtual void WriteColoredWrappedText(Graphics& graphics, const Rect& rect, const std::wstring& text,
                                         int32_t lineSpacing, int32_t justification);
    virtual int32_t MeasureWrappedText(Graphics& graphics, int32_t width, const std::wstring& text,
                                       int32_t lineSpacing);
    // 1 plus one for every power of ten not above the value; 1 for any value below 10.
    virtual int32_t CountDigits(int32_t value);
    // The value in digits cut from a strip of ten equal cells (0 to 9, left to right), the first
    // digit at (x, y) and each next one a cell width plus spacing further right.
    virtual void DrawDigitNumber(Graphics& graphics, int32_t value, int32_t x, int32_t y, Image* digitStrip,
                                 int32_t spacing);
    // In parent coordinates: [x, x + width) by [y, y + height).
    virtual bool ContainsPoint(int32_t x, int32_t y) const;
    // The bounds shrunk by the insets, in parent coordinates.
    virtual Rect GetInnerRect() const;

    // Button and count for a click code.
    static void MapClickCode(int32_t clickCode, int32_t& button, int32_t& count);
};

} // namespace Pavo
