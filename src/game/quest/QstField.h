// A popup field of a quest scene: the base view ("main") or a close-up opened over it. It owns the
// field layers of the painted layers its mask covers and of the item states that took them, an
// optional frame with a close and a skip button (from the shared frame layout), and its visible
// groups. This is the reading side: construction, the Field element and the building of layers.
#pragma once

#include "framework/graphics/Color.h"
#include "framework/particles/ParticlesWidget.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"
#include "src/game/quest/EQstCursorType.h"

#include <map>
#include <string>
#include <vector>

namespace Pavo {

class DarkBack;
class Font;
class Graphics;
class GuiLayer;
class GuiLayout;
class Image;
class QstFieldLayer;
class QstItem;
class QstItemState;
class QstLayer;
class QstScene;
class QstXmlElement;
class SLoadLayerDataCont;

// One of the field's two buttons, drawn from four layout layers.
class FieldButton
{
public:
    struct Face
    {
        // Not owned (the frame layout's); null when the layout lacks the layer or its image.
        Image* mImage = nullptr;
        // From the button's corner.
        int32_t mOffsetX = 0;
        int32_t mOffsetY = 0;
    };

    ButtonListener* mListener = nullptr;
    int32_t mId = 0;
    // The union of the faces' rectangles, in field coordinates once placed.
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    Face mNormal;
    Face mIn;
    Face mAc;
    Face mDn;
    std::wstring mTooltip;
    float mReadyFraction = 1.0f;
    float mShowFraction = 1.0f;
    float mHoverFraction = 0;
    float mPressFraction = 0;
    bool mVisible = true;
    bool mHovered = false;
    bool mPressed = false;
    float mReady = 1.0f;
    float mLockDuration = 0;
    float mLockElapsed = 0;

    // The faces from the layout's layers; the normal one must have an image.
    FieldButton(ButtonListener* listener, int32_t id, const GuiLayer* normal, const GuiLayer* in,
                const GuiLayer* ac, const GuiLayer* dn, const std::wstring& tooltip);

    // Fractions move toward their targets by the step (snapping within it); the lock runs.
    void Update(float dt);
    // Only when visible and ready.
    void Press(int32_t clicks);
    // The listener hears of a release only while the mouse is still on the button.
    void Release(int32_t clicks);
    void SetVisible(bool visible, bool immediately);
    // A saved lock time (the minigames' skip timer).
    void SetElapsed(float value);
    // Field coordinates.
    void Draw(Graphics& g);
    // The face's pixel under the field point counts (alpha above 10).
    bool FaceHit(const Face& face, int32_t x, int32_t y) const;
};

// The label of a scene exit under a field: the target's name, shown while the mouse is on an exit.
struct ExitLabel
{
    QstItemState* mState = nullptr;
    bool mPresent = false;
    bool mHovered = false;
    float mVisibility = 0;
    float mPulse = 0;
    std::wstring mText;
};

// Where a label is drawn, in field coordinates: the exit's picture (the exit layer's, scaled about
// its centre by the pulse, or the door image's) and the text, by its baseline and its box.
struct ExitLabelPlace
{
    float mCentreX = 0;
    float mCentreY = 0;
    float mPictureScale = 1;
    // The picture's box at the scale; empty without an exit layer or door image.
    RectF mPicture;
    int32_t mTextX = 0;
    int32_t mBaseline = 0;
    // From the font's ascent above the baseline to its descent below, the text's width.
    Rect mText;
};



class QstField : public Widget, public ButtonListener, public ParticlesWidgetOwner
{
public:
    static constexpr int32_t kCloseButtonId = 325;
    static constexpr int32_t kSkipButtonId = 326;
    // Per update, whatever the frame time.
    static constexpr float kOpenStep = 0.03f;

    struct VisibleGroup
    {
        bool mVisible = true;
        std::string mName;
        std::string mMask;
        // Not owned: the field's layers in the group.
        std::vector<QstFieldLayer*> mLayers;
    };

    // Owned; by depth once built.
    std::vector<QstFieldLayer*> mLayers;
    QstFieldLayer* mHoveredLayer = nullptr;
    int32_t mCursorType = CursorNone;
    std::string mName;
    std::string mMask;
    SLoadLayerDataCont* mLayerSet = nullptr;
    std::map<std::string, VisibleGroup> mVisibleGroups;
    // Saved "VisibleGroup" entries naming a group the field does not have (a content update
    // removed it), printed, by name: every save writes them back as they were, in their places
    // among the field's own.
    std::multimap<std::string, std::string> mCarriedGroups;
    bool mBoundsComputed = false;
    float mOpenProgress = 0;
    float mOpenTarget = 1.0f;
    // The frame layout's; null without one.
    Image* mFrameImage = nullptr;
    int32_t mHoveredButton = -1;
    int32_t mPressedButton = -1;
    int32_t mTopMargin = 0;
    int32_t mBottomMargin = 0;
    // The attached widgets are the particle widgets of the ParticlesWidgetOwner set.
    QstScene* mScene = nullptr;
    // Owned; [0] close, [1] skip; null when the frame layout lacks the button's layer.
    FieldButton* mButtons[2] = {nullptr, nullptr};
    bool mClosable = true;
    bool mSkipShown = false;
    bool mFrameDrawn = true;
    // Not owned; the scene puts it behind the field while open.
    DarkBack* mBackdrop = nullptr;
    bool mExitLabelsEnabled = false;
    std::map<QstItemState*, ExitLabel> mExitLabels;
    bool mCloseDisabled = false;
    // Set when the close fade has ended; the scene drops the field from its stack then.
    bool mClosed = false;

    // Reads the shared frame layout for the frame, the margins and the buttons.
    QstField(QstScene* scene, SLoadLayerDataCont* layerSet);
    ~QstField() override;

    // ---- Operations the minigames override ----
    // Name, mask, the field's items and its visible groups; false at the first error (reported).
    virtual bool InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet);
    // Static layers for the unused records the mask covers, and the item layers of used ones
    // (which then belong to this field); sorted by depth, stably.
    virtual void BuildLayers(SLoadLayerDataCont& layerSet);
    // "VisibleGroup" children for groups that differ from their layers or are hidden; the lock.
    virtual void SaveState(QstXmlElement* element);
    // False (reported) at the first group the field does not have.
    virtual bool LoadState(QstXmlElement* element);
    // Loads the layers' images; the first time also fixes the bounds.
    virtual void OnShow();
    virtual void OnHide();
    // Called by the scene every update (the widget update is not used).
    virtual void Update(float dt);
    virtual void OnOpen();
    virtual void OnClose();
    // True drops the hover of an item layer; may change the cursor kind.
    virtual bool FilterItemHover(int32_t x, int32_t y, QstFieldLayer* layer, int32_t& cursorKind);
    // True takes the click (layer null: a plain layer or nothing was clicked).
    virtual bool OnFieldClick(int32_t x, int32_t y, QstFieldLayer* layer);
    virtual bool AllowPoolPick(QstItem* item, QstItemState* poolState);
    virtual bool UseItemAt(int32_t x, int32_t y, const std::string& heldItem, const std::string& heldState,
                           std::string& targetItem, std::string& targetState);
    virtual bool IsClickAllowed(int32_t x, int32_t y);
    // True: the hint search takes an action that opens this field as the hint itself.
    virtual bool IsHintExcluded();
    virtual void OnContentMouseMove(int32_t x, int32_t y);
    virtual void OnContentMouseDown(int32_t x, int32_t y, int32_t button, int32_t clicks);
    virtual void OnFieldMouseLeave();

    // ---- Widget ----
    using Widget::Update;
    void Draw(Graphics& g) override;
    void DrawAfterChildren(Graphics& g) override;
    // The opening pop-in's transform, its widened clip kept inside the scene that shows the field
    // (a scene narrower than the screen, as the editor's copy, must not be drawn over).
    void ApplyOpenTransform(Graphics& g) const;
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) override;
    using Widget::SetBounds;
    void OnKeyDown(int32_t key) override;
    void OnMouseLeave() override;
    void OnMouseMove(int32_t x, int32_t y) override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t clicks) override;
    void OnMouseButtonUp(int32_t x, int32_t y, int32_t button, int32_t clicks) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    // ButtonListener: the close button closes the field.
    void OnButtonReleased(int32_t id, int32_t clicks) override;
    // ParticlesWidgetOwner.
    Color GetAppearColor() override;

    // Fades out; the backdrop fades out and deletes itself.
    void Close();
    // The close button hides (with a fade); Escape and the backdrop no longer close the field.
    void DisableClose();
    // Nothing for a group the field lacks; all the group's layers follow, exceptions or not.
    void SetGroupVisible(const std::string& groupName, bool visible, bool immediately);
    // The scene's OnFieldClosed, then the field leaves the scene widget.
    void NotifyClosed();
    // Fills every visible group with the field's layers that belong to it.
    void AssignGroupLayers();
    void PlaceButtons();
    // The topmost layer hit at the point or at one of the 8 points 2 pixels around it.
    QstFieldLayer* FindLayerAt(int32_t x, int32_t y);
    // Hover over the "in" faces; the index of the hovered button or -1.
    int32_t UpdateButtonHover(int32_t x, int32_t y);
    bool IsOnButton(int32_t x, int32_t y);
    // (20, top margin + 25, width - 40, height - bottom margin - top margin - 50).
    Rect GetContentRect() const;
    // The content rectangle where g draws it: moved by g's translation and scaled with g's scale
    // about its origin (the appear animation).
    Rect ContentOnDevice(const Graphics& g) const;
    // Whether the held item should stay in hand after its use.
    bool KeepHeldItem(QstItem* heldItem);
    // The application cursor for a cursor kind: 1 arrow, 3 door (an exit), 4 hand, 5 magnifier.
    static int32_t AppCursorFor(int32_t kind);

    // The exit labels shown take their texts again (after the language table was reloaded).
    void ReloadExitLabelTexts();
    // Where the label is drawn with the font (no text box without one).
    ExitLabelPlace PlaceExitLabel(const ExitLabel& label, Font* font);

protected:
    void SetAppCursor(int32_t appKind);
    // Marks the labels hovered under the point; true when one is.
    bool HoverExitLabels(int32_t x, int32_t y);
    bool InExitCircle(const ExitLabel& label, int32_t x, int32_t y);
    // The state's bounds in field coordinates.
    RectF StateBoundsInField(QstItemState* state);
    void SyncExitLabels();
    void DrawExitLabels(Graphics& g);
    // An exit layer's picture scaled about its centre (cx, cy, field coordinates).
    void DrawExitPicture(Graphics& g, QstLayer* layer, float cx, float cy, float scale);
    void RequestFace(int32_t outcome);
    // The item the pool holds in hand, or null.
    QstItem* GetHeldItem();
    bool HeldItemStillInPool(QstItem* item);
    // The held item goes back to the pool.
    void ReturnHeldItem();

private:
    void ReadFrameLayout(const GuiLayout* layout, const char* folder);
};

} // namespace Pavo
