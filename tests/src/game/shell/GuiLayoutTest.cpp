/*
 * Tests GuiLayout, which reads a folder's layers.ini into layers stably sorted by depth, can load
 * each layer's image from that folder, and draws, hides, moves, clones and turns layers into
 * buttons; SLoadLayerDataCont's records built from a layout are checked too. Drawn layouts go
 * through LayoutDrawn into a 40 × 30 memory image and are compared pixel for pixel with Paint,
 * which fills plain rectangles in order, and Differences lists the mismatches. The fixture's
 * mRoot, LayerSet, mLog and LogCount come from ShellFixture, and the tests read mApp.mAsked as the
 * list of image paths requested.
 */
#include "ShellTestSupport.h"
#include "tests/framework/images/DDImageTestUtil.h"

#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/SLoadLayerDataCont.h"

#include "framework/base/FileNumber.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/TGameButton.h"

#include <climits>
#include <fstream>
#include <functional>
#include <memory>

using namespace Pavo;
using namespace ShellTest;

namespace {

// Every LayoutDrawn target and every Paint picture is 40 × 30, so pixel index i is at (i % 40, i /
// 40).
constexpr int kWidth = 40;
constexpr int kHeight = 30;
// Opaque black; both sides of each comparison start from it, so pixels nothing draws on agree.
constexpr uint32_t kClear = 0xFF000000u;

// Names in mLayers order, which the tests treat as the drawing order.
std::vector<std::string> Names(const GuiLayout& layout)
{
    std::vector<std::string> names;
    for (const GuiLayer* layer : layout.mLayers)
        names.push_back(layer->mName);
    return names;
}

// The straightforward picture of flat rectangles painted in order, to compare drawn layouts with.
struct Box
{
    int x, y, w, h;
    uint32_t argb;
};

// Each box is clipped to the 40 × 30 area and later boxes overwrite earlier ones; for example {38,
// 28, 5, 5} only colours x 38–39 and y 28–29.
std::vector<uint32_t> Paint(const std::vector<Box>& boxes)
{
    std::vector<uint32_t> pixels(kWidth * kHeight, kClear);
    for (const Box& b : boxes)
        for (int y = std::max(0, b.y); y < std::min(kHeight, b.y + b.h); ++y)
            for (int x = std::max(0, b.x); x < std::min(kWidth, b.x + b.w); ++x)
                pixels[y * kWidth + x] = b.argb;
    return pixels;
}

// Pixels that differ, for the failure message.
std::string Differences(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want)
{
    std::string text;
    // Compares only the common length and stops adding entries once the text reaches 400
    // characters; each entry reads "(x,y:got/want)" with the colours in decimal.
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
        if (got[i] != want[i] && text.size() < 400)
            text += "(" + std::to_string(i % kWidth) + "," + std::to_string(i / kWidth) + ":" +
                    std::to_string(got[i]) + "/" + std::to_string(want[i]) + ") ";
    return text;
}

// Each argument is copied into a local so it is evaluated once, and EXPECT_TRUE is used so that
// the failure message is the Differences list.
#define EXPECT_PIXELS(got, want)                                                                             \
    do {                                                                                                     \
        const std::vector<uint32_t> gotPixels = (got);                                                       \
        const std::vector<uint32_t> wantPixels = (want);                                                     \
        EXPECT_TRUE(gotPixels == wantPixels) << Differences(gotPixels, wantPixels);                          \
    } while (0)

// Fills a fresh target with kClear, runs the drawing on a Graphics over it, then copies the first
// kWidth × kHeight pixels as one row-major block, the same layout Paint uses.
std::vector<uint32_t> LayoutDrawn(const std::function<void(Graphics&)>& draw)
{
    MemoryImage target;
    Fill(target, kWidth, kHeight, kClear);
    Graphics g(&target);
    draw(g);
    const uint32_t* bits = target.GetPixels();
    return std::vector<uint32_t>(bits, bits + kWidth * kHeight);
}

// The screen set as Draw shows it untouched: depth order, equal depths in file order.
const std::vector<Box> kScreen = {{0, 0, 40, 30, 0xFF204060u}, {5, 6, 4, 4, 0xFF00FF00u},
                                  {2, 2, 3, 3, 0xFF0000FFu},   {3, 3, 3, 3, 0xFFFFFF00u},
                                  {4, 4, 3, 3, 0xFFFF00FFu},   {10, 20, 6, 4, 0xFFFF0000u},
                                  {20, 10, 5, 6, 0xFF00FFFFu}, {21, 11, 4, 4, 0xFF808080u},
                                  {30, 2, 3, 4, 0xFFFF8000u},  {33, 2, 3, 4, 0xFF0080FFu}};

// Each test gets its own mApp, so mAsked starts empty.
class GuiLayoutTest : public ShellFixture
{
protected:
    RecordingApp mApp;
};

} // namespace

TEST_F(GuiLayoutTest, ReadsTheLastSectionInDepthOrder)
{
    // False as the second argument loads no images: the layers stay marked mNeedsLoad with no
    // image, and nothing is requested.
    GuiLayout layout(LayerSet("screen"), false);
    EXPECT_EQ(layout.mFolder, LayerSet("screen"));
    EXPECT_FALSE(layout.mBorrowsImages);
    // "stale" of the first section is gone; "zeta", "alpha", "mid" share a depth and keep the file's order.
    EXPECT_EQ(Names(layout), (std::vector<std::string>{"back", "short", "b", "zeta", "alpha", "mid", "a",
                                                       "play_ac", "play_in", "buttons/ok/ok_ac", "noimage"}));
    // Right after reading, the home position equals the position and the draw offset is zero.
    const GuiLayer* a = layout.FindLayer("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mX, 10);
    EXPECT_EQ(a->mY, 20);
    EXPECT_EQ(a->mHomeX, 10);
    EXPECT_EQ(a->mHomeY, 20);
    EXPECT_EQ(a->mDepth, 3);
    EXPECT_EQ(a->mOffsetX, 0);
    EXPECT_EQ(a->mOffsetY, 0);
    EXPECT_TRUE(a->mVisible);
    EXPECT_FALSE(a->mMirrored);
    EXPECT_TRUE(a->mNeedsLoad);
    EXPECT_EQ(a->mImage, nullptr);
    // A value of just "1 2": the missing numbers are 0.
    const GuiLayer* shortLayer = layout.FindLayer("short");
    ASSERT_NE(shortLayer, nullptr);
    EXPECT_EQ(shortLayer->mX, 1);
    EXPECT_EQ(shortLayer->mY, 2);
    EXPECT_EQ(shortLayer->mDepth, 0);
    EXPECT_TRUE(mApp.mAsked.empty());
}

// Every value is read by the ScanLayerNumbers rules tested below: out-of-range numbers saturate to
// the int32 limits, text that is not a number gives 0, and home equals position for each row.
TEST_F(GuiLayoutTest, NumbersAreReadAsTheFileHoldsThemAndSaturate)
{
    GuiLayout layout(LayerSet("numbers"), false);
    struct Expected
    {
        const char* name;
        int32_t x, y, depth;
    };
    const Expected table[] = {{"huge", INT32_MAX, INT32_MIN, INT32_MAX},
                              {"least", INT32_MIN, INT32_MAX, INT32_MIN},
                              {"glued", 10, -5, 7},
                              {"signs", 3, -4, 0},
                              {"words", 0, 0, 0},
                              {"listed", 1, 2, 3},
                              {"empty", 0, 0, 0}};
    for (const Expected& e : table) {
        SCOPED_TRACE(e.name);
        const GuiLayer* layer = layout.FindLayer(e.name);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->mX, e.x);
        EXPECT_EQ(layer->mY, e.y);
        EXPECT_EQ(layer->mDepth, e.depth);
        EXPECT_EQ(layer->mHomeX, e.x);
        EXPECT_EQ(layer->mHomeY, e.y);
    }
    // Saturated depths still sort.
    EXPECT_EQ(layout.mLayers.front()->mName, "least");
    EXPECT_EQ(layout.mLayers.back()->mName, "huge");

    // Moving layers at the limits stays at the limits.
    layout.Offset(10, -10);
    const GuiLayer* huge = layout.FindLayer("huge");
    EXPECT_EQ(huge->mX, INT32_MAX);
    EXPECT_EQ(huge->mY, INT32_MIN);
    MemoryImage target;
    Fill(target, 4, 4, kClear);
    Graphics g(&target);
    layout.Draw(g);
}

TEST_F(GuiLayoutTest, EqualDepthsKeepTheirOrderInLargeSets)
{
    // Enough layers that a sort which is not stable would mix equal depths up.
    std::string index = "[many]\r\n";
    // With 3000 rows, the last number of each value, (count − i) % 7, cycles through 0–6, so every
    // depth value is shared by about 430 rows spread over the whole file.
    const int count = 3000;
    for (int i = 0; i < count; ++i)
        index += "l" + std::to_string(i) + "=0 0 0 0 0 255 " + std::to_string((count - i) % 7) + "\r\n";
    std::filesystem::create_directories(mRoot + "/many");
    // Written in binary so the "\r\n" line ends reach the reader as written.
    std::ofstream(mRoot + "/many/layers.ini", std::ios::binary) << index;
    GuiLayout layout(mRoot + "/many/", false);
    ASSERT_EQ(layout.mLayers.size(), size_t(count));
    for (size_t i = 1; i < layout.mLayers.size(); ++i) {
        const GuiLayer* before = layout.mLayers[i - 1];
        const GuiLayer* after = layout.mLayers[i];
        // Depths must never decrease, and among equal depths the number after "l" (the file
        // position) must increase.
        ASSERT_LE(before->mDepth, after->mDepth);
        if (before->mDepth == after->mDepth) {
            ASSERT_LT(std::stoi(before->mName.substr(1)), std::stoi(after->mName.substr(1)));
        }
    }
}

// ScanLayerNumbers returns how many numbers it read: it stops at the first text that is not a
// number ("1 2 x 4" gives 2), reads a sign that starts a new number ("5-6+7"), rejects a sign
// followed by a space, and saturates out-of-range values.
TEST(GuiLayerNumbers, ScanAsPercentD)
{
    struct Case
    {
        const char* text;
        int read;
        std::vector<int32_t> numbers;
    };
    const Case cases[] = {
        {"", 0, {0, 0, 0}},
        {"  7\t-8\n9", 3, {7, -8, 9}},
        {"1 2 x 4", 2, {1, 2, 0}},
        {"5-6+7", 3, {5, -6, 7}},
        {"- 5", 0, {0, 0, 0}},
        {"2147483647 2147483648 -2147483649", 3, {INT32_MAX, INT32_MAX, INT32_MIN}},
        {"00000000000000000000012", 1, {12, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Zero-initialised, so slots the scan does not fill read back as 0.
        int32_t numbers[3] = {};
        EXPECT_EQ(ScanLayerNumbers(c.text, numbers, 3), c.read);
        EXPECT_EQ(std::vector<int32_t>(numbers, numbers + 3), c.numbers);
    }
}

TEST_F(GuiLayoutTest, LoadsEachImageOnceFromTheFolder)
{
    // Loading with true asks for folder + name once per layer, in mLayers order, whether or not an
    // image comes back.
    GuiLayout layout(LayerSet("screen"), true);
    std::vector<std::string> expected;
    for (const std::string& name : Names(layout))
        expected.push_back(LayerSet("screen") + name);
    // Folder and name directly, no extension; "play_ac" finds the file written "PLAY_AC.png".
    EXPECT_EQ(mApp.mAsked, expected);
    for (const GuiLayer* layer : layout.mLayers) {
        SCOPED_TRACE(layer->mName);
        EXPECT_FALSE(layer->mNeedsLoad);
        // "short" and "noimage" get no image but are still marked loaded, so a second LoadImages
        // does not ask for them again.
        const bool hasPicture = layer->mName != "short" && layer->mName != "noimage";
        EXPECT_EQ(layer->mImage != nullptr, hasPicture);
    }
    EXPECT_EQ(layout.FindLayer("play_ac")->mImage->mWidth, 5);
    EXPECT_EQ(layout.FindLayer("buttons/ok/ok_ac")->mImage->mHeight, 4);

    // Layers whose image failed are not tried again.
    layout.LoadImages();
    EXPECT_EQ(mApp.mAsked.size(), expected.size());
    EXPECT_EQ(mLog, "");
}

TEST_F(GuiLayoutTest, FoldersAsTheGameNamesThem)
{
    // Backslashes and any case, as the game writes "data\gui\main_menu\" and "DATA/gui/hog_interface/".
    std::string folder = LayerSet("screen");
    // Finds the layer set's tail in the real path so only that part is rewritten below, with
    // backslashes and different letter case.
    const size_t at = folder.rfind("/testdata/layersets/screen/");
    ASSERT_NE(at, std::string::npos);
    folder = folder.substr(0, at) + "\\TESTDATA\\LayerSets\\Screen\\";
    GuiLayout layout(folder, true);
    // The folder is kept exactly as given, while requests join it with the name using "/"; index 9
    // of the sorted names is "buttons/ok/ok_ac".
    EXPECT_EQ(layout.mFolder, folder);
    ASSERT_EQ(layout.mLayers.size(), 11u);
    EXPECT_EQ(mApp.mAsked[9], folder + "buttons/ok/ok_ac");
    EXPECT_PIXELS(LayoutDrawn([&](Graphics& g) { layout.Draw(g); }), Paint(kScreen));
}

TEST_F(GuiLayoutTest, MissingIndexGivesAnEmptyLayoutSilently)
{
    // A folder without layers.ini gives an empty layout, draws nothing, requests nothing and logs
    // nothing.
    GuiLayout layout(mRoot + "/no/such/layout/", true);
    EXPECT_TRUE(layout.mLayers.empty());
    EXPECT_EQ(layout.FindLayer("back"), nullptr);
    EXPECT_PIXELS(LayoutDrawn([&](Graphics& g) { layout.Draw(g); }), Paint({}));
    EXPECT_TRUE(mApp.mAsked.empty());
    EXPECT_EQ(mLog, "");
}

TEST_F(GuiLayoutTest, NamesMatchWhateverTheirCase)
{
    GuiLayout layout(LayerSet("screen"), false);
    // FindLayer compares whole names without regard to case: "play" is not a prefix match, and the
    // empty name finds nothing.
    const GuiLayer* play = layout.FindLayer("PLAY_AC");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->mName, "play_ac");
    EXPECT_EQ(layout.FindLayer("Play_In"), layout.FindLayer("play_in"));
    EXPECT_EQ(layout.FindLayer("Buttons/OK/ok_AC"), layout.mLayers[9]);
    EXPECT_EQ(layout.FindLayer("play"), nullptr);
    EXPECT_EQ(layout.FindLayer(""), nullptr);

    // SetLayerVisible matches names the same way FindLayer does.
    layout.SetLayerVisible("ZETA", false);
    EXPECT_FALSE(layout.FindLayer("zeta")->mVisible);
    layout.SetLayerVisible("Zeta", true);
    EXPECT_TRUE(layout.FindLayer("zeta")->mVisible);
    // Unknown names change nothing.
    layout.SetLayerVisible("nothing", false);
    for (const GuiLayer* layer : layout.mLayers)
        EXPECT_TRUE(layer->mVisible) << layer->mName;
}

TEST_F(GuiLayoutTest, HidesLayersByPartOfTheirName)
{
    GuiLayout layout(LayerSet("parts"), false);
    auto visible = [&] {
        std::string shown;
        for (const GuiLayer* layer : layout.mLayers)
            if (layer->mVisible)
                shown += layer->mName + " ";
        return shown;
    };
    // SetLayersVisibleByPart changes each layer whose name contains the part, ignoring case: "BTN"
    // hides both buttons, "N_B" shows only btn_b, and the empty part matches every name.
    layout.SetLayersVisibleByPart("BTN", false);
    EXPECT_EQ(visible(), "frame ");
    layout.SetLayersVisibleByPart("N_B", true);
    EXPECT_EQ(visible(), "btn_b frame ");
    layout.SetLayersVisibleByPart("none of these", true);
    EXPECT_EQ(visible(), "btn_b frame ");
    layout.SetLayersVisibleByPart("", false);
    EXPECT_EQ(visible(), "");
}

TEST_F(GuiLayoutTest, DrawsVisibleLayersInDepthOrder)
{
    GuiLayout layout(LayerSet("screen"), true);
    EXPECT_PIXELS(LayoutDrawn([&](Graphics& g) { layout.Draw(g); }), Paint(kScreen));

    // Draw offsets move a layer; hidden layers are left out.
    layout.FindLayer("b")->mOffsetX = 2;
    layout.FindLayer("b")->mOffsetY = -1;
    layout.SetLayerVisible("mid", false);
    std::vector<Box> expected = kScreen;
    expected[1].x += 2;
    expected[1].y -= 1;
    expected.erase(expected.begin() + 4);
    EXPECT_PIXELS(LayoutDrawn([&](Graphics& g) { layout.Draw(g); }), Paint(expected));
    // The translation of the context applies.
    EXPECT_PIXELS(LayoutDrawn([&](Graphics& g) {
                      g.mTransX = -20;
                      g.mTransY = -10;
                      // play_ac at (20, 10) moved by the translation (−20, −10) lands at the
                      // origin with its 5 × 6 size.
                      layout.DrawLayer(layout.FindLayer("play_ac"), g, Point(0, 0));
                  }),
                  Paint({{0, 0, 5, 6, 0xFF00FFFFu}}));
}

// Memory images have no mirrored blit of their own; the screen's surface images do, so mirrored
// layers are drawn onto one over the display stand-in.
TEST_F(GuiLayoutTest, MirroredLayersAreFlippedOnTheScreen)
{
    // Both layouts are heap-allocated because GuiLayout::Delete is what frees them.
    GuiLayout* source = new GuiLayout(LayerSet("screen"), true);
    GuiLayout* copy = source->Clone();
    for (GuiLayout* layout : {source, copy}) {
        // The empty part hides every layer, leaving just the two-coloured button and the solid red
        // "a" shown.
        layout->SetLayersVisibleByPart("", false);
        layout->SetLayerVisible("buttons/ok/ok_ac", true);
        layout->SetLayerVisible("a", true);
    }
    copy->FindLayer("buttons/ok/ok_ac")->mMirrored = true;
    copy->FindLayer("a")->mMirrored = true;
    // Draws one layout onto a display-backed surface image and reads its pixels back, forcing
    // alpha to 0xFF so that only RGB is compared with Paint's opaque colours.
    auto onScreen = [](GuiLayout& layout, bool drawLayer) {
        DDTest::TestDisplay display("32");
        auto screen = display.Image(std::vector<uint32_t>(kWidth * kHeight, kClear), kWidth, kHeight);
        Graphics g(screen.get());
        if (drawLayer)
            layout.DrawLayer(layout.FindLayer("buttons/ok/ok_ac"), g, Point(-30, 10));
        else
            layout.Draw(g);
        std::vector<uint32_t> pixels = DDTest::SurfacePixels(screen->mSurface);
        for (uint32_t& p : pixels)
            p |= 0xFF000000u;
        return pixels;
    };
    const uint32_t orange = 0xFFFF8000u, blue = 0xFF0080FFu, red = 0xFFFF0000u;
    // Mirroring swaps the button's orange and blue halves, while the solid "a" looks the same.
    EXPECT_PIXELS(onScreen(*copy, false),
                  Paint({{10, 20, 6, 4, red}, {30, 2, 3, 4, blue}, {33, 2, 3, 4, orange}}));
    // DrawLayer at (−30, 10) moves the button from (30, 2) to (0, 12), still mirrored.
    EXPECT_PIXELS(onScreen(*copy, true), Paint({{0, 12, 3, 4, blue}, {3, 12, 3, 4, orange}}));
    // The copy is deleted before the source is drawn, so the source must keep its images after a
    // borrowing clone is freed.
    GuiLayout::Delete(copy);
    SetImageHost(&mApp);
    // The source is not mirrored and still has its images.
    EXPECT_PIXELS(onScreen(*source, false),
                  Paint({{10, 20, 6, 4, red}, {30, 2, 3, 4, orange}, {33, 2, 3, 4, blue}}));
    SetImageHost(&mApp);
    GuiLayout::Delete(source);
}

TEST_F(GuiLayoutTest, RectanglesOfLayersAndHiding)
{
    GuiLayout layout(LayerSet("screen"), true);
    // GetLayerRect gives the position and image size; a true second argument also hides the layer.
    EXPECT_EQ(layout.GetLayerRect("A", false), Rect(10, 20, 6, 4));
    EXPECT_TRUE(layout.FindLayer("a")->mVisible);
    EXPECT_EQ(layout.GetLayerRect("a", true), Rect(10, 20, 6, 4));
    EXPECT_FALSE(layout.FindLayer("a")->mVisible);
    EXPECT_EQ(mLog, "");

    // Draw skips the hidden layer; DrawLayer draws it anyway, at the extra offset.
    std::vector<Box> expected = kScreen;
    // kScreen[5] is a's box; Draw skips it once a is hidden.
    expected.erase(expected.begin() + 5);
    EXPECT_PIXELS(LayoutDrawn([&](Graphics& g) { layout.Draw(g); }), Paint(expected));
    EXPECT_PIXELS(LayoutDrawn([&](Graphics& g) { layout.DrawLayer(layout.FindLayer("a"), g, Point(-10, -20)); }),
                  Paint({{0, 0, 6, 4, 0xFFFF0000u}}));
    // Nothing for a layer without image or no layer at all.
    EXPECT_PIXELS(LayoutDrawn([&](Graphics& g) {
                      layout.DrawLayer(layout.FindLayer("noimage"), g, Point());
                      layout.DrawLayer(nullptr, g, Point());
                  }),
                  Paint({}));

    // A missing layer: an empty rectangle; a layer without image: empty, at its position. One line each.
    EXPECT_EQ(layout.GetLayerRect("Nowhere", true), Rect());
    EXPECT_EQ(LogCount("Layout \"" + LayerSet("screen") + "\": no layer \"Nowhere\""), 1);
    EXPECT_EQ(layout.GetLayerRect("noimage", true), Rect(7, 8, 0, 0));
    EXPECT_FALSE(layout.FindLayer("noimage")->mVisible);
    EXPECT_EQ(LogCount("Layout \"" + LayerSet("screen") + "\": layer \"noimage\" has no image"), 1);
}

TEST_F(GuiLayoutTest, OffsetMovesPositionAndHome)
{
    GuiLayout layout(LayerSet("screen"), true);
    layout.FindLayer("b")->mOffsetX = 3;
    // Offset adds to both position and home but leaves draw offsets alone: a moves from (10, 20)
    // to (20, 15) and b from 5 to 15 with its offset 3 unchanged.
    layout.Offset(10, -5);
    for (const GuiLayer* layer : layout.mLayers) {
        SCOPED_TRACE(layer->mName);
        EXPECT_EQ(layer->mX - layer->mHomeX, 0);
        EXPECT_EQ(layer->mY - layer->mHomeY, 0);
    }
    const GuiLayer* a = layout.FindLayer("a");
    EXPECT_EQ(a->mX, 20);
    EXPECT_EQ(a->mY, 15);
    EXPECT_EQ(a->mOffsetX, 0);
    EXPECT_EQ(layout.FindLayer("b")->mOffsetX, 3);
    EXPECT_EQ(layout.FindLayer("b")->mX, 15);
    EXPECT_EQ(layout.GetLayerRect("a", false), Rect(20, 15, 6, 4));
}

TEST_F(GuiLayoutTest, ButtonsFromPairsOfLayers)
{
    GuiLayout layout(LayerSet("screen"), true);
    // The caller owns the returned button. Its bounds come from the normal layer's rectangle, and
    // both layers are hidden.
    std::unique_ptr<TGameButton> button(layout.CreateButton(7, "Play_In", "PLAY_AC", nullptr, L"Play"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->mId, 7);
    EXPECT_EQ(button->mLabel, L"Play");
    EXPECT_EQ(button->GetBounds(), Rect(20, 10, 5, 6));
    EXPECT_EQ(button->mNormalImage, layout.FindLayer("play_in")->mImage);
    EXPECT_EQ(button->mOverImage, layout.FindLayer("play_ac")->mImage);
    // The button draws them now; the layout no longer does.
    EXPECT_FALSE(layout.FindLayer("play_in")->mVisible);
    EXPECT_FALSE(layout.FindLayer("play_ac")->mVisible);
    EXPECT_EQ(mLog, "");

    // A missing normal layer: a button all the same, with nothing to show and no area.
    std::unique_ptr<TGameButton> lost(layout.CreateButton(8, "gone_in", "a", nullptr, L""));
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->GetBounds(), Rect());
    EXPECT_EQ(lost->mNormalImage, nullptr);
    EXPECT_EQ(lost->mOverImage, nullptr);
    EXPECT_TRUE(layout.FindLayer("a")->mVisible);
    EXPECT_EQ(LogCount("no layer \"gone_in\""), 1);
    std::unique_ptr<TGameButton> blank(layout.CreateButton(9, "noimage", "b", nullptr, L""));
    EXPECT_EQ(blank->GetBounds(), Rect());
    EXPECT_EQ(blank->mNormalImage, nullptr);
    EXPECT_EQ(LogCount("layer \"noimage\" has no image"), 1);
    // A missing hover layer: the normal image alone.
    std::unique_ptr<TGameButton> single(layout.CreateButton(10, "b", "b_ac", nullptr, L""));
    EXPECT_EQ(single->GetBounds(), Rect(5, 6, 4, 4));
    EXPECT_EQ(single->mNormalImage, layout.FindLayer("b")->mImage);
    EXPECT_EQ(single->mOverImage, nullptr);
    EXPECT_EQ(LogCount("no layer \"b_ac\""), 1);
}

TEST_F(GuiLayoutTest, ClonesShareImagesAndLeaveTheSourceIntact)
{
    GuiLayout* source = new GuiLayout(LayerSet("screen"), true);
    // The clone has its own GuiLayer objects that point at the same images and are marked as
    // borrowing them.
    GuiLayout* copy = source->Clone();
    EXPECT_TRUE(copy->mBorrowsImages);
    EXPECT_EQ(copy->mFolder, source->mFolder);
    ASSERT_EQ(Names(*copy), Names(*source));
    for (size_t i = 0; i < source->mLayers.size(); ++i) {
        EXPECT_NE(copy->mLayers[i], source->mLayers[i]);
        EXPECT_EQ(copy->mLayers[i]->mImage, source->mLayers[i]->mImage);
        EXPECT_EQ(copy->mLayers[i]->mNeedsLoad, source->mLayers[i]->mNeedsLoad);
    }
    // Moving and hiding in the copy leaves the source as it was.
    copy->Offset(1, 1);
    copy->SetLayersVisibleByPart("play", false);
    std::vector<Box> moved;
    // The boxes of play_ac (cyan) and play_in (grey) are dropped because the part "play" hides
    // both layers; every other box moves by (1, 1).
    for (Box b : kScreen)
        if (b.argb != 0xFF00FFFFu && b.argb != 0xFF808080u)
            moved.push_back({b.x + 1, b.y + 1, b.w, b.h, b.argb});
    EXPECT_PIXELS(LayoutDrawn([&](Graphics& g) { copy->Draw(g); }), Paint(moved));
    // A copy loads nothing of its own.
    const size_t asked = mApp.mAsked.size();
    // Even with a layer forced back to needing a load, a borrowing copy requests nothing.
    copy->FindLayer("noimage")->mNeedsLoad = true;
    copy->LoadImages();
    EXPECT_EQ(mApp.mAsked.size(), asked);

    GuiLayout::Delete(copy);
    EXPECT_PIXELS(LayoutDrawn([&](Graphics& g) { source->Draw(g); }), Paint(kScreen));
    GuiLayout::Delete(source);
}

TEST_F(GuiLayoutTest, SceneRecordsFromALayout)
{
    GuiLayout layout(LayerSet("screen"), false);
    SLoadLayerDataCont records;
    // Records keep the layout's order (zeta at 3, play_ac at 7); depth is scaled by 100 (3 becomes
    // 300) and positions become floats.
    records.AddLayoutRecords(layout);
    ASSERT_EQ(records.mLayerRecords.size(), layout.mLayers.size());
    PsdLayerRecord* a = records.FindLayer("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mDepth, 300);
    EXPECT_EQ(a->mX, 10.0f);
    EXPECT_EQ(a->mY, 20.0f);
    EXPECT_FALSE(a->mUsed);
    EXPECT_TRUE(a->mUsers.empty());
    EXPECT_EQ(records.mLayerRecords[3].mName, "zeta");
    // Exact names only: no change of case.
    EXPECT_EQ(records.FindLayer("play_ac"), &records.mLayerRecords[7]);
    EXPECT_EQ(records.FindLayer("PLAY_AC"), nullptr);
    EXPECT_EQ(records.FindLayer("play"), nullptr);

    // Depths near the limits saturate when multiplied.
    GuiLayout numbers(LayerSet("numbers"), false);
    SLoadLayerDataCont extremes;
    extremes.AddLayoutRecords(numbers);
    // Depth × 100 saturates at the int32 limits, and positions are clamped to ±kFileNumberLimit.
    EXPECT_EQ(extremes.FindLayer("huge")->mDepth, INT32_MAX);
    EXPECT_EQ(extremes.FindLayer("least")->mDepth, INT32_MIN);
    // Positions beyond any screen are bounded before fields add them up and cast them back.
    EXPECT_EQ(extremes.FindLayer("huge")->mX, kFileNumberLimit);
    EXPECT_EQ(extremes.FindLayer("huge")->mY, -kFileNumberLimit);
    EXPECT_EQ(extremes.FindLayer("least")->mX, -kFileNumberLimit);
    EXPECT_EQ(extremes.FindLayer("glued")->mX, 10.0f);
}
