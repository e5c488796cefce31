// The panel block listing the psd layers of a scene as a tree: ordered by depth, with a 300-pixel
// window, a scroll bar, a hover highlight and a selection.
#pragma once

#include "framework/base/Delegate.h"
#include "framework/widgets/ScrollListener.h"
#include "src/game/editor/LayerListPropRoutines.h"
#include "src/game/editor/PropertyBlock.h"

#include <string>

namespace Pavo {

class QstScene;
class ScrollbarWidget;
class Widget;

class LayerListProp : public PropertyBlock,
                      public LayerListPropRoutines::LayerListener,
                      public LayerListPropRoutines::GroupListener,
                      public ScrollListener
{
public:
    // The delegates' signature: the layer builder binds a handler of three arguments.
    using Callback = Delegate<void(int32_t, int32_t, int32_t)>;

    static constexpr int32_t kWindowHeight = 300;
    static constexpr int32_t kScrollBarWidth = 20;

    // Owned.
    LayerListPropRoutines::Group* mRoot = nullptr;
    LayerListPropRoutines::Elem* mHovered = nullptr;
    LayerListPropRoutines::Elem* mSelected = nullptr;
    // Owned widget children: the visible window, the tree inside it, the vertical bar.
    Widget* mView = nullptr;
    LayerListPropRoutines::PropertyListBack* mBack = nullptr;
    ScrollbarWidget* mScrollBar = nullptr;
    // Kept, never called.
    Callback mDelegate1;
    Callback mDelegate2;
    Callback mDelegate3;

    LayerListProp(const Callback& delegate1, const Callback& delegate2, const Callback& delegate3);
    ~LayerListProp() override;

    // Every psd layer record of the scene, in the scene's order.
    static void AddSceneLayers(QstScene* scene, LayerListProp* list);
    void AddLayer(const std::wstring& fullName, int32_t depth);

    void SetSelected(LayerListPropRoutines::Elem* elem);
    void SetHovered(LayerListPropRoutines::Elem* elem);
    void Relayout(int32_t width);

    void Place(int32_t x, int32_t y, int32_t width) override;

    void OnElemSelected(LayerListPropRoutines::Elem* elem) override;
    void OnElemHovered(LayerListPropRoutines::Elem* elem) override;
    void OnGroupToggled(LayerListPropRoutines::Group* group, bool expanded) override;
    void OnScrollChanged(int32_t id, double value) override;
};

} // namespace Pavo
