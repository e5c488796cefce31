// The panel's layout core: rows stacking, hidden rows taking no room, collapsible blocks with their
// header and sign, labelled and framed rows, and height reports travelling up only as far as heights
// change.
#include "EditorTestSupport.h"

#include "src/game/editor/BorderProp.h"
#include "src/game/editor/LabeledProp.h"
#include "src/game/editor/PropertyBlock.h"
#include "src/game/editor/TextProp.h"

using namespace Pavo;
using namespace EditorTest;

namespace {

class PropertyRows : public PanelFixture
{
public:
    // A root row reporting to the recorder, shown by the manager.
    PropertyBase* Root()
    {
        auto* root = Show(new PropertyBase(&mListener));
        return root;
    }
    int32_t LineHeight() { return mFonts.Wrapped(L"X", 1000); }
    // A block's header height for a one-line title.
    int32_t Header() { return LineHeight() + 6 + 6; }

    RecordingListener mListener;
};

} // namespace

// Each case builds the root's only row, places the root at width 300, then checks the row and the
// root, whose height adds 10 above and 10 below the row; with a line height of L, the two-text-row
// case expects (L + 12) + 10 + 2L + 15 + 10 = 3L + 47.
TEST_F(PropertyRows, StackingAndHeightsFollowTheRules)
{
    struct Case
    {
        const char* what;
        std::function<void(PropertyBase*)> build;
        // Takes the fixture so the expected height can be built from LineHeight and Header, which
        // depend on the loaded font.
        std::function<int32_t(PropertyRows*)> height; // of the root's first row
    } cases[] = {
        {"empty expanded block: header + 10 + 10",
         [](PropertyBase* root) { root->AddProperty(new PropertyBlock(L"Empty", false, false)); },
         [](PropertyRows* t) { return t->Header() + 10 + 10; }},
        {"empty collapsed block: its header",
         [](PropertyBase* root) { root->AddProperty(new PropertyBlock(L"Empty", true, false)); },
         [](PropertyRows* t) { return t->Header(); }},
        {"block of two text rows: header, gap, rows with one spacing, bottom",
         [](PropertyBase* root) {
             auto* block = new PropertyBlock(L"Two", false, false);
             block->AddProperty(new TextProp(L"a"));
             block->AddProperty(new TextProp(L"b"));
             root->AddProperty(block);
         },
         [](PropertyRows* t) { return t->Header() + 10 + 2 * t->LineHeight() + 15 + 10; }},
        {"framed text: 2 + content + 2",
         [](PropertyBase* root) {
             root->AddProperty(new BorderProp(new TextProp(L"framed"), Color(0x88, 0x88, 0x88, 255), Color(0, 0, 0, 0)));
         },
         [](PropertyRows* t) { return 2 + t->LineHeight() + 2; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh root for every case; each stays shown and owned by the fixture until its
        // destructor.
        PropertyBase* root = Root();
        c.build(root);
        root->Place(0, 0, 300);
        // The height checks below only mean something if the case added exactly one row.
        ASSERT_EQ(root->mRows.size(), 1u);
        EXPECT_EQ(root->mRows[0]->mHeight, c.height(this));
        EXPECT_EQ(root->mHeight, 10 + c.height(this) + 10);
    }
}

// Three text rows in one expanded block, the middle one hidden after placing.
TEST_F(PropertyRows, HidingTheMiddleOfThreeMovesTheThirdUpAndShrinksEveryAncestor)
{
    PropertyBase* root = Root();
    auto* block = new PropertyBlock(L"Rows", false, false);
    auto* first = new TextProp(L"first");
    auto* second = new TextProp(L"second");
    auto* third = new TextProp(L"third");
    block->AddProperty(first);
    block->AddProperty(second);
    block->AddProperty(third);
    root->AddProperty(block);
    root->Place(0, 0, 300);
    const int32_t secondY = second->mY;
    const int32_t blockHeight = block->mHeight;
    const int32_t rootHeight = root->mHeight;
    // Cleared so that only reports caused by the hiding are compared.
    mListener.mChanged.clear();

    second->SetVisible(false);

    EXPECT_EQ(third->mY, secondY);
    // A hidden row frees its own height and the 15-pixel spacing that separated it from the next
    // row.
    const int32_t removed = second->mHeight + 15;
    EXPECT_EQ(block->mHeight, blockHeight - removed);
    EXPECT_EQ(root->mHeight, rootHeight - removed);
    // The block's height changes too, but the listener belongs to the root, so exactly one report
    // arrives, naming the root.
    EXPECT_EQ(mListener.mChanged, std::vector<PropertyBase*>{root});

    // The last row hidden: the height ends at the row before it.
    third->SetVisible(false);
    // With no visible row after first, the block ends at first's bottom plus the 10-pixel bottom
    // margin, with no trailing spacing.
    EXPECT_EQ(block->mHeight, first->mY + first->mHeight + 10);
}

TEST_F(PropertyRows, AChangeTravelsUpOnlyAsFarAsHeightsChange)
{
    PropertyBase* root = Root();
    auto* block = new PropertyBlock(L"Rows", false, false);
    auto* text = new TextProp(L"one");
    auto* below = new TextProp(L"below");
    block->AddProperty(text);
    block->AddProperty(below);
    root->AddProperty(block);
    root->Place(0, 0, 300);
    mListener.mChanged.clear();

    text->SetText(L"two"); // same height
    // An unchanged height stops the report before it reaches the root.
    EXPECT_TRUE(mListener.mChanged.empty());

    const int32_t belowY = below->mY;
    text->SetText(L"a text long enough to wrap onto a second line in this narrow panel row");
    EXPECT_GT(text->mHeight, LineHeight());
    // The row below moves down by exactly what the wrapped text grew beyond one line.
    EXPECT_EQ(below->mY, belowY + text->mHeight - LineHeight());
    EXPECT_EQ(mListener.mChanged, std::vector<PropertyBase*>{root});
}

TEST_F(PropertyRows, RowsAddedBeforePlacingAreLaidOutOnlyByPlace)
{
    PropertyBase* root = Root();
    auto* block = new PropertyBlock(L"Later", false, false);
    root->AddProperty(block);
    auto* text = new TextProp(L"row");
    block->AddProperty(text);
    // Before Place nothing has a height yet and nothing is reported.
    EXPECT_EQ(text->mHeight, 0);
    EXPECT_EQ(block->mHeight, 0);
    EXPECT_TRUE(mListener.mChanged.empty());

    root->Place(5, 7, 300);
    EXPECT_EQ(root->mX, 5);
    // 10 and not 17: a row's position is relative to its parent, so the block sits at the root's
    // top margin.
    EXPECT_EQ(block->mY, 10);
    EXPECT_EQ(text->mY, Header() + 10);
    EXPECT_TRUE(mListener.mChanged.empty());

    // After placing, a new row is placed at once below the last one and reported.
    auto* added = new TextProp(L"added");
    block->AddProperty(added);
    // Width 300 - 20 - 20: the root and then the block each keep 10 pixels on either side, leaving
    // 260.
    EXPECT_EQ(added->mY, text->mY + text->mHeight + 15);
    EXPECT_EQ(added->mWidth, 300 - 20 - 20);
    EXPECT_EQ(mListener.mChanged, std::vector<PropertyBase*>{root});
}

TEST_F(PropertyRows, ACollapsedBlockHidesItsNewRowAndKeepsItsHeaderHeight)
{
    PropertyBase* root = Root();
    auto* block = new PropertyBlock(L"Folded", true, false);
    root->AddProperty(block);
    root->Place(0, 0, 300);
    auto* text = new TextProp(L"row");
    block->AddProperty(text);
    // A row added to a collapsed block is hidden at once, so the block's height stays its header.
    EXPECT_FALSE(text->mVisible);
    EXPECT_EQ(block->mHeight, Header());

    block->SetCollapsed(false);
    EXPECT_TRUE(text->mVisible);
    // One visible row: header, the 10-pixel gap, the line, and the 10-pixel bottom, with no
    // spacing.
    EXPECT_EQ(block->mHeight, Header() + 10 + LineHeight() + 10);
}

TEST_F(PropertyRows, ALabelXBesideANumberIsAsWideAsItsText)
{
    PropertyBase* root = Root();
    auto* labeled = new LabeledProp(L"X", new TextProp(L"12.5"), false);
    auto* half = new LabeledProp(L"X", new TextProp(L"12.5"), true);
    root->AddProperty(labeled);
    root->AddProperty(half);
    root->Place(0, 0, 300);
    int32_t widest = 0;
    // Wrapping at 140, half the root's 280-pixel inner width, keeps "X" on one line and gives its
    // pixel width.
    mFonts.Wrapped(L"X", 140, &widest);
    ASSERT_GT(widest, 0);
    EXPECT_EQ(labeled->mLabelWidth, widest);
    // The value starts 6 pixels after the label and takes the rest of the 280-pixel inner width.
    EXPECT_EQ(labeled->mValue->mX, widest + 6);
    EXPECT_EQ(labeled->mValue->mWidth, 280 - widest - 6);
    // A fixed label takes half the inner width.
    EXPECT_EQ(half->mLabelWidth, 140);
}

TEST_F(PropertyRows, LabelAndValueAreCentredVertically)
{
    PropertyBase* root = Root();
    auto* tall = new TextProp(L"one two three four five six seven eight nine ten eleven twelve");
    auto* labeled = new LabeledProp(L"Tall", tall, true);
    root->AddProperty(labeled);
    // At width 200 the long text wraps to several lines, so it is taller than the one-line label.
    root->Place(0, 0, 200);
    ASSERT_GT(tall->mHeight, labeled->mLabel->mHeight);
    EXPECT_EQ(labeled->mHeight, tall->mHeight);
    EXPECT_EQ(tall->mY, 0);
    // The label is offset by half the height difference, rounded down; with a value three lines
    // tall (3L) and a one-line label, it sits at L.
    EXPECT_EQ(labeled->mLabel->mY, (tall->mHeight - labeled->mLabel->mHeight) / 2);
}

TEST_F(PropertyRows, AWrappedTitleMakesTheHeaderAndTheSignLower)
{
    const std::wstring title = L"A very long block title that cannot fit on one line of this block";
    PropertyBase* root = Root();
    auto* block = new PropertyBlock(title, false, false);
    root->AddProperty(block);
    root->Place(0, 0, 200);
    // The title's wrap width at a 200-pixel root: the block's inner 180 less 5 and 20, as this
    // expectation takes it.
    const int32_t titleHeight = mFonts.Wrapped(title, 180 - 5 - 20);
    ASSERT_GT(titleHeight, LineHeight());
    EXPECT_EQ(block->mHeaderHeight, titleHeight + 12);

    // The sign's horizontal bar sits at (5, e + 4) with e = (header - 10) / 2, in the text colour.
    DrawAll();
    // e centres the 10-pixel sign in the header; the root sits at (0, 0), so the block's position
    // is also its screen position.
    const int32_t e = (block->mHeaderHeight - 10) / 2;
    const int32_t bx = block->mX;
    const int32_t by = block->mY;
    EXPECT_EQ(Pixel(bx + 6, by + e + 4), 0xFF000000u);
    // Two rows above the bar the pixel is off the sign and shows the header's 0x888888.
    EXPECT_EQ(Pixel(bx + 6, by + e + 2), 0xFF888888u);
}

TEST_F(PropertyRows, TheSignIsAPlusWhenExpandedAndAMinusWhenCollapsed)
{
    PropertyBase* root = Root();
    auto* block = new PropertyBlock(L"Sign", false, false);
    root->AddProperty(block);
    root->Place(0, 0, 300);
    const int32_t e = (block->mHeaderHeight - 10) / 2;
    const int32_t x = block->mX + 9;
    // Row e + 1 lies above the horizontal bar at e + 4, so column 9 there is black only while the
    // vertical bar is drawn.
    const int32_t y = block->mY + e + 1; // the vertical bar only
    DrawAll();
    EXPECT_EQ(Pixel(x, y), 0xFF000000u);
    EXPECT_EQ(Pixel(block->mX + 5, block->mY + e + 4), 0xFF000000u);

    // A click anywhere on the header collapses; the vertical bar goes.
    Click(block->mX + 200, block->mY + 2);
    EXPECT_TRUE(block->mCollapsed);
    DrawAll();
    EXPECT_EQ(Pixel(x, y), 0xFF888888u);
    // The horizontal bar is drawn in both states.
    EXPECT_EQ(Pixel(block->mX + 5, block->mY + e + 4), 0xFF000000u);
}

TEST_F(PropertyRows, OnlyTheHeaderTakesClicks)
{
    PropertyBase* root = Root();
    auto* block = new PropertyBlock(L"Clicks", false, false);
    root->AddProperty(block);
    root->Place(0, 0, 300);
    // Makes sure there is body below the header for the first click to land on.
    ASSERT_GT(block->mHeight, block->mHeaderHeight + 5);
    Click(block->mX + 100, block->mY + block->mHeaderHeight + 5);
    EXPECT_FALSE(block->mCollapsed);
    // A right-button press on the header's last row collapses the block as well.
    Click(block->mX + 100, block->mY + block->mHeaderHeight - 1, CLICK_RIGHT);
    EXPECT_TRUE(block->mCollapsed);
}

TEST_F(PropertyRows, AWideBlockAsksForMarginsOfTwo)
{
    PropertyBase* root = Root();
    auto* wide = new PropertyBlock(L"Wide", false, true);
    auto* narrow = new PropertyBlock(L"Narrow", false, false);
    root->AddProperty(wide);
    root->AddProperty(narrow);
    root->Place(0, 0, 300);
    // A wide block keeps 2 pixels on each side (300 - 4 = 296); a normal block keeps 10 (280).
    EXPECT_EQ(wide->mX, 2);
    EXPECT_EQ(wide->mWidth, 296);
    EXPECT_EQ(narrow->mX, 10);
    EXPECT_EQ(narrow->mWidth, 280);
}
