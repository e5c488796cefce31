/*
 * Builds a layer tree from slash-separated names keyed by depth and shows it in a 300-pixel
 * window. mRoot owns the tree. mBack draws the tree and forwards mouse input to it; it sits inside
 * mView and shifts up by the scroll value. The tree reports back through OnElemSelected,
 * OnElemHovered and OnGroupToggled, which move the single selected or hovered mark or redo the
 * layout.
 */
#include "src/game/editor/LayerListProp.h"

#include "framework/base/AnsiText.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "src/game/quest/QstScene.h"

namespace Pavo {

using namespace LayerListPropRoutines;

LayerListProp::LayerListProp(const Callback& delegate1, const Callback& delegate2, const Callback& delegate3)
    : PropertyBlock(L"Layers", false, true), mDelegate1(delegate1), mDelegate2(delegate2), mDelegate3(delegate3)
{
    // The root has no parent, so it starts expanded and draws no header.
    mRoot = new Group(nullptr, static_cast<GroupListener*>(this), L"", L"/", 0);
    mView = new Widget();
    AddChild(mView);
    mBack = new PropertyListBack(this, mRoot);
    mView->AddChild(mBack);
    mScrollBar = new ScrollbarWidget(this);
    AddChild(mScrollBar);
}

LayerListProp::~LayerListProp()
{
    mView->RemoveChild(mBack);
    delete mBack;
    RemoveChild(mView);
    delete mView;
    RemoveChild(mScrollBar);
    delete mScrollBar;
    delete mRoot;
}

void LayerListProp::AddSceneLayers(QstScene* scene, LayerListProp* list)
{
    if (!scene || !list)
        return;
    for (const PsdLayerRecord& record : scene->mLayerSet.mLayerRecords)
        list->AddLayer(AnsiToWideText(record.mName), record.mDepth);
    if (list->mPlaced)
        list->Relayout(list->mWidth);
}

void LayerListProp::AddLayer(const std::wstring& fullName, int32_t depth)
{
    const size_t slash = fullName.rfind(L'/');
    // Only the part after the last slash is shown: "a/b/c" shows "c", while the full path chooses
    // the groups.
    const std::wstring shown = slash == std::wstring::npos ? fullName : fullName.substr(slash + 1);
    auto* layer = new Layer(nullptr, static_cast<LayerListener*>(this), shown, fullName, depth);
    Group* group = mRoot->FindOrCreateGroup(L"", fullName, depth);
    // A layer whose group could not be made, or whose depth is already taken there, is logged and
    // deleted.
    if (!group || !group->AddLayer(layer))
        DropElem(layer);
}

void LayerListProp::SetSelected(Elem* elem)
{
    if (elem == mSelected)
        return;
    // Moves the flag from the old element to the new one, so at most one element carries it.
    if (mSelected)
        mSelected->mSelected = false;
    mSelected = elem;
    if (elem)
        elem->mSelected = true;
    mBack->Invalidate();
}

void LayerListProp::SetHovered(Elem* elem)
{
    if (elem == mHovered)
        return;
    if (mHovered)
        mHovered->mHovered = false;
    mHovered = elem;
    if (elem)
        elem->mHovered = true;
    mBack->Invalidate();
}

void LayerListProp::Relayout(int32_t width)
{
    mRoot->Layout(0, 0, width);
    // mBack keeps its scrolled y and takes the tree's full height. The scroll range is that
    // height, with the window as the page.
    mBack->SetBounds(0, mBack->mY, width - kScrollBarWidth, mRoot->mHeight);
    mScrollBar->ChangePage(kWindowHeight);
    mScrollBar->ChangeRange(mBack->mHeight);
    mBack->Invalidate();
}

void LayerListProp::Place(int32_t x, int32_t y, int32_t width)
{
    Relayout(width);
    // The bottom inset reserves the window plus 2 pixels below the block's rows.
    mRowInsetBottom = kWindowHeight + 2;
    PropertyBlock::Place(x, y, width);
    mView->SetBounds(0, mRowInsetTop, width - kScrollBarWidth, kWindowHeight);
    mScrollBar->PlaceInside(mView->mX + mView->mWidth, mRowInsetTop, kScrollBarWidth, kWindowHeight);
}

void LayerListProp::OnElemSelected(Elem* elem)
{
    SetSelected(elem);
}

void LayerListProp::OnElemHovered(Elem* elem)
{
    SetHovered(elem);
}

void LayerListProp::OnGroupToggled(Group*, bool)
{
    Relayout(mWidth);
}

void LayerListProp::OnScrollChanged(int32_t, double value)
{
    // A scroll value of 120 moves the tree up 120 pixels, so the window starts at tree y 120.
    mBack->mY = -static_cast<int32_t>(value);
    mView->Invalidate();
}

} // namespace Pavo
