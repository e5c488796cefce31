// The framework's push button: a caption, up to four state images (or four cells of one sheet),
// an over image that fades in and out, and a plain bevelled look when it has no images. It reports
// to a ButtonListener by its id. Widget is a virtual base, so a class that is both a button and
// another widget kind holds one Widget.
#pragma once

#include "framework/graphics/Rect.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Pavo {

class Font;
class Graphics;
class Image;

// Colour-table indices of a button.
enum ButtonColor : int32_t
{
    BUTTON_COLOR_LABEL = 0,
    BUTTON_COLOR_LABEL_HILITE = 1,
    BUTTON_COLOR_DARK_BEVEL = 2,
    BUTTON_COLOR_LIGHT_BEVEL = 3,
    BUTTON_COLOR_INNER_SHADOW = 4,
    BUTTON_COLOR_FACE = 5,
};

class ButtonWidget : public virtual Widget
{
public:
    int32_t mId;
    std::wstring mLabel;
    // 0 centred, 1 right-aligned, any other value left-aligned.
    int32_t mLabelJustify = 0;
    // Not owned unless the button made it itself (see mOwnedFont).
    Font* mLabelFont = nullptr;
    // mNormalImage is also the sheet the cells cut from.
    Image* mNormalImage = nullptr;
    Image* mOverImage = nullptr;
    Image* mDownImage = nullptr;
    Image* mDisabledImage = nullptr;
    // A cell of mNormalImage per state; width 0 draws the state image whole.
    Rect mNormalRect{0, 0, 0, 0};
    Rect mOverRect{0, 0, 0, 0};
    Rect mDownRect{0, 0, 0, 0};
    Rect mDisabledRect{0, 0, 0, 0};
    Point mNormalOffset;
    Point mOverOffset;
    Point mDisabledOffset;
    Point mDownOffset;
    // Inverts the pressed look (a toggle shown pressed).
    bool mToggledLook = false;
    // Draws nothing but still works.
    bool mDrawsNothing = false;
    // Without images: no face and no bevel, only the caption.
    bool mFrameless = false;
    // May be null: the events then go nowhere.
    ButtonListener* mListener;
    // Blend of the over image, 0 to 1, and its change per update.
    double mOverAlpha = 0;
    double mOverFadeOutSpeed = 0;
    double mOverFadeInSpeed = 0;

    ButtonWidget(int32_t id, ButtonListener* listener);
    ~ButtonWidget() override;

    void Update() override;
    void Draw(Graphics& graphics) override;
    void SetDisabled(bool disabled) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(int32_t x, int32_t y) override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void OnMouseButtonUp(int32_t x, int32_t y, int32_t button, int32_t count) override;

    // A cell of mNormalImage when the cell has a width, else the image whole.
    virtual void DrawStateImage(Graphics& graphics, Image* image, const Rect& cell, int32_t x, int32_t y);
    // A font from outside: shared, never freed by the button.
    virtual void SetLabelFont(Font* font);
    // Held down under the mouse and enabled.
    virtual bool IsPressedLook() const;

    static bool HasStateImage(const Image* image, const Rect& cell) { return image || cell.mWidth != 0; }

protected:
    // The caption font the button makes itself when it has none: kept and freed with the button.
    Font* EnsureOwnedFont(int32_t pointSize, int32_t charSet);
    void DrawCaption(Graphics& graphics, int32_t x, int32_t y, int32_t colorIndex);

private:
    void DrawBevelled(Graphics& graphics, bool pressed, int32_t textX, int32_t textY);
    void DrawImages(Graphics& graphics, bool pressed, int32_t textX, int32_t textY);
    void FillIn(Graphics& graphics, int32_t colorIndex, const Rect& a, const Rect& b);

    std::unique_ptr<Font> mOwnedFont;
};

} // namespace Pavo
