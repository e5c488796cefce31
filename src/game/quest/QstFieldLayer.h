// A layer as a popup field holds it: the wrapped drawable layer (owned) and the field that shows
// it. Plain field layers carry a field's static painted layers; item layers (QstFieldItemLayer)
// show an item state.
#pragma once

#include "framework/graphics/Rect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Pavo {

class Graphics;
class QstField;
class QstFieldLayerExtraDraw;
class QstItem;
class QstItemState;
class QstLayer;
class HintCandidate;
struct HintPoolEntry;

class QstFieldLayer
{
public:
    bool mHovered = false;
    // Owned.
    QstLayer* mLayer = nullptr;
    // Set once the field has been shown; null before.
    QstField* mField = nullptr;
    QstFieldLayerExtraDraw* mExtraDraw = nullptr;
    bool mOwnsExtraDraw = false;

    explicit QstFieldLayer(QstLayer* layer);
    QstFieldLayer(const QstFieldLayer&) = delete;
    QstFieldLayer& operator=(const QstFieldLayer&) = delete;
    virtual ~QstFieldLayer();

    // Loads the description now when the layer shows or should show (or is forced to), and lets
    // it load itself whenever it is shown later.
    virtual void Load();
    virtual void Unload();
    virtual bool IsVisible();
    // The layer's alpha into g's colour, g's scale about g's scale origin, the scene's distortion.
    virtual void Draw(Graphics& g);
    // The hint engine's filter: which kinds of layer it looks at and how strictly.
    virtual bool MatchesFilter(bool items, bool plain, bool anyActive, bool anyGroup, bool anyVisible);
    virtual void Update(float dt);
    virtual void OnMouseEnter(int32_t x, int32_t y);
    virtual void OnMouseLeave();
    virtual void OnMouseMove(int32_t x, int32_t y);
    virtual void OnClick(int32_t x, int32_t y);
    virtual void OnMouseUp(int32_t x, int32_t y);
    // The item and state an item in hand would be used on.
    virtual bool GetUseTarget(std::string& itemName, std::string& stateName);
    virtual bool TryUseHeldItem(QstItem* heldItem);
    // True drops the hover; may change the cursor kind.
    virtual bool FilterHover(int32_t x, int32_t y, int32_t& cursorKind);
    // Field coordinates.
    virtual bool HitTest(int32_t x, int32_t y);
    // The layer's position and its description's size.
    virtual void GetBounds(RectF& bounds);
    virtual int32_t GetOrder();
    virtual bool IsInGroup(const std::string& groupName, const std::string& groupMask);
    virtual int32_t GetCursorType(std::string& text);
    // The exit state under this layer and its [Scenes] key, or null.
    virtual QstItemState* GetExitState(std::string& textKey);
    virtual bool IsInteractive();
    virtual void CollectHintCandidates(const std::vector<HintPoolEntry>& poolItems,
                                       std::vector<HintCandidate>& clicks, std::vector<HintCandidate>& uses);
    virtual bool IgnoredForBounds();

    // An owned previous hook is deleted; the new one learns this layer, its layer and the field.
    void SetExtraDraw(QstFieldLayerExtraDraw* hook, bool owns);
    // What the field does for each visible layer: the layer through its hook, if any.
    void DrawWithHook(Graphics& g);
};

} // namespace Pavo
