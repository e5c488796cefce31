// The inventory pool: its layout from the HUD, places, items put in with and without a flight,
// removal and closing up, the dock's magnifying, the slide, dragging out, highlighting with its
// glint, the mouse, drawing and the profile text.
#include "PoolTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ResourceManager.h"
#include "platform/win32/WinInput.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/QstFieldItemLayer.h"

#include <cmath>

using namespace Pavo;
using namespace QuestTest;

namespace {

// Extends the pool fixture with two helpers: pictures of single items, looked up by layer name in
// a layout of the "qp_items" layer set, and raising the panel until it is fully up. The layout is
// built on the first lookup and kept for the rest of the test.
class PoolDataTest : public PoolFixture
{
protected:
    // A picture of the items' layer set, as its own image.
    Image* ItemImage(const std::string& name)
    {
        // Built on the first call only, so every later lookup in the same test reads the same
        // layout and its images.
        if (!mItemImages)
            mItemImages = std::make_unique<GuiLayout>(LayerSet("qp_items"), true);
        GuiLayer* layer = mItemImages->FindLayer(name);
        // A missing name fails the test but does not stop it; the helper then returns nullptr
        // rather than reading through a null layer.
        EXPECT_NE(layer, nullptr) << name;
        return layer ? layer->mImage : nullptr;
    }
    void TearDown() override
    {
        // The cached layout is released before the base fixture's own teardown runs, so it is gone
        // before anything that fixture set up is shut down.
        mItemImages.reset();
        PoolFixture::TearDown();
    }
    std::unique_ptr<GuiLayout> mItemImages;

    // Brings the panel fully up with the mouse on the arrow.
    void RaisePanel()
    {
        // With the panel at (100, 500), this screen point lies at (200, 90) inside it, below the
        // top of the arrow at y 85. The flight test later expects flights to end at this same
        // point.
        MouseTo(300, 590);
        ASSERT_TRUE(mPool->mMouseOver);
        // A slide fraction of 0 means fully up and 1 means fully down, so this waits for the rise
        // to finish.
        ASSERT_TRUE(StepUntil([&] { return mPool->mSlideFraction == 0.0f; }));
    }
};

// Bound to the pool's hover delegate. It keeps every text shown, in order, but only the duration
// of the last call.
class HoverRecorder
{
public:
    void Show(const std::wstring& text, float seconds)
    {
        mTexts.push_back(text);
        mSeconds = seconds;
    }
    std::vector<std::wstring> mTexts;
    float mSeconds = 0;
};

// Bound as the pool's drag permission. It records each item and state it is asked about and
// answers with mAllow, so a test can refuse a pick and then count how often it was asked.
class PickGate
{
public:
    bool Allow(QstItem* item, QstItemState* state)
    {
        mAsked.emplace_back(item, state);
        return mAllow;
    }
    bool mAllow = true;
    std::vector<std::pair<QstItem*, QstItemState*>> mAsked;
};

// A saved pool of `count` coins on one line.
std::string PoolOfPlaces(int count)
{
    std::string text = "<Pool>";
    for (int i = 0; i < count; ++i)
        text += "<PoolPlace item=\"qppool:coin\" item_state=\"pool\"/>";
    return text + "</Pool>";
}

} // namespace

TEST_F(PoolDataTest, LayoutComesFromTheHudLayers)
{
    MakePool();
    // The panel's layout numbers, checked one by one below, come from the fixture's HUD layers:
    // panel, arrow, first place, place width, gap and strip.
    EXPECT_EQ(mPool->mPanelX, 100);
    EXPECT_EQ(mPool->mPanelY, 500);
    EXPECT_EQ(mPool->mPanelWidth, 400);
    EXPECT_EQ(mPool->mPanelHeight, 100) << "down to the bottom of the 600-pixel screen";
    EXPECT_EQ(mPool->mArrowX, 180);
    EXPECT_EQ(mPool->mArrowY, 85);
    EXPECT_EQ(mPool->mFirstPlaceX, 30);
    EXPECT_EQ(mPool->mFirstPlaceY, 10);
    EXPECT_EQ(mPool->mPlaceWidth, 60);
    EXPECT_EQ(mPool->mGap, 10);
    EXPECT_EQ(Rect(mPool->mStripX, mPool->mStripY, mPool->mStripWidth, mPool->mStripHeight),
              Rect(20, 0, 350, 70));
    // Seven places at rest with their gaps fill the strip.
    EXPECT_FLOAT_EQ(7 * (60 * mPool->mRestScale + 10), 350.0f);
    // Worked numbers: 350 / 7 = 50 per place with its gap, and 50 − 10 = 40 = 60 × rest, so rest
    // is 2/3. The neighbour scale is then halfway to full size, (1 + 2/3) / 2 = 5/6.
    EXPECT_FLOAT_EQ(mPool->mNeighbourScale, (1 + mPool->mRestScale) / 2);
    // A new pool has five places, all empty.
    EXPECT_EQ(mPool->mPlaces.size(), 5u);
    EXPECT_EQ(ItemCount(), 0);
    EXPECT_EQ(mPool->mSlideFraction, 1.0f) << "a new pool starts down";
    EXPECT_EQ(LogCount("inventory/"), 0) << mLog;
}

// Builds the pool by hand over an empty layout. Every use below (putting, updating, drawing, hit
// testing, pressing) must then run on the fallback values without producing NaN or infinity.
TEST_F(PoolDataTest, MissingLayersAreLoggedOnceAndNothingDividesByZero)
{
    GuiLayout empty;
    // Replaces the fixture's pool. mLayout points at the local `empty`, so the pool must be
    // destroyed before `empty` goes out of scope; the reset at the end of this test does that.
    mPool = std::make_unique<QstPoolData>();
    mPool->mLayout = &empty;
    mPool->InitLayout();
    // Each name is matched with its quotes, so a count of 1 means that exact layer was reported
    // once, not once per use.
    for (const char* name : {"inventory/inventory", "inventory/place", "inventory/lowarrow",
                             "inventory/lowerline", "inventory/1", "inventory/2"})
        EXPECT_EQ(LogCount(std::string("\"") + name + "\""), 1) << name << "\n" << mLog;
    // With no strip to fill, both scales fall back to 1 instead of dividing by a zero width.
    EXPECT_EQ(mPool->mRestScale, 1.0f);
    EXPECT_EQ(mPool->mNeighbourScale, 1.0f);
    PutAtOnce("key");
    // Half a second of updates, enough for the slide and the places to move away from their
    // starting values.
    for (int i = 0; i < 50; ++i)
        mPool->Update(0.01f);
    for (const QstPoolPlace& place : mPool->mPlaces) {
        EXPECT_TRUE(std::isfinite(place.mX) && std::isfinite(place.mWidth));
        ASSERT_TRUE(place.mItem == nullptr || std::isfinite(place.mItem->mFitScale));
    }
    MemoryImage screen;
    Fill(screen, 400, 100, 0xFF000000u);
    Graphics g(&screen);
    mPool->Draw(g);
    EXPECT_FALSE(mPool->HitTest(0, 0));
    // With no layers, there are no places to take an item from.
    mPool->MouseDown(30, 30, 1, 1);
    EXPECT_EQ(mPool->mHeldDrag, nullptr);
    mPool.reset();
}

TEST_F(PoolDataTest, PanelRisesOverTheArrowAndSinksThreeIdleSecondsAfterTheMouseLeft)
{
    MakePool();
    // One second of updates with the mouse never over the panel leaves it down.
    for (int i = 0; i < 100; ++i)
        Step();
    EXPECT_EQ(mPool->mSlideFraction, 1.0f) << "idle from the start";
    RaisePanel();
    MouseTo(400, 100);
    EXPECT_FALSE(mPool->mMouseOver);
    // 2.5 s, still short of the three idle seconds in the test's name. The wait that follows must
    // then reach fully down.
    for (int i = 0; i < 250; ++i)
        Step();
    EXPECT_EQ(mPool->mSlideFraction, 0.0f) << "still up 2.5 s after the mouse left";
    EXPECT_TRUE(StepUntil([&] { return mPool->mSlideFraction == 1.0f; }));
}

TEST_F(PoolDataTest, ItemsPutWithoutFlightShowAtOnceAndASixthAppendsAPlace)
{
    WriteLang(L"[PoolItems]\r\nqppool:key_pool=Old key\r\n");
    MakePool();
    for (const char* name : {"key", "cup", "gem", "lamp", "book"})
        PutAtOnce(name);
    EXPECT_EQ(mPool->mPlaces.size(), 5u);
    // Five items fill the five starting places; the sixth has no free place, so a place is
    // appended for it.
    PutAtOnce("coin");
    ASSERT_EQ(mPool->mPlaces.size(), 6u);
    EXPECT_EQ(IndexOf("coin"), 5);
    for (const QstPoolPlace& place : mPool->mPlaces) {
        ASSERT_NE(place.mItem, nullptr);
        EXPECT_TRUE(place.mItem->mShown);
        EXPECT_EQ(place.mItem->mStateDraw->mState->mName, "pool");
        // Putting an item in also sets the scene item itself to the given state, not only the
        // pool's picture of it.
        EXPECT_EQ(place.mItem->mItem->mCurrentState->mName, "pool") << "the item left the scene";
    }
    EXPECT_TRUE(mPool->ContainsItem(Item("coin")));
    EXPECT_FALSE(mPool->ContainsItem(Item("rope")));
    // A null item is answered as absent rather than matched.
    EXPECT_FALSE(mPool->ContainsItem(nullptr));
    EXPECT_EQ(mPool->mPlaces[0].mItem->mDisplayName, L"Old key");
    EXPECT_EQ(mPool->mPlaces[1].mItem->mDisplayName, L"???");
    // Puts at once give no fly to the ext board, so every entry is shown right away.
    EXPECT_TRUE(mWidget->mExtBoard->mItems.empty()) << "nothing flew";
}

TEST_F(PoolDataTest, DestinationItemsAndBadPutsChangeNoPlace)
{
    MakePool();
    PutAtOnce("key");
    // Into the key's entry: nothing new, the key's picture stays.
    mPool->PutItem(Item("cup"), "pool", "", Item("key"), true, nullptr, nullptr);
    EXPECT_FALSE(mPool->ContainsItem(Item("cup")));
    EXPECT_EQ(Item("cup")->mCurrentState->mName, "pool");
    EXPECT_EQ(mPool->mPlaces[0].mItem->mItem, Item("key"));
    // A destination not in the pool: logged, an empty place appended, nothing put in.
    mPool->PutItem(Item("gem"), "pool", "", Item("rope"), true, nullptr, nullptr);
    EXPECT_EQ(LogCount("Item \"rope\" in pool not found"), 1) << mLog;
    EXPECT_EQ(mPool->mPlaces.size(), 6u);
    EXPECT_EQ(ItemCount(), 1);
    // No item, and a state the item lacks: logged, nothing held.
    mPool->PutItem(nullptr, "pool", "", nullptr, true, nullptr, nullptr);
    EXPECT_EQ(LogCount("QstPoolData::PutItem: no item"), 1) << mLog;
    mPool->PutItem(Item("ghost"), "pool", "", nullptr, false, nullptr, nullptr);
    EXPECT_EQ(LogCount("has no state \"pool\""), 1) << mLog;
    EXPECT_EQ(ItemCount(), 1);
    EXPECT_TRUE(mWidget->mExtBoard->mItems.empty());
}

TEST_F(PoolDataTest, RefreshShowsTheItemsNewStateInItsFirstPlace)
{
    MakePool();
    PutAtOnce("key");
    QstItem* key = Item("key");
    // Changing the item's state alone does not change the pool's picture; the pool keeps drawing
    // the state it recorded until RefreshItem is called.
    key->SetState("normal", true);
    EXPECT_EQ(mPool->mPlaces[0].mItem->mStateDraw->mState->mName, "pool");
    mPool->RefreshItem(key);
    EXPECT_EQ(mPool->mPlaces[0].mItem->mStateDraw->mState->mName, "normal");
    // Refreshing an item the pool does not hold does not add it.
    mPool->RefreshItem(Item("cup"));
    EXPECT_EQ(ItemCount(), 1);
}

TEST_F(PoolDataTest, AFlyingItemShowsWhenItsFlightArrives)
{
    MakePool();
    Step();
    QstItem* key = Item("key");
    const RectF bounds = key->mCurrentState->GetBounds();
    // With the fifth argument false, the put goes by flight. One QstPoolItemFly appears on the ext
    // board, and the place's entry waits, hidden.
    mPool->PutItem(key, "pool", "", nullptr, false, nullptr, nullptr);
    ASSERT_EQ(mWidget->mExtBoard->mItems.size(), 1u);
    auto* fly = dynamic_cast<QstPoolItemFly*>(mWidget->mExtBoard->mItems[0]);
    ASSERT_NE(fly, nullptr);
    EXPECT_EQ(fly->mStart.mX, bounds.mX + bounds.mWidth * 0.5f);
    EXPECT_EQ(fly->mStart.mY, bounds.mY + bounds.mHeight * 0.5f);
    // The end is the screen point (300, 590), the same spot RaisePanel points the mouse at.
    EXPECT_EQ(fly->mEnd.mX, 300.0f);
    EXPECT_EQ(fly->mEnd.mY, 590.0f);
    const float dx = fly->mEnd.mX - fly->mStart.mX;
    const float dy = fly->mEnd.mY - fly->mStart.mY;
    // The expected speed is 500 pixels a second. For example, a distance of 250 pixels gives a
    // duration of 0.5 s, about 50 updates.
    const float duration = std::sqrt(dx * dx + dy * dy) / 500.0f;
    // The flight adds 0.01 per update until it reaches the duration.
    int updates = 0;
    // Counts the updates by adding 0.01 in float, the same way the flight adds it, so float
    // rounding cannot shift the expected arrival by one update.
    for (float elapsed = 0; elapsed < duration; elapsed += 0.01f)
        ++updates;
    QstPoolItem* entry = mPool->mPlaces[0].mItem;
    ASSERT_NE(entry, nullptr);
    for (int i = 0; i < updates - 1; ++i)
        Step();
    EXPECT_FALSE(entry->mShown) << "still flying after " << updates - 1 << " updates";
    // Midway through the flight, the point is lower on the screen than the start, on its way down
    // to the panel.
    EXPECT_GT(fly->mFlight.mPoint.mY, fly->mStart.mY);
    Step();
    EXPECT_TRUE(entry->mShown);
    EXPECT_TRUE(mWidget->mExtBoard->mItems.empty()) << "the arrived fly is deleted";
}

TEST_F(PoolDataTest, FlightStartsAtTheFlyFromItemOrPoint)
{
    MakePool();
    QstItem* lamp = Item("lamp");
    const RectF lampBounds = lamp->mCurrentState->GetBounds();
    const Vector2F point(12, 34);
    // The from-item, when given, wins over the point: the flight then starts at the lamp's centre.
    // With no from-item, the flight starts at the point itself.
    struct Case
    {
        const char* item;
        QstItem* from;
        const Vector2F* point;
        Vector2F start;
    } cases[] = {
        {"key", lamp, &point,
         Vector2F(lampBounds.mX + lampBounds.mWidth * 0.5f, lampBounds.mY + lampBounds.mHeight * 0.5f)},
        {"cup", nullptr, &point, point},
    };
    for (const Case& c : cases) {
        mPool->PutItem(Item(c.item), "pool", "", nullptr, false, c.from, c.point);
        auto* fly = dynamic_cast<QstPoolItemFly*>(mWidget->mExtBoard->mItems.back());
        ASSERT_NE(fly, nullptr);
        EXPECT_EQ(fly->mStart.mX, c.start.mX) << c.item;
        EXPECT_EQ(fly->mStart.mY, c.start.mY) << c.item;
    }
}

TEST_F(PoolDataTest, AnArrivalTouchesOnlyEntriesALivePoolStillHolds)
{
    // The flights go to this test's own board, fed through the ext item listener, so they outlive
    // both the entry that is removed and the pool that is reset.
    MakePool(false);
    QstPoolExtBoard board;
    mPool->AddExtItemListener(Delegate<void(QstPoolItemExtBase*)>(&board, &QstPoolExtBoard::AddItem));
    // Removed while flying.
    mPool->PutItem(Item("key"), "pool", "", nullptr, false, nullptr, nullptr);
    mPool->RemoveItem(Item("key"));
    // The pool itself goes while the next one flies.
    mPool->PutItem(Item("cup"), "pool", "", nullptr, false, nullptr, nullptr);
    ASSERT_EQ(board.mItems.size(), 2u);
    mPool.reset();
    // Bounded at 1000 updates (10 s), so a flight that never ends fails the expectation instead of
    // hanging the run.
    for (int i = 0; i < 1000 && !board.mItems.empty(); ++i)
        board.Update(0.01f);
    EXPECT_TRUE(board.mItems.empty());
}

TEST_F(PoolDataTest, AFlyDeletedOnItsWayStillArrivesOnce)
{
    MakePool();
    mPool->PutItem(Item("key"), "pool", "", nullptr, false, nullptr, nullptr);
    QstPoolItem* entry = mPool->mPlaces[0].mItem;
    EXPECT_FALSE(entry->mShown);
    // Removing the widget and destroying it takes its ext board with it. The flight still in the
    // air then ends at once, and its entry is shown.
    mManager->RemoveChild(mWidget.get());
    mWidget.reset();
    EXPECT_TRUE(entry->mShown) << "the flight's end came with its board";

    class Counter
    {
    public:
        // Matches the arrival delegate's signature and only counts the calls.
        void Arrived(QstPoolItem*, uint64_t) { ++mCount; }
        int mCount = 0;
    } counter;
    {
        // 50 pixels at 500 pixels a second takes 0.1 s, about ten updates, so twenty updates are
        // sure to arrive.
        QstPoolItemFly fly(Item("cup"), "pool", Vector2F(0, 0), Vector2F(0, 50), "");
        fly.mArrival.Bind(&counter, &Counter::Arrived);
        for (int i = 0; i < 20; ++i)
            fly.Update(0.01f);
        EXPECT_EQ(counter.mCount, 1);
        EXPECT_TRUE(fly.mDone);
    }
    EXPECT_EQ(counter.mCount, 1) << "an arrived fly does not report again when deleted";
    {
        QstPoolItemFly still(Item("gem"), "pool", Vector2F(5, 5), Vector2F(5, 5), "");
        still.mArrival.Bind(&counter, &Counter::Arrived);
        // Start and end are the same point: a zero duration, so even an update of 0 s completes
        // the flight.
        still.Update(0.0f);
        EXPECT_EQ(counter.mCount, 2) << "a flight of no length arrives on its first update";
        EXPECT_EQ(still.GetProgress(), 1.0f);
    }
    EXPECT_EQ(counter.mCount, 2);
}

// The arrival action belongs to the scene of the item flown, whichever scene is current: none (a
// game resumed inside a level), that scene, or another one.
TEST_F(PoolDataTest, AnArrivalActionRunsInTheScenesOfItsItemWhenTheFlightEnds)
{
    using Store = GameControllerDer<QstScene, GameControllerCommon, StoreAll>;
    QstGameControllerScene* store = QstGameControllerScene::Instance();
    for (const char* current : {"", "qppool", "elsewhere"}) {
        SCOPED_TRACE(std::string("current scene \"") + current + "\"");
        MakePool();
        // The "after_key" action is expected to put the gem into "pool", so the gem first goes to
        // "normal". That way its change can only come from the arrival action.
        Item("gem")->SetState("normal", true);
        store->Store::SetCurrentName(current);
        mPool->PutItem(Item("key"), "pool", "after_key", nullptr, false, nullptr, nullptr);
        Step();
        EXPECT_EQ(Item("gem")->mCurrentState->mName, "normal") << "not before the arrival";
        ASSERT_TRUE(StepUntil([&] { return mWidget->mExtBoard->mItems.empty(); }));
        QstScene* scene = store->FindLevel("qppool");
        ASSERT_NE(scene, nullptr);
        // Runs the item's own scene, "qppool", up to ten times so that the queued action gets its
        // turn, whatever the current scene is.
        for (int i = 0; i < 10 && Item("gem")->mCurrentState->mName != "pool"; ++i)
            scene->RunActions(0.01f);
        EXPECT_EQ(Item("gem")->mCurrentState->mName, "pool");
        EXPECT_EQ(LogCount("arrival action"), 0) << mLog;
        // Each round removes and destroys its widget, so the next MakePool starts with a fresh
        // board.
        mManager->RemoveChild(mWidget.get());
        mWidget.reset();
    }
    // No current scene for the tests after this one.
    store->Store::SetCurrentName("");
    // Clears both the current name and the recent scenes, so GetCurrentScene has nothing to fall
    // back on.
    store->mRecentScenes.clear();
    EXPECT_EQ(store->GetCurrentScene(), nullptr);
}

TEST_F(PoolDataTest, RemovedItemsLeaveHolesUntilThePanelIsDown)
{
    MakePool();
    // Seven items: five fill the starting places and two more are appended.
    for (const char* name : {"key", "cup", "gem", "lamp", "book", "coin", "rope"})
        PutAtOnce(name);
    RaisePanel();
    // While the panel is up, the two removed items leave empty places, at indices 1 and 4, rather
    // than shifting the others.
    mPool->RemoveItem(Item("cup"));
    mPool->RemoveItem(Item("book"));
    EXPECT_FALSE(mPool->ContainsItem(Item("cup")));
    for (int i = 0; i < 100; ++i)
        Step();
    ASSERT_EQ(mPool->mPlaces.size(), 7u) << "the holes stay while the panel is up";
    EXPECT_EQ(mPool->mPlaces[1].mItem, nullptr);
    EXPECT_EQ(mPool->mPlaces[4].mItem, nullptr);
    MouseTo(400, 100);
    ASSERT_TRUE(StepUntil([&] { return mPool->mSlideFraction == 1.0f; }));
    // The compaction runs on the update after the panel is fully down: seven places less two holes
    // leaves five, in the old order.
    Step();
    ASSERT_EQ(mPool->mPlaces.size(), 5u);
    const char* expected[] = {"key", "gem", "lamp", "coin", "rope"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(IndexOf(expected[i]), i) << expected[i];
    EXPECT_FALSE(mPool->mCompactPending);
    // Fewer items than five still leave five places.
    mPool->RemoveItem(Item("key"));
    mPool->RemoveItem(Item("gem"));
    Step();
    EXPECT_EQ(mPool->mPlaces.size(), 5u);
    EXPECT_EQ(IndexOf("lamp"), 0);
}

TEST_F(PoolDataTest, PlacesMagnifyOnlyOnBoardsBuiltWithEightOrMore)
{
    MakePool();
    Step();
    for (const char* name : {"key", "cup", "gem", "lamp", "book", "coin", "rope", "box"})
        PutAtOnce(name);
    RaisePanel();
    // Points the mouse at the centre of the third place, counted from zero.
    MouseTo(PlaceCentre(2).mX, PlaceCentre(2).mY);
    for (int i = 0; i < 200; ++i)
        Step();
    // The pool was built while it had five places, so none of them magnifies.
    for (const QstPoolPlace& place : mPool->mPlaces)
        EXPECT_EQ(place.mScale, 1.0f) << "built with five places: no magnifying";

    // Rebuilding the layout with eight places shrinks places at rest to mRestScale, which turns
    // magnifying on.
    mPool->InitLayout();
    const float rest = mPool->mRestScale;
    ASSERT_LT(rest, 1.0f);
    for (int i = 0; i < 300; ++i)
        Step();
    // The mouse is made relative to the panel. Because the places shifted when they shrank, the
    // place under the mouse is looked up again rather than assumed to be index 2.
    const Vector2F mouse(static_cast<float>(mManager->mMouseX - mPool->mPanelX),
                         static_cast<float>(mManager->mMouseY - mPool->mPanelY));
    const int over = mPool->FindPlaceAt(mouse.mX, mouse.mY);
    // Keeping the place under the mouse within 1 to 6 gives it a neighbour on each side among the
    // eight places.
    ASSERT_GE(over, 1);
    ASSERT_LE(over, 6);
    for (int i = 0; i < 8; ++i) {
        // With the layout's numbers, the place under the mouse is 60 wide, its two neighbours are
        // 50 wide (5/6 scale), and the rest are 40 wide (2/3 scale).
        const float expected = i == over ? 1.0f : (std::abs(i - over) == 1 ? mPool->mNeighbourScale : rest);
        EXPECT_FLOAT_EQ(mPool->mPlaces[i].mScale, expected) << "place " << i << ", mouse over " << over;
        EXPECT_FLOAT_EQ(mPool->mPlaces[i].mWidth, 60 * expected);
    }
}

TEST_F(PoolDataTest, OverPlaceRuleSharesTheGapsBetweenNeighbours)
{
    MakePool();
    // The panel is put straight up so the places sit at their unslid positions.
    mPool->mSlideFraction = 0.0f;
    mPool->mHighlightTimer = 100.0f;
    Step();
    // Places at x 30, 100, 170 ... (60 wide, gap 10), y 10 to 70.
    struct Case
    {
        float x, y;
        int place;
    } cases[] = {
        {30, 10, 0},  {89, 69, 0},  {94, 40, 0},  {95, 40, 1},  {99, 40, 1},   {100, 40, 1},
        {25, 40, -1}, {30, 70, -1}, {19, 40, -1}, {369, 40, 4}, {370, 40, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mPool->FindPlaceAt(c.x, c.y), c.place) << c.x << "," << c.y;
    // Slid down by 100: the same places answer 100 pixels lower.
    mPool->mSlideFraction = 1.0f;
    // Forced hidden keeps the update from raising the panel again, so the slide stays at 100
    // pixels, the full panel height.
    mPool->mForcedHidden = true;
    Step();
    EXPECT_EQ(mPool->FindPlaceAt(95, 140), 1);
    EXPECT_EQ(mPool->FindPlaceAt(95, 40), -1);
}

TEST_F(PoolDataTest, DraggedItemStaysHeldWhereItWasTakenAndASecondClickGivesItBack)
{
    MakePool();
    Step();
    PutAtOnce("key");
    PutAtOnce("lamp");
    PickGate gate;
    // The gate is asked before any pick; the first press below is refused.
    mPool->mDragPermission.Bind(&gate, &PickGate::Allow);
    RaisePanel();
    const Point key = PlaceCentre(0);
    MouseTo(key.mX, key.mY);
    gate.mAllow = false;
    mManager->OnMouseDown(key.mX, key.mY, 1);
    mManager->OnMouseUp(key.mX, key.mY, 1);
    ASSERT_EQ(gate.mAsked.size(), 1u);
    EXPECT_EQ(gate.mAsked[0].first, Item("key"));
    // The gate is asked about the item with the state the pool holds it in.
    EXPECT_EQ(gate.mAsked[0].second->mName, "pool");
    EXPECT_EQ(mPool->mHeldDrag, nullptr) << "refused";
    gate.mAllow = true;

    MemoryImage cursor;
    Fill(cursor, 4, 4, 0xFF00FF00u);
    // The key (30 x 20, drawn at full size in its place) taken at a point given from its middle, then
    // carried to (400, 200): that point of it lies under the pointer, and the item cursor just above
    // and left of the pointer, drawn as Graphics draws both pictures there.
    const struct
    {
        const char* what;
        int dx, dy;
        // Expected left and top are 400 − 15 − dx and 200 − 10 − dy. For example, dx 7 and dy −4
        // give 378 and 194. In the "beside it" case, dx 25 is past the key's half width of 15 and
        // is held at 15: 400 − 15 − 15 = 370.
        float left, top;
    } cases[] = {
        {"its middle", 0, 0, 385.0f, 190.0f},
        {"right of and above the middle", 7, -4, 378.0f, 194.0f},
        {"left of and below it", -12, 9, 397.0f, 181.0f},
        // The place's margin beside the picture: held at the picture's nearest edge.
        {"beside it", 25, 0, 370.0f, 190.0f},
    };
    for (const auto& c : cases) {
        MouseTo(key.mX + c.dx, key.mY + c.dy);
        mManager->OnMouseDown(key.mX + c.dx, key.mY + c.dy, 1);
        mManager->OnMouseUp(key.mX + c.dx, key.mY + c.dy, 1);
        ASSERT_NE(mPool->mHeldDrag, nullptr) << c.what;
        EXPECT_EQ(mPool->GetHeldItem(), Item("key"));
        EXPECT_EQ(IndexOf("key"), 0) << "the item stays in its place";
        QstPoolItemDrag* drag = mPool->mHeldDrag;
        // The key, 30 by 20, already fits 60 by 60 and is carried at full size.
        EXPECT_EQ(drag->mDragScale, 1.0f);

        MouseTo(400, 200);
        // The drag fades in; it is drawn and compared only once it is fully opaque.
        ASSERT_TRUE(StepUntil([&] { return drag->mAlpha == 1.0f; }));
        EXPECT_FALSE(drag->mDone);
        // The green 4 × 4 cursor is set only around this one draw, so no other drawing picks it
        // up. The reference draws it at (399, 197), one pixel left of and three above the pointer.
        IMAGE_CURSOR_ITEM = &cursor;
        MemoryImage screen;
        Fill(screen, 800, 600, 0xFF000000u);
        Graphics g(&screen);
        mWidget->mExtBoard->Draw(g);
        MemoryImage expected;
        Fill(expected, 800, 600, 0xFF000000u);
        {
            Graphics reference(&expected);
            reference.mColor = Color::White;
            reference.mColorizeImages = true;
            reference.DrawImageSubpixel(ItemImage("room/key"), c.left, c.top);
            reference.DrawImageAt(&cursor, 399, 197);
        }
        IMAGE_CURSOR_ITEM = nullptr;
        EXPECT_EQ(Pixels(screen), Pixels(expected)) << c.what;
        // The red key inside its box, nothing left of or above it.
        const int left = static_cast<int>(c.left);
        const int top = static_cast<int>(c.top);
        // The mask keeps alpha, green and blue. An opaque result with no green or blue, together
        // with the next check, means the pixel is red.
        EXPECT_EQ(screen.GetPixelAt(left + 3, top + 3) & 0xFF00FFFFu, 0xFF000000u) << c.what << ": red inside";
        EXPECT_NE(screen.GetPixelAt(left + 3, top + 3), 0xFF000000u) << c.what;
        EXPECT_EQ(screen.GetPixelAt(left - 1, top + 10), 0xFF000000u) << c.what;
        EXPECT_EQ(screen.GetPixelAt(left + 15, top - 1), 0xFF000000u) << c.what;
        // The last case keeps the item held and leaves the loop, so the give-back click below acts
        // on that drag.
        if (&c == &cases[std::size(cases) - 1])
            break;
        // Given back over the pool; the drag fades out.
        MouseTo(key.mX, key.mY);
        mManager->OnMouseDown(key.mX, key.mY, 1);
        mManager->OnMouseUp(key.mX, key.mY, 1);
        ASSERT_EQ(mPool->mHeldDrag, nullptr);
        ASSERT_TRUE(StepUntil([&] { return mWidget->mExtBoard->mItems.empty(); }));
    }
    QstPoolItemDrag* drag = mPool->mHeldDrag;
    ASSERT_NE(drag, nullptr);

    // Back over the pool: the next click gives the item back and takes nothing new.
    MouseTo(key.mX, key.mY);
    mManager->OnMouseDown(key.mX, key.mY, 1);
    mManager->OnMouseUp(key.mX, key.mY, 1);
    EXPECT_EQ(mPool->mHeldDrag, nullptr);
    EXPECT_TRUE(drag->mReleased);
    // One refused ask, plus one ask for each of the four takes. Giving the item back asks nothing.
    EXPECT_EQ(gate.mAsked.size(), 1u + std::size(cases));
    ASSERT_TRUE(StepUntil([&] { return mWidget->mExtBoard->mItems.empty(); }));
    EXPECT_EQ(IndexOf("key"), 0);

    // A large item is drawn to fit 60 x 60.
    QstPoolItemDrag lamp(Item("lamp"));
    // The lamp is larger than a place, so it is scaled down, to 0.75, to fit 60 by 60.
    EXPECT_FLOAT_EQ(lamp.mDragScale, 0.75f);
}

namespace {
// Stands for the scene under the panel: counts the presses that reach it.
class PressesBeneath : public Widget
{
public:
    // Receives any press the pool lets through to the widgets beneath it.
    void OnMouseButtonDown(int32_t, int32_t, int32_t, int32_t) override { ++mPresses; }
    int mPresses = 0;
};
} // namespace

// The panel sinks three seconds after the pointer left; a player heading back for a place presses
// where it was. While it sinks that press is the pool's, and the panel comes back up under the
// pointer; once down, the place it leaves is the scene's again.
TEST_F(PoolDataTest, APressWhereTheSinkingPanelWasIsThePoolsNotTheScenes)
{
    PressesBeneath scene;
    scene.SetBounds(0, 0, 800, 600);
    mManager->AddChild(&scene);
    MakePool();
    PutAtOnce("key");
    RaisePanel();
    const Point key = PlaceCentre(0);
    MouseTo(400, 100);
    // Sunk past the place's middle: the panel drawn no longer covers the point.
    ASSERT_TRUE(StepUntil([&] { return mPool->GetSlideOffset() > key.mY - mPool->mPanelY + 2; }));
    ASSERT_LT(mPool->mSlideFraction, 1.0f);
    MouseTo(key.mX, key.mY);
    // The press still goes to the pool because the sinking panel counts the pointer as over it.
    EXPECT_TRUE(mPool->mMouseOver);
    mManager->OnMouseDown(key.mX, key.mY, 1);
    mManager->OnMouseUp(key.mX, key.mY, 1);
    EXPECT_EQ(scene.mPresses, 0);
    // The pool's press stops the sink and sends the panel back up.
    EXPECT_TRUE(StepUntil([&] { return mPool->mSlideFraction == 0.0f; })) << "back up under the pointer";
    // Up, its place takes the key.
    MouseTo(key.mX, key.mY);
    mManager->OnMouseDown(key.mX, key.mY, 1);
    mManager->OnMouseUp(key.mX, key.mY, 1);
    // The first click takes the key and the second gives it back, so no drag is left over for the
    // last part.
    EXPECT_EQ(mPool->GetHeldItem(), Item("key"));
    mManager->OnMouseDown(key.mX, key.mY, 1);
    mManager->OnMouseUp(key.mX, key.mY, 1);
    ASSERT_EQ(mPool->mHeldDrag, nullptr);
    // Down and at rest, the point above the lowered panel belongs to the scene.
    MouseTo(400, 100);
    ASSERT_TRUE(StepUntil([&] { return mPool->mSlideFraction == 1.0f; }));
    MouseTo(key.mX, key.mY);
    // Fully down and at rest, the point (160, 540) is above the panel's top at 600, so the scene
    // below gets the next press.
    EXPECT_FALSE(mPool->mMouseOver);
    mManager->OnMouseDown(key.mX, key.mY, 1);
    mManager->OnMouseUp(key.mX, key.mY, 1);
    EXPECT_EQ(scene.mPresses, 1);
    mManager->RemoveChild(&scene);
}

// A close-up's buttons over the panel's place stay seen and pressable: the raised panel stops below
// the area kept clear, and its picture, hit test and places all move together.
TEST_F(PoolDataTest, TheRaisedPanelStopsBelowTheAreaKeptClear)
{
    MakePool();
    Step();
    PutAtOnce("key");
    RaisePanel();
    ASSERT_EQ(mPool->GetSlideOffset(), 0.0f);
    ASSERT_TRUE(mPool->HitTest(200, 30));
    const float placeTop = mPool->mPlaces[0].mY;
    // Panel at (100, 500), 400 wide, slid at most 100 down.
    const struct
    {
        const char* what;
        Rect clear;
        float offset;
    } cases[] = {
        {"over the panel", Rect(250, 480, 100, 60), 40.0f},
        {"over its left edge only", Rect(60, 450, 41, 70), 20.0f},
        {"beside it", Rect(500, 480, 50, 60), 0.0f},
        {"above it", Rect(250, 400, 100, 100), 0.0f},
        {"reaching below its lowered place", Rect(250, 480, 100, 200), 100.0f},
        {"none", Rect(), 0.0f},
    };
    for (const auto& c : cases) {
        mPool->mKeptClear = c.clear;
        MouseTo(300, 590);
        Step();
        ASSERT_EQ(mPool->mSlideFraction, 0.0f) << c.what << ": the panel is up";
        EXPECT_EQ(mPool->GetSlideOffset(), c.offset) << c.what;
        EXPECT_EQ(mPool->mPlaces[0].mY, placeTop + c.offset) << c.what;
        const int32_t top = static_cast<int32_t>(c.offset);
        // Above the arrow and the line, which stay where they are.
        if (top < 85)
            EXPECT_FALSE(mPool->HitTest(200, top - 1)) << c.what;
        EXPECT_TRUE(mPool->HitTest(200, top)) << c.what;
    }
    // A press in the kept area over the raised panel's place is not the pool's.
    mPool->mKeptClear = Rect(250, 480, 100, 60);
    MouseTo(300, 590);
    Step();
    MouseTo(300, 530);
    EXPECT_FALSE(mPool->mMouseOver);
    mManager->OnMouseDown(300, 530, 1);
    mManager->OnMouseUp(300, 530, 1);
    EXPECT_EQ(mPool->mHeldDrag, nullptr);
    // Below it the place takes the press as ever.
    const Point key = PlaceCentre(0);
    MouseTo(key.mX, key.mY);
    mManager->OnMouseDown(key.mX, key.mY, 1);
    mManager->OnMouseUp(key.mX, key.mY, 1);
    EXPECT_EQ(mPool->GetHeldItem(), Item("key"));
}

TEST_F(PoolDataTest, HighlightScrollsAnItemOffTheStripIntoViewAndItsGlintFollows)
{
    MakePool();
    Step();
    for (const char* name : {"key", "cup", "gem", "lamp", "book", "coin", "rope", "box", "cap", "jar"})
        PutAtOnce(name);
    // The mouse is moved away from the panel, so neither hovering nor magnifying moves the strip
    // before the highlight.
    MouseTo(0, 0);
    for (int i = 0; i < 10; ++i)
        Step();
    ASSERT_EQ(mPool->mScroll, 0.0f);
    QstPoolItem* rope = mPool->mPlaces[6].mItem;
    mPool->HighlightItem(Item("rope"));
    ASSERT_NE(rope->mGlint, nullptr);
    // A highlight starts a three-second timer and gives the item a glint.
    EXPECT_EQ(mPool->mHighlightTimer, 3.0f);
    // The glint's effect, swapped for one that records what the handle tells it.
    auto* recorder = new RecordingEffect;
    // Finds the global particles slot that owns the glint's handle. It deletes that slot's effect
    // and puts the recorder in its place, on both the slot and the handle, so every move and stop
    // can be checked.
    for (EffectSlot& slot : gGlobalParticles->mSlots) {
        if (slot.mHandle == rope->mGlint) {
            delete slot.mEffect;
            slot.mEffect = recorder;
            rope->mGlint->mEffect = recorder;
        }
    }
    ASSERT_EQ(rope->mGlint->mEffect, recorder);
    // Six places of 60 with five gaps before the rope, half the rope, less half the strip.
    ASSERT_TRUE(StepUntil([&] { return mPool->mScroll == 265.0f; }));
    const QstPoolPlace& place = mPool->mPlaces[6];
    EXPECT_GE(place.mX, mPool->mStripX);
    EXPECT_LE(place.mX + place.mWidth, mPool->mStripX + mPool->mStripWidth);
    ASSERT_TRUE(StepUntil([&] { return mPool->mSlideFraction == 0.0f; })) << "the highlight raises the panel";
    Step();
    EXPECT_GT(recorder->mMoves, 0);
    // The glint follows the place's centre on the screen: the panel's position plus the place's
    // middle.
    EXPECT_FLOAT_EQ(recorder->mAt.mX, mPool->mPanelX + place.mX + place.mWidth / 2);
    EXPECT_FLOAT_EQ(recorder->mAt.mY, mPool->mPanelY + place.mY + place.mHeight / 2);
    EXPECT_FALSE(recorder->mStopped);
    ASSERT_TRUE(StepUntil([&] { return mPool->mHighlightedItem == nullptr; }));
    // When the three-second timer runs out, the highlight clears and the glint's effect is
    // stopped.
    EXPECT_TRUE(recorder->mStopped) << "the highlight's end stops the glint";
    EXPECT_TRUE(StepUntil([&] { return mPool->mSlideFraction == 1.0f; }));
    // Moving a handle whose slot is gone does nothing.
    GlobalParticlesHandle orphan(nullptr, false);
    // The handle's slot is null, so moving it has nothing to act on.
    orphan.MoveTo(Vector2F(1, 2));
}

TEST_F(PoolDataTest, ForcedHiddenKeepsThePanelDownAndShowsNoToolTips)
{
    MakePool();
    Step();
    WriteLang(L"[PoolItems]\r\nqppool:key_pool=Old key\r\n");
    PutAtOnce("key");
    HoverRecorder hover;
    mPool->mHoverDelegate.Bind(&hover, &HoverRecorder::Show);
    mPool->mForcedHidden = true;
    MouseTo(300, 590);
    // Three seconds of updates with the mouse on the arrow, and still the panel stays down.
    for (int i = 0; i < 300; ++i)
        Step();
    EXPECT_EQ(mPool->mSlideFraction, 1.0f);
    // Right over the key's slid place: still no tool tip.
    MouseTo(PlaceCentre(0).mX, PlaceCentre(0).mY);
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_TRUE(hover.mTexts.empty());
    mPool->mForcedHidden = false;
    RaisePanel();
    MouseTo(PlaceCentre(0).mX, PlaceCentre(0).mY);
    Step();
    ASSERT_FALSE(hover.mTexts.empty());
    // The tool tip shows the language name with a duration of 0.1 s.
    EXPECT_EQ(hover.mTexts.back(), L"Old key");
    EXPECT_FLOAT_EQ(hover.mSeconds, 0.1f);
}

TEST_F(PoolDataTest, HitTestNeedsAlphaOf21InsideMemoryImages)
{
    MakePool();
    MemoryImage panel;
    Fill(panel, 4, 1, 0);
    // Alpha 20 (0x14) and 21 (0x15) sit either side of the threshold; 0xFF is opaque and the
    // fourth pixel is fully clear.
    panel.GetPixels()[0] = 0x14FFFFFFu;
    panel.GetPixels()[1] = 0x15000000u;
    panel.GetPixels()[2] = 0xFF000000u;
    panel.MarkPixelsChanged();
    mPool->mPanelImage = &panel;
    // With no arrow or line, only the panel image answers the hit test.
    mPool->mArrowImage = nullptr;
    mPool->mLineImage = nullptr;
    mPool->mSlideFraction = 0.0f;
    struct Case
    {
        int x, y;
        bool hit;
    } cases[] = {{0, 0, false}, {1, 0, true},   {2, 0, true}, {3, 0, false},
                 {4, 0, false}, {-1, 0, false}, {1, 1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(mPool->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
    mPool->mSlideFraction = 1.0f;
    // Slid by 100, the point (1, 100) reads pixel (1, 0).
    EXPECT_TRUE(mPool->HitTest(1, 100)) << "the panel is read where it slid to";
    EXPECT_FALSE(mPool->HitTest(1, 0));
    // Pixels that cannot be read answer by the image's bounds.
    Image opaque;
    opaque.mWidth = 4;
    opaque.mHeight = 1;
    mPool->mPanelImage = &opaque;
    mPool->mSlideFraction = 0.0f;
    EXPECT_TRUE(mPool->HitTest(0, 0));
    EXPECT_TRUE(mPool->HitTest(3, 0));
    EXPECT_FALSE(mPool->HitTest(4, 0));
    EXPECT_FALSE(mPool->HitTest(0, 1));
    // The panel image pointed at locals of this test, so it is cleared before they go out of
    // scope.
    mPool->mPanelImage = nullptr;
}

TEST_F(PoolDataTest, APlaceDrawsAsGraphicsComposesItsImages)
{
    MakePool();
    Step();
    PutAtOnce("key");
    // The panel is put straight up so the drawing is compared with no slide applied.
    mPool->mSlideFraction = 0.0f;
    mPool->mForcedHidden = false;
    mPool->mHighlightTimer = 100.0f;
    MouseTo(0, 0);
    Step();
    ASSERT_EQ(mPool->GetSlideOffset(), 0.0f);

    MemoryImage drawn;
    // The background 0xFF101010 differs from black, so a layer drawn as black, or one not drawn at
    // all, still shows as a difference.
    Fill(drawn, 400, 100, 0xFF101010u);
    {
        Graphics g(&drawn);
        g.mColor = Color::White;
        mPool->Draw(g);
    }
    MemoryImage expected;
    Fill(expected, 400, 100, 0xFF101010u);
    {
        Graphics g(&expected);
        g.mColor = Color::White;
        auto image = [&](const char* name) { return mLayout->FindLayer(name)->mImage; };
        // The reference draws in the pool's order: arrow, panel, the five place backgrounds at x
        // 30 + 70 × i, the clipped item, the place overlay and then the line at y 95.
        g.DrawImageAt(image("inventory/lowarrow"), 180, 85);
        g.DrawImageAt(image("inventory/inventory"), 0, 0);
        for (int i = 0; i < 5; ++i)
            g.DrawImageGrid(Rect(30 + 70 * i, 10, 60, 60), image("inventory/1"));
        // The key (30 x 20) centred in the first place at its own size, tinted by the colour.
        g.SaveState();
        g.IntersectClip(20, 0, 350, 70);
        g.mColorizeImages = true;
        // The key's place runs from x 30 to 90 and y 10 to 70. Centring 30 by 20 in it gives a
        // corner at 60 − 15 = 45 and 40 − 10 = 30.
        g.DrawImageSubpixel(ItemImage("room/key"), 45.0f, 30.0f);
        g.RestoreState();
        g.DrawImageAt(image("inventory/place"), 0, 0);
        g.DrawImageAt(image("inventory/lowerline"), 0, 95);
    }
    const std::vector<uint32_t> a = Pixels(drawn);
    const std::vector<uint32_t> b = Pixels(expected);
    size_t differ = 0;
    // Finds the first differing pixel so the failure can name its x and y, using index modulo 400
    // and index divided by 400.
    while (differ < a.size() && a[differ] == b[differ])
        ++differ;
    EXPECT_EQ(differ, a.size()) << "first difference at " << differ % 400 << "," << differ / 400 << ": "
                                << std::hex << a[std::min(differ, a.size() - 1)] << " drawn, "
                                << b[std::min(differ, a.size() - 1)] << " expected";
}

// On the screen the widget manager draws the pool with graphics whose colour starts black, as
// every widget's does: the items in their places still show their own colours.
TEST_F(PoolDataTest, ItemsInPlacesKeepTheirColoursOnTheScreen)
{
    MakePool();
    PutAtOnce("key");
    PutAtOnce("cup");
    RaisePanel();
    MemoryImage screen;
    Fill(screen, 800, 600, 0xFF000000u);
    mManager->mScreenImage = &screen;
    mManager->InvalidateAll();
    mManager->DrawScreen();
    mManager->mScreenImage = nullptr;
    const uint32_t* pixels = screen.GetPixels();
    // Within the rounding of the screen's sub-pixel path.
    auto near = [&](int x, int y, uint32_t expected) {
        const uint32_t drawn = pixels[y * 800 + x];
        for (int shift = 0; shift <= 16; shift += 8)
            if (std::abs(static_cast<int>((drawn >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > 4)
                return testing::AssertionFailure() << std::hex << drawn << " at " << std::dec << x << "," << y;
        return testing::AssertionSuccess();
    };
    // The key (30 x 20) and the cup (20 x 36) centred in the first two places.
    EXPECT_TRUE(near(160, 540, 0xFFFF0000u));
    // The cup's place is the second, x 100 to 160 inside the panel, so its centre is x 130 + 100 =
    // 230 on the screen.
    EXPECT_TRUE(near(230, 540, 0xFF00FF00u));
    // Beside the key, the place picture.
    EXPECT_TRUE(near(135, 515, 0xFF206020u));
}

TEST_F(PoolDataTest, ProfileTextKeepsPlaceOrderAndLoadingClosesHoles)
{
    MakePool();
    EXPECT_EQ(mPool->SaveXml(), "") << "no items, no document";
    for (const char* name : {"key", "cup", "gem", "lamp", "book", "coin"})
        PutAtOnce(name);
    // Removing three of the six leaves holes. The saved text skips them but keeps the order of the
    // places that still hold items.
    for (const char* name : {"cup", "lamp", "book"})
        mPool->RemoveItem(Item(name));
    const std::string text = mPool->SaveXml();
    EXPECT_EQ(text, "<Pool>\n"
                    "    <PoolPlace item=\"qppool:key\" item_state=\"pool\" />\n"
                    "    <PoolPlace item=\"qppool:gem\" item_state=\"pool\" />\n"
                    "    <PoolPlace item=\"qppool:coin\" item_state=\"pool\" />\n"
                    "</Pool>\n");

    QstPoolData loaded;
    loaded.LoadXml(text);
    // A pool loaded on its own holds exactly the saved places, three here, not the five a pool
    // built from a layout starts with.
    ASSERT_EQ(loaded.mPlaces.size(), 3u);
    const char* expected[] = {"key", "gem", "coin"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(loaded.mPlaces[i].mItem, nullptr);
        EXPECT_EQ(loaded.mPlaces[i].mItem->mItem->mName, expected[i]);
        EXPECT_TRUE(loaded.mPlaces[i].mItem->mShown);
        EXPECT_EQ(loaded.mPlaces[i].mItem->mStateDraw->mState->mName, "pool");
    }
    // Saving again gives back the same text, character for character.
    EXPECT_EQ(loaded.SaveXml(), text);
}

TEST_F(PoolDataTest, SavedEntriesThePoolCannotShowAreCarriedWithOneLineEach)
{
    const std::string text = "<Pool>\n"
                             "    <PoolPlace item=\"qppool:nothing\" item_state=\"pool\" />\n"
                             "    <PoolPlace item=\"qppool:ghost\" item_state=\"pool\" />\n"
                             "    <PoolPlace item=\"noscene\" item_state=\"pool\" />\n"
                             "    <PoolPlace item=\"qppool:gem\" item_state=\"pool\" />\n"
                             "</Pool>\n";
    QstPoolData pool;
    pool.LoadXml(text);
    // Three of the four entries cannot be shown: a missing item, an item without the "pool" state,
    // and a name with no scene part. Each is logged once, and only the gem gets a place.
    ASSERT_EQ(pool.mPlaces.size(), 1u);
    EXPECT_EQ(pool.mPlaces[0].mItem->mItem->mName, "gem");
    EXPECT_EQ(LogCount("saved item \"qppool:nothing\" not found"), 1) << mLog;
    EXPECT_EQ(LogCount("saved item \"qppool:ghost\" has no state \"pool\""), 1) << mLog;
    EXPECT_EQ(LogCount("saved item \"noscene\" not found"), 1) << mLog;
    EXPECT_TRUE(Boxes().empty()) << Trace();
    // The entries the pool could not show are still written back, in their places, so saving does
    // not lose them.
    EXPECT_EQ(pool.SaveXml(), text);
    // No text: nothing, and nothing told.
    QstPoolData other;
    other.LoadXml("");
    EXPECT_TRUE(other.mPlaces.empty());
    EXPECT_EQ(other.SaveXml(), "");
    EXPECT_TRUE(Boxes().empty()) << Trace();
}

// A saved text the game did not write whole is checked before any of it is applied: it is told once
// (a line and a box), the pool starts empty, and the text is saved back as it was read until the
// player puts something into the pool or takes something out.
TEST_F(PoolDataTest, ADamagedSavedTextIsToldOnceAndKeptUntilThePoolChanges)
{
    struct Case
    {
        const char* name;
        std::string text;
        // Told in the box, after "The saved pool ".
        const char* told;
    };
    const std::string good = "<PoolPlace item=\"qppool:gem\" item_state=\"pool\" />";
    std::string deep = "<Pool>";
    // 100000 nested openings; the loader rejects this as not XML.
    for (int i = 0; i < 100000; ++i)
        deep += "<PoolPlace>";
    const Case cases[] = {
        {"NoXml", "<Pool", "is not XML"},
        {"CutBeforeItsEnd", "<Pool>\n    " + good + "\n", "is not XML"},
        {"OtherRoot", "<Other>" + good + "</Other>", "has no root \"Pool\""},
        {"OnlyBlanks", " \n", "is not XML"},
        {"TooDeep", deep, "is not XML"},
        {"OtherEntry", "<Pool>" + good + "\n<Place item=\"qppool:key\" item_state=\"pool\"/></Pool>",
         "has an entry that is not a \"PoolPlace\" (line 2)"},
        {"Text", "<Pool>" + good + "gem</Pool>", "has an entry that is not a \"PoolPlace\" (line 1)"},
        {"Comment", "<Pool>" + good + "<!-- key --></Pool>", "has an entry that is not a \"PoolPlace\" (line 1)"},
        {"NoItem", "<Pool>" + good + "<PoolPlace item_state=\"pool\"/></Pool>",
         "has a \"PoolPlace\" entry without \"item\" (line 1)"},
        {"NoState", "<Pool>" + good + "<PoolPlace item=\"qppool:key\"/></Pool>",
         "has a \"PoolPlace\" entry without \"item_state\" (line 1)"},
        {"OverThePlaceLimit", PoolOfPlaces(1001), "has more than 1000 places (line 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& text = c.text;
        // The boxes pile up across cases, so each case checks that it adds exactly one.
        const size_t told = Boxes().size();
        mLog.clear();
        MakePool();
        mPool->LoadXml(text, "profile0.prf [Pools] house");
        EXPECT_EQ(ItemCount(), 0) << "nothing of it applied";
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), told + 1) << Trace();
        // rfind with position 0 can only match at the start, so this checks that the box text
        // begins with the prefix.
        EXPECT_EQ(boxes.back().rfind(std::string("The saved pool in \"profile0.prf [Pools] house\" ") + c.told, 0), 0u)
            << boxes.back();
        EXPECT_NE(boxes.back().find("The pool starts empty for this session; its saved text is kept as it is"),
                  std::string::npos)
            << boxes.back();
        EXPECT_EQ(LogCount("kept as it is; the pool starts empty (\"profile0.prf [Pools] house\""), 1) << mLog;
        EXPECT_EQ(mPool->SaveXml(), text);
        // Taking out what the pool does not hold changes nothing.
        mPool->RemoveItem(Item("gem"));
        EXPECT_EQ(mPool->SaveXml(), text);

        // The player picks something up: the pool is what counts from here.
        PutAtOnce("key");
        // The first real change replaces the kept text, and from then on the pool's own contents
        // are saved. Once empty, it saves nothing.
        EXPECT_EQ(mPool->SaveXml(), "<Pool>\n    <PoolPlace item=\"qppool:key\" item_state=\"pool\" />\n</Pool>\n");
        mPool->RemoveItem(Item("key"));
        EXPECT_EQ(mPool->SaveXml(), "");
        // The widget is detached and destroyed before the pool, so the next round's MakePool
        // starts afresh.
        mWidget->mParent->RemoveChild(mWidget.get());
        mWidget.reset();
        mPool.reset();
    }
}

// A pool loads a thousand places; a saved text of more is damage (the table above): taking the
// first thousand would drop the rest at the next save.
TEST_F(PoolDataTest, ASavedPoolLoadsAThousandPlacesWholeAndKeepsOneOfMore)
{
    QstPoolData whole;
    whole.LoadXml(PoolOfPlaces(1000), "profile0.prf [Pools] house");
    EXPECT_EQ(whole.mPlaces.size(), 1000u);
    // A pool loaded whole has no kept text; the text it saves comes from its places.
    EXPECT_TRUE(whole.mKeptText.empty());
    EXPECT_TRUE(Boxes().empty()) << Trace();

    const std::string more = PoolOfPlaces(1001);
    QstPoolData kept;
    kept.LoadXml(more, "profile0.prf [Pools] house");
    EXPECT_TRUE(kept.mPlaces.empty());
    EXPECT_EQ(Boxes().size(), 1u) << Trace();
    EXPECT_EQ(LogCount("Saved pool has more than 1000 places, kept as it is; the pool starts empty "
                       "(\"profile0.prf [Pools] house\": line 1)"),
              1)
        << mLog;
    // 1001 places is damage, so the pool starts empty, the whole text is kept and it is saved back
    // unchanged.
    EXPECT_EQ(kept.SaveXml(), more);
}

TEST_F(PoolDataTest, TheWidgetForwardsToThePoolAndCarriesTheExtBoardOntoTheManager)
{
    MakePool();
    // The widget covers exactly the panel, (100, 500) by 400 × 100. The ext board covers the whole
    // 800 × 600 screen and is attached to the manager, not to the widget.
    EXPECT_EQ(mWidget->mPriority, 1);
    EXPECT_EQ(mWidget->GetBounds(), Rect(100, 500, 400, 100));
    EXPECT_EQ(mWidget->mExtBoard->mParent, mManager);
    EXPECT_FALSE(mWidget->mExtBoard->mMouseVisible);
    EXPECT_EQ(mWidget->mExtBoard->GetBounds(), Rect(0, 0, 800, 600));
    mManager->RemoveChild(mWidget.get());
    EXPECT_EQ(mWidget->mExtBoard->mParent, nullptr);
    // Detaching the widget moves its ext board off the manager, but the widget's listener stays on
    // the pool until the widget is destroyed.
    EXPECT_TRUE(mPool->mExtItemListeners.size() == 1u);
    mWidget.reset();
    EXPECT_TRUE(mPool->mExtItemListeners.empty()) << "the widget's listener leaves with it";
}

TEST_F(PoolDataTest, LoadItemImagesLoadsEveryStateOfEveryItem)
{
    MakePool();
    PutAtOnce("key");
    PutAtOnce("cup");
    auto loadedStates = [&](const char* name) {
        int loaded = 0;
        // Adds up the loaded flag of every layer in every state of the item.
        for (auto& [stateName, state] : Item(name)->mStates) {
            for (QstFieldItemLayer* layer : state->mLayers)
                loaded += layer->mLayer->mData->mLoaded;
        }
        return loaded;
    };
    ASSERT_LT(loadedStates("key"), 2) << "the scene state is not loaded yet";
    mPool->LoadItemImages();
    // After loading, both of the key's states count as loaded, and so do the cup's.
    EXPECT_EQ(loadedStates("key"), 2);
    EXPECT_EQ(loadedStates("cup"), 2);
    EXPECT_LT(loadedStates("gem"), 2) << "only the pool's items";
}

TEST_F(PoolDataTest, AHeldKeypadKeyHighlightsItsPlaceEveryFiftiethUpdate)
{
    MakePool();
    for (const char* name : {"key", "cup", "gem"})
        PutAtOnce(name);
    // In the Win32 keyboard state, the high bit 0x80 marks a key as down. Numpad 2 picks place
    // index 2, which holds the gem.
    BYTE keys[256] = {};
    keys[VK_NUMPAD0 + 2] = 0x80;
    SetKeyboardState(keys);
    int updates = 0;
    // The count includes every check StepUntil makes, so 51 allows for one check before the
    // fiftieth update.
    EXPECT_TRUE(StepUntil([&] {
        ++updates;
        return mPool->mHighlightedItem != nullptr;
    }));
    EXPECT_LE(updates, 51);
    EXPECT_EQ(mPool->mHighlightedItem, Item("gem"));
    keys[VK_NUMPAD0 + 2] = 0;
    keys[VK_NUMPAD0 + 4] = 0x80;
    SetKeyboardState(keys);
    for (int i = 0; i < 100; ++i)
        Step();
    // Place 4 holds nothing, so holding its key leaves the gem highlighted.
    EXPECT_EQ(mPool->mHighlightedItem, Item("gem")) << "place 4 holds nothing";
    keys[VK_NUMPAD0 + 4] = 0;
    // The key is released so later tests do not start with it held down.
    SetKeyboardState(keys);
}

TEST_F(PoolDataTest, TheHoverFollowsTheSlidingPanel)
{
    MakePool();
    PutAtOnce("key");
    // Over the raised panel's top, which the lowered panel does not reach.
    MouseTo(150, 505);
    EXPECT_FALSE(mPool->mMouseOver);
    mPool->HighlightItem(Item("key"));
    ASSERT_TRUE(StepUntil([&] { return mPool->mSlideFraction == 0.0f; }));
    EXPECT_TRUE(mPool->mMouseOver) << "the panel came up under the resting mouse";
    ASSERT_TRUE(StepUntil([&] { return mPool->mHighlightedItem == nullptr; }));
    // Five more seconds after the highlight ends, and the panel stays up because the mouse is
    // still over it.
    for (int i = 0; i < 500; ++i)
        Step();
    EXPECT_EQ(mPool->mSlideFraction, 0.0f) << "the mouse keeps it up";
}
