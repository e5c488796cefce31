// The layer list: "/"-separated names into nested groups by depth runs, a folder interrupted by
// another shown as two groups, its layout, drawing, hover, selection, expanding and scrolling.
#include "EditorTestSupport.h"

#include "framework/log/ProcessLog.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "platform/win32/WinDebug.h"
#include "src/game/editor/LayerListProp.h"

using namespace Pavo;
using namespace Pavo::LayerListPropRoutines;
using namespace EditorTest;

namespace {

// The tree as text: a layer by its name, a group as name[children], in depth order.
std::string Describe(const Group* group)
{
    std::string text;
    for (auto& [depth, elem] : group->mElements) {
        if (!text.empty())
            text += " ";
        text += std::string(elem->mName.begin(), elem->mName.end());
        if (auto* sub = dynamic_cast<const Group*>(elem))
            text += "[" + Describe(sub) + "]";
    }
    return text;
}

struct Calls
{
    void Take(int32_t, int32_t, int32_t) { ++mCount; }
    int mCount = 0;
};

// Log entries reach the debugger hook once the log is open.
void OpenProcessLog()
{
    static bool open = false;
    if (!open) {
        const std::string path = (std::filesystem::temp_directory_path() / "pavo-editor-log.html").string();
        Singletone<ProcessLog>::Instance()->Open(path.c_str());
        open = true;
    }
}

class LayerList : public PanelFixture
{
protected:
    LayerListProp* MakeList(std::initializer_list<std::pair<const wchar_t*, int32_t>> layers)
    {
        const LayerListProp::Callback callback(&mCalls, &Calls::Take);
        mList = new LayerListProp(callback, callback, callback);
        for (auto& [name, depth] : layers)
            mList->AddLayer(name, depth);
        mRoot = Show(new PropertyBase(&mListener));
        mRoot->AddProperty(mList);
        mRoot->Place(0, 0, 300);
        return mList;
    }
    Elem* Find(const Group* group, const std::wstring& path)
    {
        for (auto& [depth, elem] : group->mElements) {
            if (elem->mPath == path)
                return elem;
            if (auto* sub = dynamic_cast<const Group*>(elem))
                if (Elem* found = Find(sub, path))
                    return found;
        }
        return nullptr;
    }
    // Screen point of a tree point.
    Point Screen(int32_t x, int32_t y)
    {
        const Point back = mList->mBack->GetScreenPosition();
        return Point(back.mX + x, back.mY + y);
    }
    int32_t FontHeight() { return mFonts.Get()->Height(); }

    Calls mCalls;
    RecordingListener mListener;
    LayerListProp* mList = nullptr;
    PropertyBase* mRoot = nullptr;
};

} // namespace

TEST_F(LayerList, NamesBecomeGroupsByDepthRuns)
{
    struct Case
    {
        std::vector<std::pair<const wchar_t*, int32_t>> layers;
        const char* tree;
    } cases[] = {
        {{{L"solo", 1}}, "solo"},
        {{{L"room/door/handle", 7}}, "room[door[handle]]"},
        {{{L"a/x", 1}, {L"a/y", 2}}, "a[x y]"},
        // The run of a is closed by b.
        {{{L"a/x", 1}, {L"b", 2}, {L"a/y", 3}}, "a[x] b a[y]"},
        // b added later between the two: a is split at its depth.
        {{{L"a/x", 1}, {L"a/z", 5}, {L"b", 3}}, "a[x] b a[z]"},
        {{{L"a/x", 1}, {L"a/z", 5}, {L"c/q", 3}}, "a[x] c[q] a[z]"},
        // Splits reach down through nested folders.
        {{{L"a/b/x", 1}, {L"a/b/z", 5}, {L"c", 3}}, "a[b[x]] c a[b[z]]"},
        {{{L"a/b/x", 1}, {L"a/b/z", 5}, {L"a/c", 3}}, "a[b[x] c b[z]]"},
        {{{L"deco/pins/red", 5}, {L"deco/labels/north", 6}, {L"deco/pins/blue", 7}},
         "deco[pins[red] labels[north] pins[blue]]"},
        // Out of order: a group's run starts at the depth that made it.
        {{{L"a/y", 3}, {L"a/x", 1}}, "a[x] a[y]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        LayerListProp list{LayerListProp::Callback(), LayerListProp::Callback(), LayerListProp::Callback()};
        for (auto& [name, depth] : c.layers)
            list.AddLayer(name, depth);
        EXPECT_EQ(Describe(list.mRoot), c.tree);
    }
}

TEST_F(LayerList, ADepthAlreadyTakenInItsGroupIsDroppedWithALogLine)
{
    OpenProcessLog();
    std::string log;
    PavoSetDebugOutputHook([&log](const std::string& text) { log += text; });
    {
        LayerListProp list{LayerListProp::Callback(), LayerListProp::Callback(), LayerListProp::Callback()};
        list.AddLayer(L"first", 4);
        list.AddLayer(L"room/second", 4);
        list.AddLayer(L"third", 4);
        EXPECT_EQ(Describe(list.mRoot), "first");
    }
    PavoSetDebugOutputHook(nullptr);
    EXPECT_NE(log.find("\"room/second\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"third\""), std::string::npos) << log;
}

TEST_F(LayerList, LayoutIndentsEveryLevelAndTheRootHasNoHeader)
{
    MakeList({{L"solo", 1}, {L"room/door", 2}});
    Elem* solo = Find(mList->mRoot, L"solo");
    auto* room = dynamic_cast<Group*>(Find(mList->mRoot, L"room/"));
    ASSERT_TRUE(solo && room);
    EXPECT_EQ(solo->mX, 10);
    EXPECT_EQ(solo->mY, 0);
    EXPECT_EQ(solo->mHeight, FontHeight());
    // A collapsed group is its header row: one font height, the triangle box centred in it.
    EXPECT_FALSE(room->mExpanded);
    EXPECT_EQ(room->mY, FontHeight());
    EXPECT_EQ(room->mHeight, FontHeight());
    EXPECT_EQ(room->mToggle, Rect(10, FontHeight() + (FontHeight() - 12) / 2, 12, 12));
    EXPECT_EQ(mList->mRoot->mHeight, 2 * FontHeight());
    // The block: header, a gap of 10, the 300-pixel window, 2 below.
    EXPECT_EQ(mList->mHeight, mList->mHeaderHeight + 10 + 302);
    EXPECT_EQ(mList->mView->GetBounds(), Rect(0, mList->mHeaderHeight + 10, 296 - 20, 300));
    EXPECT_EQ(mList->mScrollBar->GetBounds(), Rect(276, mList->mHeaderHeight + 10, 20, 300));
    EXPECT_EQ(mList->mBack->GetBounds(), Rect(0, 0, 296 - 20, 2 * FontHeight()));
}

TEST_F(LayerList, TheTriangleExpandsAGroupAndOnlyTheScrollRangeChanges)
{
    MakeList({{L"room/a", 1}, {L"room/b", 2}, {L"room/c", 3}});
    auto* room = dynamic_cast<Group*>(Find(mList->mRoot, L"room/"));
    ASSERT_TRUE(room);
    const int32_t listHeight = mList->mHeight;
    const double range = mList->mScrollBar->mMaximum;
    Point p = Screen(room->mToggle.mX + 3, room->mToggle.mY + 6);
    Click(p.mX, p.mY);
    EXPECT_TRUE(room->mExpanded);
    EXPECT_EQ(mList->mHeight, listHeight);
    EXPECT_EQ(mList->mScrollBar->mMaximum, range + 3 * FontHeight());
    Elem* b = Find(room, L"room/b");
    EXPECT_EQ(b->mX, 20);
    EXPECT_EQ(b->mY, 2 * FontHeight());
}

TEST_F(LayerList, HoverAndSelectionFollowTheMouse)
{
    MakeList({{L"one", 1}, {L"room/a", 2}});
    Elem* one = Find(mList->mRoot, L"one");
    auto* room = dynamic_cast<Group*>(Find(mList->mRoot, L"room/"));
    room->SetExpanded(true);
    Elem* a = Find(room, L"room/a");

    Point p = Screen(one->mX + 5, one->mY + 2);
    mManager.OnMouseMove(p.mX, p.mY);
    EXPECT_EQ(mList->mHovered, one);
    EXPECT_TRUE(one->mHovered);
    Click(p.mX, p.mY);
    EXPECT_EQ(mList->mSelected, one);

    p = Screen(a->mX + 5, a->mY + 2);
    Click(p.mX, p.mY);
    EXPECT_EQ(mList->mSelected, a);
    EXPECT_FALSE(one->mSelected);
    EXPECT_TRUE(a->mSelected);

    // The group's header outside its triangle selects nothing and clears the selection.
    p = Screen(room->mToggle.mX + 40, room->mY + 2);
    Click(p.mX, p.mY);
    EXPECT_EQ(mList->mSelected, nullptr);
    EXPECT_FALSE(a->mSelected);
    EXPECT_TRUE(room->mExpanded);

    // Out of the tree: the hover goes.
    mManager.OnMouseMove(p.mX, p.mY);
    p = Screen(a->mX + 5, a->mY + 2);
    mManager.OnMouseMove(p.mX, p.mY);
    EXPECT_EQ(mList->mHovered, a);
    mManager.OnMouseMove(390, 690);
    EXPECT_EQ(mList->mHovered, nullptr);
    EXPECT_EQ(mCalls.mCount, 0);
}

TEST_F(LayerList, DrawingShowsSelectionHoverAndTriangles)
{
    MakeList({{L"one", 1}, {L"two", 2}, {L"room/a", 3}});
    Elem* one = Find(mList->mRoot, L"one");
    Elem* two = Find(mList->mRoot, L"two");
    auto* room = dynamic_cast<Group*>(Find(mList->mRoot, L"room/"));
    mList->SetSelected(one);
    mList->SetHovered(two);
    DrawAll(0xFF000000u);
    // The selected layer's row is filled right to its end.
    Point p = Screen(one->mX + one->mWidth - 25, one->mY + 1);
    EXPECT_EQ(Pixel(p.mX, p.mY), 0xFF555599u);
    // The hovered layer writes in light grey (over black, its brightest glyph pixels), the others
    // in black.
    auto brightest = [this](Elem* elem) {
        uint32_t most = 0;
        for (int32_t x = elem->mX; x < elem->mX + 40; ++x)
            for (int32_t y = elem->mY; y < elem->mY + elem->mHeight; ++y) {
                Point q = Screen(x, y);
                most = std::max(most, Pixel(q.mX, q.mY) & 0xFFu);
            }
        return most;
    };
    EXPECT_GE(brightest(two), 0xA0u);
    EXPECT_LE(brightest(two), 0xAAu);
    mList->SetHovered(nullptr);
    DrawAll(0xFF000000u);
    EXPECT_EQ(brightest(two), 0u);

    // A collapsed group's triangle points right: its tip row is filled at the left edge only.
    p = Screen(room->mToggle.mX + 1, room->mToggle.mY + 6);
    EXPECT_EQ(Pixel(p.mX, p.mY), 0xFF858585u);
    p = Screen(room->mToggle.mX + 10, room->mToggle.mY + 1);
    EXPECT_NE(Pixel(p.mX, p.mY), 0xFF858585u);
    room->SetExpanded(true);
    DrawAll(0xFF000000u);
    // Expanded it points down: the top row is filled across.
    EXPECT_EQ(Pixel(p.mX, p.mY), 0xFF858585u);
}

TEST_F(LayerList, ScrollingMovesTheTreeInsideItsWindow)
{
    std::vector<std::pair<const wchar_t*, int32_t>> many;
    static const wchar_t* names[] = {L"l00", L"l01", L"l02", L"l03", L"l04", L"l05", L"l06", L"l07", L"l08",
                                     L"l09", L"l10", L"l11", L"l12", L"l13", L"l14", L"l15", L"l16", L"l17",
                                     L"l18", L"l19", L"l20", L"l21", L"l22", L"l23", L"l24"};
    MakeList({});
    for (int32_t i = 0; i < 25; ++i)
        mList->AddLayer(names[i], i + 1);
    mList->Relayout(mList->mWidth);
    ASSERT_GT(mList->mBack->mHeight, 300);
    mList->mScrollBar->ChangePosition(55.7);
    EXPECT_EQ(mList->mBack->mY, -55);
    // A click lands on the element under it in tree coordinates.
    const Point view = mList->mView->GetScreenPosition();
    Click(view.mX + 15, view.mY + 1);
    ASSERT_NE(mList->mSelected, nullptr);
    EXPECT_EQ(mList->mSelected->mY, 55 / FontHeight() * FontHeight());
}

TEST_F(LayerList, TheBlockHeaderCollapsesTheListLikeAnyBlock)
{
    MakeList({{L"one", 1}});
    Click(mList->GetScreenPosition().mX + 100, mList->GetScreenPosition().mY + 3);
    EXPECT_TRUE(mList->mCollapsed);
    EXPECT_EQ(mList->mHeight, mList->mHeaderHeight);
    // The window and the bar are widget children, not rows: they stay.
    EXPECT_TRUE(mList->mView->mVisible);
    EXPECT_TRUE(mList->HasChild(mList->mScrollBar));
    EXPECT_EQ(mListener.mChanged, std::vector<PropertyBase*>{mRoot});
}
