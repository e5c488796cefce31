// The tree of the layer list: "/"-separated psd layer names become nested groups, each holding a
// run of depths. A folder interrupted in depth order by another one shows as several groups of the
// same name, each with its own run.
#pragma once

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/Widget.h"

#include <cstdint>
#include <map>
#include <string>

namespace Pavo {

class Graphics;
class LayerListProp;

namespace LayerListPropRoutines {

class Elem;
class Group;

class ElemListener
{
public:
    virtual ~ElemListener();
};

class LayerListener : public virtual ElemListener
{
public:
    virtual void OnElemSelected(Elem* elem) = 0;
    virtual void OnElemHovered(Elem* elem) = 0;
    virtual void OnLayerHook(Elem* elem);
};

class GroupListener : public virtual ElemListener
{
public:
    virtual void OnElemSelected(Elem* elem) = 0;
    virtual void OnElemHovered(Elem* elem) = 0;
    virtual void OnGroupToggled(Group* group, bool expanded) = 0;
    virtual void OnGroupHook(Elem* elem);
};

class Elem
{
public:
    // Null for the root.
    Group* mParent;
    // In tree coordinates, set by Layout.
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    // Orders the element among its siblings; a group keeps the depth it was made with.
    int32_t mDepth;
    // A group header's text colour.
    Color mColour = Color(0, 0, 0, 255);
    bool mSelected = false;
    bool mHovered = false;
    ElemListener* mListener;
    // Shown: a layer's last name part, a group's folder name.
    std::wstring mName;
    // The full name; kept, not shown.
    std::wstring mPath;

    Elem(Group* parent, ElemListener* listener, const std::wstring& name, const std::wstring& path, int32_t depth);
    Elem(const Elem&) = delete;
    Elem& operator=(const Elem&) = delete;
    virtual ~Elem();

    // Stores the rectangle's corner and width, then the height.
    virtual void Layout(int32_t x, int32_t y, int32_t width);
    virtual int32_t ComputeHeight() = 0;
    virtual void Draw(Graphics& graphics) = 0;
    virtual void OnHook(Elem* elem);
    // The layer under the point, or null.
    virtual Elem* FindAt(int32_t x, int32_t y) = 0;
    virtual bool OnMouseDown(int32_t x, int32_t y, int32_t button, int32_t clicks) = 0;
    virtual bool OnMouseMove(int32_t x, int32_t y) = 0;

    bool Contains(int32_t x, int32_t y) const { return Rect(mX, mY, mWidth, mHeight).ContainsXY(x, y); }
};

class Layer : public Elem
{
public:
    using Elem::Elem;

    int32_t ComputeHeight() override;
    void Draw(Graphics& graphics) override;
    Elem* FindAt(int32_t x, int32_t y) override;
    bool OnMouseDown(int32_t x, int32_t y, int32_t button, int32_t clicks) override;
    bool OnMouseMove(int32_t x, int32_t y) override;
};

class Group : public Elem
{
public:
    // Every child by depth, owned; the same children split by kind.
    std::map<int32_t, Elem*> mElements;
    std::map<int32_t, Group*> mSubgroups;
    std::map<int32_t, Layer*> mLayers;
    // The root is always expanded.
    bool mExpanded;
    bool mShowHeader = true;
    // The expand triangle's box, set by ComputeHeight.
    Rect mToggle{0, 0, 0, 0};

    Group(Group* parent, ElemListener* listener, const std::wstring& name, const std::wstring& path, int32_t depth);
    ~Group() override;

    // False, leaving the child to the caller, when its depth is already taken here.
    bool AddLayer(Layer* layer);
    bool AddGroup(Group* group);
    void SetExpanded(bool expanded);
    // The group that receives a layer named `rest` below `prefix`; null when a group the layer
    // needs could not be entered (its depth taken).
    Group* FindOrCreateGroup(const std::wstring& prefix, const std::wstring& rest, int32_t depth);
    // The subgroup whose depth run an item of that name and depth belongs to, or null. A layer
    // (no folder name) passes matchName false: a folder named "" (from "//" in a name) is not it.
    Group* FindGroupForDepth(const std::wstring& name, int32_t depth, bool matchName = true);
    // Cuts this group at depth: a new group of the same name takes the elements after the cut.
    Group* SplitAt(const std::wstring& prefix, const std::wstring& name, int32_t depth);
    int32_t MaxDepth();

    int32_t ComputeHeight() override;
    void Draw(Graphics& graphics) override;
    Elem* FindAt(int32_t x, int32_t y) override;
    bool OnMouseDown(int32_t x, int32_t y, int32_t button, int32_t clicks) override;
    bool OnMouseMove(int32_t x, int32_t y) override;

private:
    // A split-off group that cannot be entered goes, with what it holds, and the loss is logged.
    void AddSplitGroup(Group* group);
};

// The widget the tree draws in; as large as the whole tree, moved inside the list's window.
class PropertyListBack : public Widget
{
public:
    Group* mRoot;
    LayerListProp* mOwner;

    PropertyListBack(LayerListProp* owner, Group* root);

    void Draw(Graphics& graphics) override;
    void OnMouseMove(int32_t x, int32_t y) override;
    void OnMouseLeave() override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count) override;
};

// Logs and deletes an element that found its depth taken.
void DropElem(Elem* elem);

} // namespace LayerListPropRoutines

} // namespace Pavo
