// A row of the scene editor's property panel: a widget that stacks its child rows vertically and
// lays itself out again when a child changes height. Rows are children twice: in `mRows`, which
// decides the layout, and in the widget tree, which decides drawing and input. A change travels up
// through the listeners only as far as heights actually change.
#pragma once

#include "framework/widgets/Widget.h"
#include "src/game/editor/PropertyListener.h"

#include <cstdint>
#include <vector>

namespace Pavo {

class Font;

class PropertyBase : public Widget, public PropertyListener
{
public:
    // Vertical gap between two visible child rows.
    int32_t mSpacing = 15;
    // Margins inside the row. Apart from the widget's own insets, which shrink where it takes the
    // mouse.
    int32_t mRowInsetLeft = 10;
    int32_t mRowInsetTop = 10;
    int32_t mRowInsetRight = 10;
    int32_t mRowInsetBottom = 10;
    // Owned, in insertion order.
    std::vector<PropertyBase*> mRows;
    // Told when this row changes size: the constructor's, or the parent row.
    PropertyListener* mListener = nullptr;
    // Set by the first Place; until then adding rows lays out nothing and reports nothing.
    bool mPlaced = false;

    explicit PropertyBase(PropertyListener* listener = nullptr);
    PropertyBase(const PropertyBase&) = delete;
    PropertyBase& operator=(const PropertyBase&) = delete;
    // Every child row leaves the widget tree and is deleted, in order.
    ~PropertyBase() override;

    virtual void AttachTo(PropertyBase* parent);
    virtual void AddProperty(PropertyBase* row);
    // Places the rows from `from` (the first when null; nothing when it is not a child) to the
    // last, then the height.
    virtual void LayoutChildren(PropertyBase* from);
    virtual void Place(int32_t x, int32_t y, int32_t width);
    virtual void UpdateHeight();
    // A child may change the horizontal margins its parent gives it.
    virtual void GetInsets(int32_t& left, int32_t& right);

    // A hidden row takes no room: the change is reported.
    void SetVisible(bool visible) override;
    void OnPropertyChanged(PropertyBase* changed) override;

    // Tells the listener, once placed.
    void NotifyChanged();
    // Places `row` below `previous` (or at the top when null).
    void PlaceChild(PropertyBase* previous, PropertyBase* row);

    // The panel's font (the resource font bound at start-up).
    static Font* PanelFont();

protected:
    // Reports the row's change on exit when its height differs from the one on entry.
    class HeightGuard
    {
    public:
        explicit HeightGuard(PropertyBase* row) : mRow(row), mHeight(row->mHeight) {}
        HeightGuard(const HeightGuard&) = delete;
        HeightGuard& operator=(const HeightGuard&) = delete;
        ~HeightGuard()
        {
            if (mRow->mHeight != mHeight)
                mRow->NotifyChanged();
        }

    private:
        PropertyBase* mRow;
        int32_t mHeight;
    };
};

// The panel's colours.
extern const Color kPropertyTextColour;
extern const Color kPropertyHeaderColour;

} // namespace Pavo
