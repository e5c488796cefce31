/*
 * A depth-keyed tree of layers and groups for the layer list. Each Group keeps every child in
 * mElements by depth, plus mLayers and mSubgroups indexes of the same children, so a depth appears
 * once per group. FindOrCreateGroup walks a slash path, and SplitAt moves a group's deeper
 * children into a new sibling when a layer's depth lands inside that group's span. Layout sets
 * rectangles top-down, and drawing and mouse handling visit only expanded children. Elements that
 * cannot be placed go through DropElem, which logs and deletes them.
 */
#include "src/game/editor/LayerListPropRoutines.h"

#include "framework/base/AnsiText.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/ResourceManager.h"
#include "src/game/editor/LayerListProp.h"

#include <vector>

namespace Pavo {

namespace LayerListPropRoutines {

namespace {

constexpr int32_t kIndent = 10;
constexpr int32_t kToggleSize = 12;
const Color kSelectedFill(0x55, 0x55, 0x99, 255);
const Color kHoveredText(0xAA, 0xAA, 0xAA, 255);
const Color kTriangle(0x85, 0x85, 0x85, 255);

Font* ListFont()
{
    return FONT_CORBEL;
}

int32_t ListFontHeight()
{
    // Height and ascent are 0 when there is no font.
    return ListFont() ? ListFont()->Height() : 0;
}

int32_t ListFontAscent()
{
    return ListFont() ? ListFont()->Ascent() : 0;
}

void LogDropped(const Elem* elem)
{
    // A dropped group logs each layer beneath it rather than itself.
    if (auto* group = dynamic_cast<const Group*>(elem)) {
        for (auto& [depth, child] : group->mElements)
            LogDropped(child);
    } else {
        PLOG_ERROR("Layer list: layer \"%s\" at depth %d not shown, its depth is taken",
                   WideToAnsiText(elem->mPath).c_str(), static_cast<int>(elem->mDepth));
    }
}

} // namespace

ElemListener::~ElemListener() = default;

void LayerListener::OnLayerHook(Elem*) {}

void GroupListener::OnGroupHook(Elem*) {}

void DropElem(Elem* elem)
{
    LogDropped(elem);
    // Deleting a group also deletes its children through its destructor.
    delete elem;
}

Elem::Elem(Group* parent, ElemListener* listener, const std::wstring& name, const std::wstring& path, int32_t depth)
    : mParent(parent), mDepth(depth), mListener(listener), mName(name), mPath(path)
{
}

Elem::~Elem() = default;

void Elem::Layout(int32_t x, int32_t y, int32_t width)
{
    mX = x;
    mY = y;
    mWidth = width;
    // The height is computed after the position is set, because a group lays out its children from
    // mX and mY.
    mHeight = ComputeHeight();
}

void Elem::OnHook(Elem*) {}

// ---- Layer ----

int32_t Layer::ComputeHeight()
{
    return ListFontHeight();
}

void Layer::Draw(Graphics& graphics)
{
    if (mSelected) {
        graphics.mColor = kSelectedFill;
        graphics.FillRectangle(mX, mY, mWidth, mHeight);
    }
    graphics.mFont = ListFont();
    graphics.mColor = mHovered ? kHoveredText : Color(0, 0, 0, 255);
    graphics.DrawText(mName, mX, mY + ListFontAscent());
}

Elem* Layer::FindAt(int32_t x, int32_t y)
{
    return Contains(x, y) ? this : nullptr;
}

bool Layer::OnMouseDown(int32_t x, int32_t y, int32_t, int32_t)
{
    if (!Contains(x, y))
        return false;
    if (auto* listener = dynamic_cast<LayerListener*>(mListener))
        listener->OnElemSelected(this);
    return true;
}

bool Layer::OnMouseMove(int32_t x, int32_t y)
{
    if (!Contains(x, y))
        return false;
    if (auto* listener = dynamic_cast<LayerListener*>(mListener))
        listener->OnElemHovered(this);
    return true;
}

// ---- Group ----

Group::Group(Group* parent, ElemListener* listener, const std::wstring& name, const std::wstring& path, int32_t depth)
    : Elem(parent, listener, name, path, depth), mExpanded(parent == nullptr)
{
}

Group::~Group()
{
    for (auto& [depth, elem] : mElements)
        delete elem;
}

bool Group::AddLayer(Layer* layer)
{
    // A taken depth refuses the element and leaves all three maps unchanged.
    if (!mElements.emplace(layer->mDepth, layer).second)
        return false;
    mLayers.emplace(layer->mDepth, layer);
    layer->mParent = this;
    return true;
}

bool Group::AddGroup(Group* group)
{
    if (!mElements.emplace(group->mDepth, group).second)
        return false;
    mSubgroups.emplace(group->mDepth, group);
    group->mParent = this;
    return true;
}

void Group::AddSplitGroup(Group* group)
{
    // A split group whose depth is taken is dropped, and its layers are logged.
    if (!AddGroup(group))
        DropElem(group);
}

void Group::SetExpanded(bool expanded)
{
    // A repeat of the current state returns early, so the listener hears only real changes.
    if (expanded == mExpanded)
        return;
    mExpanded = expanded;
    if (auto* listener = dynamic_cast<GroupListener*>(mListener))
        listener->OnGroupToggled(this, expanded);
}

// Walks rest one segment at a time, with prefix as the path walked so far, and returns the group
// to hold a layer at depth. For example, "a/b/x" finds or makes a, then b inside it, and returns
// b; a bare name returns this group. Returns nullptr when a new group's depth is taken.
Group* Group::FindOrCreateGroup(const std::wstring& prefix, const std::wstring& rest, int32_t depth)
{
    const size_t slash = rest.find(L'/');
    if (slash != std::wstring::npos) {
        const std::wstring head = rest.substr(0, slash);
        const std::wstring tail = rest.substr(slash + 1);
        const std::wstring path = prefix + head + L"/";
        Group* c = FindGroupForDepth(head, depth);
        if (c && c->mName == head)
            return c->FindOrCreateGroup(path, tail, depth);
        if (c)
            AddSplitGroup(c->SplitAt(prefix, c->mName, depth));
        auto* created = new Group(this, mListener, head, path, depth);
        if (!AddGroup(created)) {
            delete created;
            return nullptr;
        }
        if (tail.empty())
            return created;
        return created->FindOrCreateGroup(path, tail, depth);
    }
    if (!rest.empty()) {
        // A layer landing in this group inside a subgroup's span splits that subgroup at its
        // depth.
        if (Group* c = FindGroupForDepth(L"", depth, false))
            AddSplitGroup(c->SplitAt(prefix, c->mName, depth));
    }
    return this;
}

// Takes the subgroup with the greatest start at or below depth, unless another element lies
// strictly between the two. It is returned on a name match, or when depth is below its MaxDepth.
// With subgroups at 2 and 8 and depth 5, it picks 2 unless an element sits at 3 or 4.
Group* Group::FindGroupForDepth(const std::wstring& name, int32_t depth, bool matchName)
{
    auto after = mSubgroups.upper_bound(depth);
    if (after == mSubgroups.begin())
        return nullptr;
    Group* c = std::prev(after)->second;
    auto next = mElements.upper_bound(c->mDepth);
    if (next != mElements.end() && next->first < depth)
        return nullptr;
    if (matchName && c->mName == name)
        return c;
    return depth < c->MaxDepth() ? c : nullptr;
}

// If the children are a group at 3 reaching 12 and a layer at 7, the result is max(7, 12) = 12.
int32_t Group::MaxDepth()
{
    if (mElements.empty())
        return mDepth;
    int32_t result = mElements.rbegin()->first;
    if (!mSubgroups.empty())
        result = std::max(result, mSubgroups.rbegin()->second->MaxDepth());
    return result;
}

// Returns a new group named name holding every child at or past the cut, after first splitting any
// subgroup that spans the cut. The caller adds it beside this group. For example, children at 3, 6
// and 9 cut at depth 5 keep 3 here and move 6 and 9 into a group starting at 6.
Group* Group::SplitAt(const std::wstring& prefix, const std::wstring& name, int32_t depth)
{
    Group* i = FindGroupForDepth(name, depth);
    // A subgroup found by its name alone may end before the cut: nothing of it moves.
    if (i && depth >= i->MaxDepth())
        i = nullptr;
    Group* g2 = nullptr;
    int32_t start = depth;
    if (i) {
        g2 = i->SplitAt(prefix + name + L"/", i->mName, depth);
        // The piece cut from the spanning subgroup goes into the new group first, and the new
        // group starts at that piece's depth.
        start = g2->mDepth;
    } else {
        auto deeper = mElements.upper_bound(depth);
        if (deeper != mElements.end())
            start = deeper->first;
    }
    auto* g3 = new Group(this, mListener, name, prefix + name, start);
    if (g2)
        g3->AddSplitGroup(g2);
    std::vector<Elem*> moved;
    for (auto it = mSubgroups.lower_bound(start); it != mSubgroups.end();) {
        moved.push_back(it->second);
        // Erasing by key keeps mElements in step with the index map being emptied.
        mElements.erase(it->first);
        it = mSubgroups.erase(it);
    }
    for (auto it = mLayers.lower_bound(start); it != mLayers.end();) {
        moved.push_back(it->second);
        mElements.erase(it->first);
        it = mLayers.erase(it);
    }
    for (Elem* elem : moved) {
        const bool entered = dynamic_cast<Group*>(elem) ? g3->AddGroup(static_cast<Group*>(elem))
                                                        : g3->AddLayer(static_cast<Layer*>(elem));
        // A moved child whose depth clashes in the new group is dropped.
        if (!entered)
            DropElem(elem);
    }
    return g3;
}

int32_t Group::ComputeHeight()
{
    int32_t sum = 0;
    // Only non-root groups with mShowHeader take a header line. The toggle is centred on it, so a
    // 16-pixel font puts the toggle's top 2 pixels down.
    if (mShowHeader && mParent) {
        sum = ListFontHeight();
        mToggle = Rect(mX, mY + (ListFontHeight() - kToggleSize) / 2, kToggleSize, kToggleSize);
    }
    if (mExpanded) {
        for (auto& [depth, elem] : mElements) {
            // Children are indented 10 pixels and stacked in depth order under the header.
            elem->Layout(mX + kIndent, mY + sum, mWidth - kIndent);
            sum += elem->mHeight;
        }
    }
    return sum;
}

void Group::Draw(Graphics& graphics)
{
    if (mShowHeader && mParent) {
        const int32_t tx = mToggle.mX;
        const int32_t ty = mToggle.mY;
        const int32_t tw = mToggle.mWidth;
        const int32_t th = mToggle.mHeight;
        graphics.mColor = kTriangle;
        if (mExpanded) {
            const Point points[] = {Point(tx, ty), Point(tx + tw, ty), Point(tx + tw / 2, ty + th)};
            graphics.FillPolygon(points, 3);
        } else {
            const Point points[] = {Point(tx, ty), Point(tx + tw, ty + th / 2), Point(tx, ty + th)};
            graphics.FillPolygon(points, 3);
        }
        graphics.mFont = ListFont();
        graphics.mColor = mColour;
        graphics.DrawText(mName, tx + tw + 2, mY + ListFontAscent());
    }
    if (mExpanded) {
        for (auto& [depth, elem] : mElements)
            elem->Draw(graphics);
    }
}

Elem* Group::FindAt(int32_t, int32_t)
{
    return nullptr;
}

bool Group::OnMouseDown(int32_t x, int32_t y, int32_t button, int32_t clicks)
{
    if (!Contains(x, y))
        return false;
    // A click in the toggle flips expansion and is consumed before any child is asked.
    if (mShowHeader && mParent && mToggle.ContainsXY(x, y)) {
        SetExpanded(!mExpanded);
        return true;
    }
    // A collapsed group's children keep their old rectangles: they are not asked.
    if (mExpanded) {
        for (auto& [depth, elem] : mElements) {
            if (elem->OnMouseDown(x, y, button, clicks))
                return true;
        }
    }
    return false;
}

bool Group::OnMouseMove(int32_t x, int32_t y)
{
    if (!Contains(x, y))
        return false;
    if (mExpanded) {
        for (auto& [depth, elem] : mElements) {
            if (elem->OnMouseMove(x, y))
                return true;
        }
    }
    return false;
}

// ---- PropertyListBack ----

PropertyListBack::PropertyListBack(LayerListProp* owner, Group* root) : mRoot(root), mOwner(owner) {}

void PropertyListBack::Draw(Graphics& graphics)
{
    mRoot->Draw(graphics);
}

void PropertyListBack::OnMouseMove(int32_t x, int32_t y)
{
    // Moving over empty space clears the hover.
    if (!mRoot->OnMouseMove(x, y))
        mOwner->SetHovered(nullptr);
}

void PropertyListBack::OnMouseLeave()
{
    mOwner->SetHovered(nullptr);
}

void PropertyListBack::OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count)
{
    // A click that no element takes clears the selection; this includes a group header outside its
    // toggle.
    if (!mRoot->OnMouseDown(x, y, button, count))
        mOwner->SetSelected(nullptr);
}

} // namespace LayerListPropRoutines

} // namespace Pavo
