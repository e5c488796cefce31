// A popup field of a quest scene: the base view ("main") or a close-up opened over it. It owns the
// field layers of the painted layers its mask covers and of the item states that took them, an
// optional frame with a close and a skip button (from the shared frame layout), and its visible
// groups. This is the reading side: construction, the Field element and the building of layers.
#pragma once

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"
#include "src/game/quest/EQstCursorType.h"

#include <map>
#include <string>
#include <vector>

namespace Pavo {

class GuiLayer;
class GuiLayout;
class Image;
class QstFieldLayer;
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
};

class QstField : public Widget, public ButtonListener
{
public:
    static constexpr int32_t kCloseButtonId = 325;
    static constexpr int32_t kSkipButtonId = 326;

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
    EQstCursorType mCursorType = CursorNone;
    std::string mName;
    std::string mMask;
    SLoadLayerDataCont* mLayerSet = nullptr;
    std::map<std::string, VisibleGroup> mVisibleGroups;
    bool mBoundsComputed = false;
    float mOpenProgress = 0;
    float mOpenTarget = 1.0f;
    // The frame layout's; null without one.
    Image* mFrameImage = nullptr;
    int32_t mHoveredButton = -1;
    int32_t mPressedButton = -1;
    int32_t mTopMargin = 0;
    int32_t mBottomMargin = 0;
    std::vector<Widget*> mAttachedWidgets;
    QstScene* mScene = nullptr;
    // Owned; [0] close, [1] skip; null when the frame layout lacks the button's layer.
    FieldButton* mButtons[2] = {nullptr, nullptr};
    bool mClosable = true;
    bool mSkipShown = false;
    bool mFrameDrawn = true;
    bool mClosed = false;
    bool mCloseDisabled = false;

    // Reads the shared frame layout for the frame, the margins and the buttons.
    QstField(QstScene* scene, SLoadLayerDataCont* layerSet);
    ~QstField() override;

    // Name, mask, the field's items and its visible groups; false at the first error (reported).
    virtual bool InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet);
    // Static layers for the unused records the mask covers, and the item layers of used ones
    // (which then belong to this field); sorted by depth, stably.
    virtual void BuildLayers(SLoadLayerDataCont& layerSet);
    virtual void OnOpen();
    virtual void OnClose();

    // Fills every visible group with the field's layers that belong to it.
    void AssignGroupLayers();

private:
    void ReadFrameLayout(const GuiLayout* layout, const char* folder);
};

} // namespace Pavo
