// fuzz-libs: pavo_widgets
// A random widget tree on a real manager, fed random input while random handlers change the tree
// under it: they add, remove, move, hide, disable, raise, focus, capture-release, open and close
// modal layers and queue widgets for deletion from inside every event the manager delivers
// (enter, leave, move, press, release, drag, wheel, keys, characters, focus, update, attach,
// detach, reorder). Queued widgets are freed after each event, as the application's deferred
// deletion does. After every event:
//   - the manager names no widget outside its tree (hover, focus, capture, modal, popup, Ctrl+Tab,
//     every layer's saved focus and modal widget);
//   - every widget in the tree has its parent and the manager, is listed once, and its hover,
//     focus and press flags agree with the manager; widgets outside it have no manager;
//   - each widget got one enter per entry;
//   - in an update frame, every widget that no handler moved is updated exactly once; in a draw,
//     every widget in the tree that shows is drawn exactly once and no other is.
// Input bytes: an opcode, then its arguments, repeated (see Run). Handlers spend a budget per
// event, so handlers that keep triggering each other end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "framework/images/MemoryImage.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

using namespace Pavo;

namespace {

constexpr int32_t SCREEN_W = 100;
constexpr int32_t SCREEN_H = 80;
constexpr size_t MAX_WIDGETS = 24;
constexpr int ACTIONS_PER_EVENT = 24;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "WidgetStress: %s\n", what);
    std::abort();
}

class Bytes
{
public:
    Bytes(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool Empty() const { return mSize == 0; }
    uint8_t Next()
    {
        if (mSize == 0)
            return 0;
        --mSize;
        return *mData++;
    }

private:
    const uint8_t* mData;
    size_t mSize;
};

enum Kind
{
    K_UPDATE,
    K_ENTER,
    K_LEAVE,
    K_MOVE,
    K_DOWN,
    K_UP,
    K_DRAG,
    K_WHEEL,
    K_KEY_DOWN,
    K_KEY_UP,
    K_CHAR,
    K_FOCUS_GAINED,
    K_FOCUS_LOST,
    K_ATTACHED,
    K_DETACHED,
    K_ORDER,
    NUM_KINDS
};

enum Action
{
    A_NONE,
    A_ADD_NEW,
    A_REMOVE,
    A_MOVE,
    A_DELETE_LATER,
    A_TOGGLE_VISIBLE,
    A_TOGGLE_DISABLED,
    A_FOCUS,
    A_RELEASE_CAPTURE,
    A_RAISE,
    A_LOWER,
    A_BEGIN_MODAL,
    A_END_MODAL,
    A_SET_BOUNDS,
    A_RECHECK,
    A_REMOVE_ALL_CHILDREN,
    NUM_ACTIONS
};

struct Step
{
    uint8_t action = A_NONE;
    uint8_t target = 0;
    uint8_t other = 0;
    uint8_t param = 0;
};

class StressWidget;

struct World
{
    DefaultWidgetHost host;
    MemoryImage screen;
    WidgetManager manager{&host};
    std::vector<StressWidget*> pool;
    std::vector<StressWidget*> pendingDeletes;
    int budget = 0;
    bool quiet = false;

    World();
    ~World();
    StressWidget* Pick(uint8_t index) const;
    // The manager for index 0 (and whenever the pool is empty), else a widget.
    WidgetContainer* PickContainer(uint8_t index) const;
    StressWidget* Create(WidgetContainer* parent, uint8_t a, uint8_t b);
    void Perform(StressWidget* self, const Step& step);
    void SweepDeletes();
};

World* gWorld = nullptr;

class StressWidget : public Widget
{
public:
    Step mSteps[NUM_KINDS];
    int mUpdates = 0;
    int mTreeVisits = 0;
    int mDraws = 0;
    // A handler moved or added it (or an ancestor) during the current update frame.
    bool mTouched = false;
    // Enters minus leaves: one enter per entry.
    int mHoverBalance = 0;

    void Fire(Kind kind)
    {
        if (gWorld && !gWorld->quiet)
            gWorld->Perform(this, mSteps[kind]);
    }

    void Update() override
    {
        Widget::Update();
        ++mUpdates;
        Fire(K_UPDATE);
    }
    void UpdateTree(WidgetWalkFlags& flags) override
    {
        ++mTreeVisits;
        Widget::UpdateTree(flags);
    }
    // Drawing must not change the tree: no handler here.
    void Draw(Graphics&) override { ++mDraws; }
    void OnMouseEnter() override
    {
        ++mHoverBalance;
        Fire(K_ENTER);
    }
    void OnMouseLeave() override
    {
        --mHoverBalance;
        Fire(K_LEAVE);
    }
    void OnMouseMove(int32_t, int32_t) override { Fire(K_MOVE); }
    void OnMouseButtonDown(int32_t, int32_t, int32_t, int32_t) override { Fire(K_DOWN); }
    void OnMouseButtonUp(int32_t, int32_t, int32_t, int32_t) override { Fire(K_UP); }
    void OnMouseDrag(int32_t, int32_t) override { Fire(K_DRAG); }
    void OnMouseWheel(int32_t) override { Fire(K_WHEEL); }
    void OnKeyDown(int32_t key) override
    {
        Widget::OnKeyDown(key);
        Fire(K_KEY_DOWN);
    }
    void OnKeyUp(int32_t) override { Fire(K_KEY_UP); }
    void OnChar(char16_t) override { Fire(K_CHAR); }
    void OnFocusGained() override
    {
        Widget::OnFocusGained();
        Fire(K_FOCUS_GAINED);
    }
    void OnFocusLost() override
    {
        Widget::OnFocusLost();
        Fire(K_FOCUS_LOST);
    }
    void OnAttachedToManager(WidgetManager* manager) override
    {
        Widget::OnAttachedToManager(manager);
        Fire(K_ATTACHED);
    }
    void OnDetachedFromManager(WidgetManager* manager) override
    {
        Widget::OnDetachedFromManager(manager);
        Fire(K_DETACHED);
    }
    void OnOrderChanged() override { Fire(K_ORDER); }
};

void MarkTouched(WidgetContainer* node)
{
    if (auto* widget = dynamic_cast<StressWidget*>(node))
        widget->mTouched = true;
    for (Widget* child : node->mChildren)
        MarkTouched(child);
}

// The container would end up inside the widget: the caller would make a cycle.
bool Contains(const Widget* widget, const WidgetContainer* container)
{
    for (const WidgetContainer* node = container; node; node = node->mParent) {
        if (node == widget)
            return true;
    }
    return false;
}

World::World()
{
    screen.CreateBlank(SCREEN_W, SCREEN_H);
    manager.mScreenImage = &screen;
    manager.mWidth = SCREEN_W;
    manager.mHeight = SCREEN_H;
    manager.mLogicalRect = Rect(0, 0, SCREEN_W, SCREEN_H);
    manager.mWindowRect = Rect(0, 0, SCREEN_W, SCREEN_H);
    host.SetWidgetManager(&manager);
    SetWidgetHost(&host);
    gWorld = this;
}

World::~World()
{
    quiet = true;
    for (StressWidget* widget : pool) {
        if (widget->mParent)
            widget->mParent->RemoveChild(widget);
    }
    for (StressWidget* widget : pool)
        widget->RemoveAllChildren(false, false);
    for (StressWidget* widget : pool)
        delete widget;
    gWorld = nullptr;
    SetWidgetHost(nullptr);
}

StressWidget* World::Pick(uint8_t index) const
{
    return pool.empty() ? nullptr : pool[index % pool.size()];
}

WidgetContainer* World::PickContainer(uint8_t index) const
{
    if (pool.empty() || index % (pool.size() + 1) == 0)
        return const_cast<WidgetManager*>(&manager);
    return pool[index % (pool.size() + 1) - 1];
}

StressWidget* World::Create(WidgetContainer* parent, uint8_t a, uint8_t b)
{
    if (pool.size() >= MAX_WIDGETS)
        return nullptr;
    auto* widget = new StressWidget;
    widget->mPriority = (a >> 6) - 1;
    widget->mTakesFocusOnClick = (b & 0x80) != 0;
    widget->mMouseVisible = (b & 0x40) == 0 || (a & 1);
    widget->SetBounds((a & 0x3F) * SCREEN_W / 64, (b & 0x3F) * SCREEN_H / 64, 8 + a % 40, 8 + b % 30);
    pool.push_back(widget);
    widget->mTouched = true;
    if (parent)
        parent->AddChild(widget);
    return widget;
}

void World::Perform(StressWidget* self, const Step& step)
{
    if (step.action == A_NONE || budget <= 0)
        return;
    --budget;
    StressWidget* target = Pick(step.target);
    if (!target)
        return;
    // Remove, raise or lower the target within its parent, when it has one.
    auto inParent = [target](void (WidgetContainer::*change)(Widget*)) {
        if (!target->mParent)
            return;
        MarkTouched(target);
        (target->mParent->*change)(target);
    };
    switch (step.action % NUM_ACTIONS) {
    case A_ADD_NEW: {
        WidgetContainer* parent = PickContainer(step.other);
        Create(parent, step.param, static_cast<uint8_t>(step.target ^ step.other));
        break;
    }
    case A_REMOVE:
        inParent(&WidgetContainer::RemoveChild);
        break;
    case A_MOVE: {
        WidgetContainer* parent = PickContainer(step.other);
        if (Contains(target, parent))
            break;
        MarkTouched(target);
        // Either straight into the new place or out of the old one first.
        if ((step.param & 1) && target->mParent)
            target->mParent->RemoveChild(target);
        parent->AddChild(target);
        break;
    }
    case A_DELETE_LATER:
        inParent(&WidgetContainer::RemoveChild);
        pendingDeletes.push_back(target);
        break;
    case A_TOGGLE_VISIBLE:
        target->SetVisible(!target->mVisible);
        break;
    case A_TOGGLE_DISABLED:
        target->SetDisabled(!target->mDisabled);
        break;
    case A_FOCUS:
        manager.FocusWidget(step.param & 1 ? target : self);
        break;
    case A_RELEASE_CAPTURE:
        manager.ReleaseMouseCapture();
        break;
    case A_RAISE:
        inParent(&WidgetContainer::RaiseChild);
        break;
    case A_LOWER:
        inParent(&WidgetContainer::LowerChild);
        break;
    case A_BEGIN_MODAL: {
        // Dialogs are added before their layer opens; a handler of a leaving widget may still
        // open one on it, which the manager must let go of when the widget has left.
        StressWidget* modal = step.param & 1 ? target : self;
        if (modal->mManager)
            manager.BeginModal(modal);
        break;
    }
    case A_END_MODAL:
        if (!manager.mModalLayers.empty())
            manager.EndModal(manager.mModalLayers.back().mModalWidget);
        break;
    case A_SET_BOUNDS:
        target->SetBounds(step.other % SCREEN_W, step.param % SCREEN_H, 4 + step.target % 50, 4 + step.param % 40);
        break;
    case A_RECHECK:
        manager.RecheckMouseOver();
        break;
    case A_REMOVE_ALL_CHILDREN:
        MarkTouched(target);
        target->RemoveAllChildren(false, false);
        break;
    default:
        break;
    }
}

void World::SweepDeletes()
{
    std::vector<StressWidget*> pending;
    pending.swap(pendingDeletes);
    for (StressWidget* widget : pending) {
        auto it = std::find(pool.begin(), pool.end(), widget);
        // Queued twice, or put back into a tree by a later handler: it lives on.
        if (it == pool.end() || widget->mParent || widget->mManager)
            continue;
        pool.erase(it);
        quiet = true;
        widget->RemoveAllChildren(false, false);
        quiet = false;
        delete widget;
    }
}

void CollectTree(const World& world, const WidgetContainer* node, std::unordered_set<const Widget*>& tree)
{
    if (node->GetWalksInProgress() != 0)
        Fail("a walk left its cursor behind");
    for (const Widget* child : node->mChildren) {
        if (child->mParent != node)
            Fail("a child in the tree does not name its parent");
        if (child->mManager != &world.manager)
            Fail("a child in the tree has no manager");
        if (child->mLeaving)
            Fail("a widget in the tree is still marked as leaving");
        if (!tree.insert(child).second)
            Fail("a widget is listed twice in the tree");
        CollectTree(world, child, tree);
    }
}

std::unordered_set<const Widget*> Check(const World& world)
{
    const WidgetManager& m = world.manager;
    std::unordered_set<const Widget*> tree;
    CollectTree(world, &m, tree);
    auto known = [&](const Widget* widget) { return widget == nullptr || tree.count(widget) == 1; };
    if (!known(m.mHoverWidget))
        Fail("the hover widget is outside the tree");
    if (!known(m.mFocusWidget))
        Fail("the focus widget is outside the tree");
    if (!known(m.mCaptureWidget))
        Fail("the capture widget is outside the tree");
    if (!known(m.mModalWidget))
        Fail("the modal widget is outside the tree");
    if (!known(m.mPopupWidget) || !known(m.mCtrlTabWidget))
        Fail("the popup or Ctrl+Tab widget is outside the tree");
    for (const ModalLayerRecord& layer : m.mModalLayers) {
        if (!known(layer.mPreviousFocus))
            Fail("a modal layer saved a focus outside the tree");
        if (!known(layer.mPreviousModal))
            Fail("a modal layer saved a modal widget outside the tree");
    }
    for (const StressWidget* widget : world.pool) {
        // Listed once, by the container it names.
        size_t listed = 0;
        for (const StressWidget* other : world.pool)
            listed += other->HasChild(widget) ? 1 : 0;
        listed += m.HasChild(widget) ? 1 : 0;
        if (listed != (widget->mParent ? 1u : 0u) || (widget->mParent && !widget->mParent->HasChild(widget)))
            Fail("a widget's parent and the lists that hold it disagree");
        if (widget->mLeaving)
            Fail("a widget is still marked as leaving after the event");
        if (widget->mHoverBalance != (widget->mIsOver ? 1 : 0))
            Fail("a widget was entered twice, or left without being entered");
        if (tree.count(widget) == 0) {
            if (widget->mManager)
                Fail("a widget outside the tree still has the manager");
            if (widget->mIsOver || widget->mIsDown || widget->mHasFocus)
                Fail("a widget outside the tree still believes it is hovered, pressed or focused");
            continue;
        }
        if (widget->mIsOver != (widget == m.mHoverWidget))
            Fail("hover flag and hover widget disagree");
        if (widget->mHasFocus != (widget == m.mFocusWidget && m.mAppActive))
            Fail("focus flag and focus widget disagree");
        if (widget->mIsDown && widget != m.mCaptureWidget)
            Fail("a pressed widget does not hold the capture");
    }
    return tree;
}

bool ShowsOnScreen(const Widget* widget, const WidgetManager& manager)
{
    for (const WidgetContainer* node = widget; node && node != &manager; node = node->mParent) {
        if (!static_cast<const Widget*>(node)->mVisible)
            return false;
    }
    return true;
}

void UpdateFrame(World& world)
{
    const std::unordered_set<const Widget*> before = Check(world);
    for (StressWidget* widget : world.pool) {
        widget->mUpdates = 0;
        widget->mTreeVisits = 0;
        widget->mTouched = false;
    }
    world.manager.UpdateFrame();
    const std::unordered_set<const Widget*> after = Check(world);
    for (const StressWidget* widget : world.pool) {
        if (widget->mUpdates > 1)
            Fail("a widget was updated twice in one frame");
        if (widget->mTouched || !before.count(widget) || !after.count(widget))
            continue;
        if (widget->mUpdates != 1 || widget->mTreeVisits != 1)
            Fail("a widget no handler moved was skipped or visited twice by the update walk");
    }
}

void DrawScreen(World& world)
{
    const std::unordered_set<const Widget*> tree = Check(world);
    for (StressWidget* widget : world.pool)
        widget->mDraws = 0;
    world.manager.InvalidateAll();
    world.manager.DrawScreen();
    for (const StressWidget* widget : world.pool) {
        const int expected = tree.count(widget) && ShowsOnScreen(widget, world.manager) ? 1 : 0;
        if (widget->mDraws != expected)
            Fail("a widget was not drawn exactly once, or drawn outside the tree");
    }
}

void Run(World& world, Bytes& in)
{
    static const int32_t kClicks[] = {CLICK_LEFT, CLICK_LEFT_DOUBLE, CLICK_RIGHT, CLICK_RIGHT_DOUBLE, CLICK_MIDDLE};
    static const int32_t kReleases[] = {CLICK_LEFT, CLICK_RIGHT, CLICK_MIDDLE};
    WidgetManager& m = world.manager;
    int events = 0;
    while (!in.Empty() && events++ < 400) {
        world.budget = ACTIONS_PER_EVENT;
        const uint8_t op = in.Next();
        const uint8_t a = in.Next();
        const uint8_t b = in.Next();
        const int32_t x = a % (SCREEN_W + 10) - 5;
        const int32_t y = b % (SCREEN_H + 10) - 5;
        switch (op % 20) {
        case 0:
        case 1: m.OnMouseMove(x, y); break;
        case 2: m.OnMouseDown(x, y, kClicks[op / 20 % 5]); break;
        case 3: m.OnMouseUp(x, y, kReleases[op / 20 % 3]); break;
        case 4: m.OnMouseWheel(static_cast<int8_t>(a)); break;
        case 5: m.OnKeyDown(a); break;
        case 6: m.OnKeyUp(a); break;
        case 7: m.OnKeyChar(static_cast<char16_t>(a | (b << 8))); break;
        case 8: m.FocusWidget(world.Pick(a)); break;
        case 9:
            // Dialogs are added before their layer opens.
            if (StressWidget* widget = world.Pick(a); widget && m.IsInTree(widget))
                m.BeginModal(widget);
            break;
        case 10:
            if (!m.mModalLayers.empty())
                m.EndModal(m.mModalLayers.back().mModalWidget);
            break;
        case 11: UpdateFrame(world); break;
        case 12: DrawScreen(world); break;
        case 13: world.Create(world.PickContainer(op / 20), a, b); break;
        case 14:
            if (StressWidget* widget = world.Pick(a)) {
                // Arms one handler of a widget: kind, action, target, other, param.
                const uint8_t kind = b % NUM_KINDS;
                Step& step = widget->mSteps[kind];
                step.action = in.Next() % NUM_ACTIONS;
                step.target = in.Next();
                step.other = in.Next();
                step.param = in.Next();
            }
            break;
        case 15: m.OnMouseExit(); break;
        case 16:
            if (a & 1)
                m.OnAppActivated();
            else
                m.OnAppDeactivated();
            break;
        case 17: m.ReleaseMouseCapture(); break;
        case 18:
            if (StressWidget* widget = world.Pick(a)) {
                if (b & 1)
                    widget->SetVisible(!widget->mVisible);
                else
                    widget->SetDisabled(!widget->mDisabled);
            }
            break;
        case 19:
            if (StressWidget* widget = world.Pick(a)) {
                world.Perform(widget, Step{static_cast<uint8_t>(b % NUM_ACTIONS), in.Next(), in.Next(), in.Next()});
            }
            break;
        }
        Check(world);
        world.SweepDeletes();
        Check(world);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World world;
    Bytes in(data, size);
    // A few widgets to start from, placed by the first bytes.
    for (int i = 0; i < 4 && !in.Empty(); ++i) {
        const uint8_t a = in.Next();
        const uint8_t b = in.Next();
        world.Create(world.PickContainer(a >> 4), a, b);
    }
    Run(world, in);
    return 0;
}
