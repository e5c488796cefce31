// What a field draws, checked against the same pictures composed with Graphics directly: the
// frame as a 3 x 3 grid, the buttons through their fades and lock, the tooltip; a field layer's
// alpha and scale; the editor's outline with its re-entry guard.
#include "QfFieldFixture.h"

#include "src/game/ground/PopInAnimation.h"
#include "src/game/ground/ShellColors.h"
#include "src/game/quest/DrawAbres.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"

#include "framework/graphics/BMFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"

#include <algorithm>
#include <cstdlib>
#include <map>

using namespace Pavo;
using namespace QuestTest;

namespace {

constexpr uint32_t kBackground = 0xFF000040;

int MaxChannelDiff(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

class FieldDrawTest : public QfFieldFixture
{
protected:
    void SetUp() override
    {
        QfFieldFixture::SetUp();
        mFont = std::make_unique<BMFont>(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
        mSavedFont = FONT_BUTTON;
        FONT_BUTTON = mFont.get();
    }
    void TearDown() override
    {
        FONT_BUTTON = mSavedFont;
        // Its images go through the application's display lock.
        mFont.reset();
        QfFieldFixture::TearDown();
    }
    // A screen drawn by `draw` through a fresh Graphics.
    static std::vector<uint32_t> DrawOn(int w, int h, const std::function<void(Graphics&)>& draw)
    {
        MemoryImage screen;
        Fill(screen, w, h, kBackground);
        Graphics g(&screen);
        draw(g);
        return Pixels(screen);
    }
    // The straightforward composition of one button, as the field draws it at full open.
    static void ComposeButton(Graphics& g, const FieldButton& b)
    {
        if (b.mShowFraction == 0)
            return;
        const Color base = Color::Modulate(g.mColor, Color(255, 255, 255, static_cast<int>(255 * b.mShowFraction)));
        auto alpha = [&](float f) { return Color(base.mRed, base.mGreen, base.mBlue, base.mAlpha * int(255 * f) / 255); };
        g.mColor = base;
        g.DrawImageAt(b.mNormal.mImage, b.mX + b.mNormal.mOffsetX, b.mY + b.mNormal.mOffsetY);
        if (b.mReady < 1) {
            g.mColor = Color(base.mRed, base.mGreen, base.mBlue, base.mAlpha * 128 / 255);
            g.DrawImageAt(b.mIn.mImage, b.mX + b.mIn.mOffsetX, b.mY + b.mIn.mOffsetY);
        }
        if (b.mReady != 0 && b.mHoverFraction != 1 && b.mPressFraction != 1) {
            g.mColor = alpha((1 - b.mPressFraction) * (1 - b.mHoverFraction));
            g.DrawImagePart(b.mIn.mImage, b.mX + b.mIn.mOffsetX, b.mY + b.mIn.mOffsetY,
                            Rect(0, 0, int(b.mIn.mImage->mWidth * b.mReady), b.mIn.mImage->mHeight));
        }
        if (b.mReady == 1) {
            if (b.mHoverFraction != 0 && b.mPressFraction != 1) {
                g.mColor = alpha(b.mHoverFraction * (1 - b.mPressFraction));
                g.DrawImageAt(b.mAc.mImage, b.mX + b.mAc.mOffsetX, b.mY + b.mAc.mOffsetY);
            }
            if (b.mPressFraction != 0) {
                g.mColor = alpha(b.mPressFraction);
                g.DrawImageAt(b.mDn.mImage, b.mX + b.mDn.mOffsetX, b.mY + b.mDn.mOffsetY);
            }
        }
        g.mFont = FONT_BUTTON;
        g.mColor = Color::Modulate(base, Color(43, 14, 0, 255));
        g.DrawText(b.mTooltip, b.mX + int(0.5f * (b.mWidth - g.MeasureTextWidth(b.mTooltip))),
                   b.mY + int(0.5f * (b.mHeight - FONT_BUTTON->Descent() + FONT_BUTTON->Ascent())));
    }

    std::unique_ptr<BMFont> mFont;
    Font* mSavedFont = nullptr;
};

// A plain field layer that counts its draws.
class CountingLayer : public QstFieldLayer
{
public:
    using QstFieldLayer::QstFieldLayer;
    void Draw(Graphics& g) override
    {
        ++mDraws;
        QstFieldLayer::Draw(g);
    }
    int mDraws = 0;
};

} // namespace

TEST_F(FieldDrawTest, FrameGridAndButtonsAsGraphicsComposesThem)
{
    WriteLang(L"[Interface]\r\nFieldClose=Close\r\nFieldSkip=Skip\r\n");
    LoadRoom();
    QstField* field = OpenPopup("drawer");
    field->mSkipShown = true;
    field->OnOpen();
    const int w = field->mWidth + 20;
    const int h = field->mHeight + 20;
    const auto got = DrawOn(w, h, [&](Graphics& g) {
        g.mTransX = 10;
        g.mTransY = 10;
        field->DrawAfterChildren(g);
    });
    const auto want = DrawOn(w, h, [&](Graphics& g) {
        g.mTransX = 10;
        g.mTransY = 10;
        ApplyPopInTransform(g, 1.0f, field->mWidth, field->mHeight);
        g.mColor = Color::Modulate(mScene->mColor, g.mColor);
        g.DrawImageGrid(Rect(0, field->mTopMargin, field->mWidth,
                             field->mHeight - field->mBottomMargin - field->mTopMargin),
                        field->mFrameImage);
        const Color c = g.mColor;
        for (FieldButton* b : field->mButtons) {
            g.mColor = c;
            ComposeButton(g, *b);
        }
    });
    EXPECT_EQ(got, want);
    // Something of each part is there: the frame's colour in the middle, the close face below.
    EXPECT_NE(got[(h / 2) * w + w / 2], kBackground);
    EXPECT_EQ(field->mButtons[0]->mTooltip, L"Close");
}

TEST_F(FieldDrawTest, ButtonFadesAndTheLockFillFromTheLeft)
{
    LoadRoom();
    QstField* field = OpenPopup("drawer");
    FieldButton* close = field->mButtons[0];
    struct Case
    {
        const char* what;
        float show, ready, readyFraction, hover, press;
    };
    const Case cases[] = {
        {"rest", 1, 1, 1, 0, 0},
        {"half hovered", 1, 1, 1, 0.5f, 0},
        {"hovered", 1, 1, 1, 1, 0},
        {"pressing", 1, 1, 1, 1, 0.4f},
        {"pressed", 1, 1, 1, 1, 1},
        {"locked at a third", 1, 0.33f, 0, 0, 0},
        {"locked, text fading in", 1, 0.8f, 0.5f, 0, 0},
        {"half shown", 0.5f, 1, 1, 0, 0},
        {"hidden", 0, 1, 1, 0, 0},
    };
    const int w = close->mX + close->mWidth + 4;
    const int h = close->mY + close->mHeight + 4;
    for (const Case& c : cases) {
        close->mShowFraction = c.show;
        close->mReady = c.ready;
        close->mReadyFraction = c.readyFraction;
        close->mHoverFraction = c.hover;
        close->mPressFraction = c.press;
        const auto got = DrawOn(w, h, [&](Graphics& g) {
            g.mColor = Color(255, 255, 255, 255);
            close->Draw(g);
        });
        const auto want = DrawOn(w, h, [&](Graphics& g) {
            g.mColor = Color(255, 255, 255, 255);
            ComposeButton(g, *close);
        });
        EXPECT_EQ(got, want) << c.what;
    }
    // The locked "in" face covers only its left part: the right part shows the normal face under
    // the faint whole face, which the caption stands on from the start.
    close->mShowFraction = 1;
    close->mReady = 0.5f;
    close->mReadyFraction = 0;
    close->mHoverFraction = 0;
    close->mPressFraction = 0;
    const auto locked = DrawOn(w, h, [&](Graphics& g) {
        // As the field's open transform leaves it: the faces take the colour's alpha.
        g.mColorizeImages = true;
        g.mColor = Color(255, 255, 255, 255);
        close->Draw(g);
    });
    const int y = close->mY + close->mIn.mOffsetY + 6;
    const int left = close->mX + close->mIn.mOffsetX + 4;
    const int right = close->mX + close->mIn.mOffsetX + close->mIn.mImage->mWidth - 6;
    EXPECT_EQ(locked[y * w + left], 0xFFA08060u);  // close/close_in
    const uint32_t faint = locked[y * w + right];
    for (int shift : {0, 8, 16}) {
        const uint32_t c = faint >> shift & 0xFF, under = 0x806040u >> shift & 0xFF, face = 0xA08060u >> shift & 0xFF;
        EXPECT_GT(c, under) << std::hex << faint << ": bottom and close_in half and half";
        EXPECT_LT(c, face) << std::hex << faint;
    }
}

TEST_F(FieldDrawTest, LayerAlphaAndScaleAboutTheOrigin)
{
    QstField* field = LoadRoom();
    QstFieldItemLayer* key = State("key")->mLayers[0];
    auto* image = static_cast<QstImageLayer*>(key->mLayer)->mDesc->mImage;
    ASSERT_NE(image, nullptr);
    // Half faded: the colour's alpha halves; channels stay.
    key->mLayer->mAlpha = 0.5f;
    const auto half = DrawOn(260, 200, [&](Graphics& g) {
        g.mColor = Color(255, 255, 255, 200);
        g.mColorizeImages = true;
        key->Draw(g);
    });
    key->mLayer->mAlpha = 1.0f;
    const auto halfWant = DrawOn(260, 200, [&](Graphics& g) {
        g.mColor = Color(255, 255, 255, 127 * 200 / 255);
        g.mColorizeImages = true;
        key->Draw(g);
    });
    EXPECT_EQ(half, halfWant);
    EXPECT_NE(half[60 * 260 + 45], kBackground);
    // Twice the size about a scale origin at (20, 30) of the device, with g translated by (5, 5).
    const auto scaled = DrawOn(260, 200, [&](Graphics& g) {
        g.mColor = Color(255, 255, 255, 255);
        g.mColorizeImages = true;
        g.mTransX = 5;
        g.mTransY = 5;
        g.mScaleX = 2;
        g.mScaleY = 2;
        g.mScaleOrigX = 20;
        g.mScaleOrigY = 30;
        key->Draw(g);
    });
    // Device corner: origin + 2 * (5 + 40 - 20, 5 + 55 - 30) = (70, 90), 20 x 20.
    EXPECT_EQ(scaled[(90 + 10) * 260 + 70 + 10], 0xFFFF0000u);
    EXPECT_EQ(scaled[(90 + 1) * 260 + 70 + 1], 0xFFFF0000u);
    EXPECT_EQ(scaled[(90 + 18) * 260 + 70 + 18], 0xFFFF0000u);
    EXPECT_EQ(scaled[(90 - 2) * 260 + 70 + 10], kBackground);
    EXPECT_EQ(scaled[(90 + 10) * 260 + 70 + 22], kBackground);
    EXPECT_EQ(scaled[(60 + 2) * 260 + 45 + 2], kBackground);

    // The field draws every visible layer with the scene's colour at the appear progress.
    mScene->mColor = Color(255, 255, 255, 255);
    const auto whole = DrawOn(260, 200, [&](Graphics& g) { field->Draw(g); });
    const auto wholeWant = DrawOn(260, 200, [&](Graphics& g) {
        ApplyPopInTransform(g, 1.0f, field->mWidth, field->mHeight);
        const Color c = g.mColor;
        for (QstFieldLayer* layer : field->mLayers) {
            g.mColor = c;
            if (layer->IsVisible())
                layer->Draw(g);
        }
    });
    EXPECT_EQ(whole, wholeWant);
    EXPECT_EQ(whole[60 * 260 + 45] & 0xFF00FFFF, 0xFF000000u); // the key's red
    // A faded field draws its layers fainter and smaller.
    field->mOpenProgress = 0.5f;
    const auto faded = DrawOn(260, 200, [&](Graphics& g) { field->Draw(g); });
    EXPECT_NE(faded, whole);
}

TEST_F(FieldDrawTest, OutlineDrawsRimsAroundTheLayerAndGuardsReentry)
{
    QstField* field = LoadRoom();
    QstFieldItemLayer* key = State("key")->mLayers[0];
    key->SetExtraDraw(new DrawAbres(Color(255, 255, 255, 255)), true);
    EXPECT_EQ(key->mExtraDraw->mFieldLayer, key);
    EXPECT_EQ(key->mExtraDraw->mLayer, key->mLayer);
    EXPECT_EQ(key->mExtraDraw->mField, field);
    const int w = 260;
    auto plain = [&](Graphics& g) {
        g.mColor = Color(255, 255, 255, 255);
        g.mColorizeImages = true;
    };
    const auto got = DrawOn(w, 200, [&](Graphics& g) {
        plain(g);
        key->DrawWithHook(g);
        EXPECT_EQ(g.mDrawMode, 0);
        EXPECT_EQ(g.mColor, Color(255, 255, 255, 255));
        EXPECT_EQ(g.mTransX, 0.0f);
    });
    EXPECT_FALSE(static_cast<DrawAbres*>(key->mExtraDraw)->mBusy);
    // The same passes written out: black 3 px out on the diagonals, the hook's colour 1 px out,
    // in the outline mode; then the layer itself.
    const auto want = DrawOn(w, 200, [&](Graphics& g) {
        plain(g);
        const int shifts[8][2] = {{3, 3}, {-3, 3}, {3, -3}, {-3, -3}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
        g.mDrawMode = 2;
        for (int i = 0; i < 8; ++i) {
            g.mColor = i < 4 ? Color(0, 0, 0, 255) : Color(255, 255, 255, 255);
            g.mTransX = static_cast<float>(shifts[i][0]);
            g.mTransY = static_cast<float>(shifts[i][1]);
            key->Draw(g);
        }
        g.mTransX = 0;
        g.mTransY = 0;
        g.mDrawMode = 0;
        g.mColor = Color(255, 255, 255, 255);
        key->Draw(g);
    });
    EXPECT_EQ(got, want);
    const auto bare = DrawOn(w, 200, [&](Graphics& g) {
        plain(g);
        key->Draw(g);
    });
    EXPECT_NE(got, bare);

    // Re-entry: the hook's layer is drawn once per rim pass and once itself, never recursively.
    QstImageLayerData* data = new QstImageLayerData(0);
    data->SetNames(LayerSet("qf_popup"), "room/key");
    CountingLayer counted(new QstImageLayer(data));
    auto* hook = new DrawAbres(Color(0, 255, 0, 255));
    counted.SetExtraDraw(hook, true);
    DrawOn(w, 200, [&](Graphics& g) { counted.DrawWithHook(g); });
    EXPECT_EQ(counted.mDraws, 9);
    EXPECT_FALSE(hook->mBusy);
    // Replacing an owned hook deletes it (ASan sees a leak or a double delete otherwise).
    counted.SetExtraDraw(new DrawAbres(Color(0, 0, 255, 255)), true);
    DrawAbres unowned(Color(1, 2, 3, 255));
    counted.SetExtraDraw(&unowned, false);
    counted.SetExtraDraw(nullptr, false);
}

TEST_F(FieldDrawTest, ExitLabelsShowTheirTextAndDoorWhileVisible)
{
    WriteLang(L"[Scenes]\r\nscene_garden=Garden\r\n");
    BMFont bold(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
    Font* savedBold = FONT_TEXT_BOLD;
    FONT_TEXT_BOLD = &bold;
    QstField* field = LoadRoom();
    GiveClick("door", CursorLeave, "scene_garden");
    field->Update(0.01f);
    ASSERT_EQ(field->mExitLabels.size(), 1u);
    ExitLabel& label = field->mExitLabels.begin()->second;
    const int w = field->mWidth, h = field->mHeight + 40;
    auto draw = [&] { return DrawOn(w, h, [&](Graphics& g) { field->DrawAfterChildren(g); }); };
    label.mVisibility = 0;
    const auto hidden = draw();
    label.mVisibility = 1;
    const auto shown = draw();
    // Without an exit layer the text stands below the door picture centred on the exit (120..140
    // x 55..75 of the field); this table has no door picture, so the text starts below the centre.
    int changed = 0, left = w, right = 0, top = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (shown[y * w + x] != hidden[y * w + x]) {
                ++changed;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
            }
    EXPECT_GT(changed, 20);
    EXPECT_GT(top, 65);
    EXPECT_NEAR((left + right) / 2.0, 130.0, 3.0);
    FONT_TEXT_BOLD = savedBold;
}

// A label kept for its exit but not shown hands no text to the font at all: a font that does not
// fade its text by the colour's alpha (a system font) would show it.
TEST_F(FieldDrawTest, AnExitLabelNotShownWritesNothing)
{
    struct CountingFont : BMFont
    {
        using BMFont::BMFont;
        void DrawWideText(Graphics* graphics, int32_t x, int32_t y, const std::wstring& text, const Color& color,
                          const Rect& clip, float scaleX, float scaleY, int32_t spacing, int32_t horizontal,
                          int32_t vertical) override
        {
            ++mWrites;
            BMFont::DrawWideText(graphics, x, y, text, color, clip, scaleX, scaleY, spacing, horizontal, vertical);
        }
        int mWrites = 0;
    };
    WriteLang(L"[Scenes]\r\nscene_garden=Garden\r\n");
    CountingFont bold(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
    Font* savedBold = FONT_TEXT_BOLD;
    FONT_TEXT_BOLD = &bold;
    QstField* field = LoadRoom();
    GiveClick("door", CursorLeave, "scene_garden");
    field->Update(0.01f);
    ASSERT_EQ(field->mExitLabels.size(), 1u);
    ExitLabel& label = field->mExitLabels.begin()->second;
    const int w = field->mWidth, h = field->mHeight + 40;
    label.mVisibility = 0;
    DrawOn(w, h, [&](Graphics& g) { field->DrawAfterChildren(g); });
    EXPECT_EQ(bold.mWrites, 0);
    label.mVisibility = 0.5f;
    DrawOn(w, h, [&](Graphics& g) { field->DrawAfterChildren(g); });
    EXPECT_EQ(bold.mWrites, 5) << "four shadows and the text";
    FONT_TEXT_BOLD = savedBold;
}

TEST_F(FieldDrawTest, ExitLabelDrawsItsPictureScaledWithTheLabelsVisibility)
{
    // The door's exit picture (a grey 20 x 20 painted layer, hidden as a layer) shows only as the
    // label: scaled about its centre by 1.1 at rest and 1.2 hovered, as opaque as the label is.
    WriteLang(L"[Scenes]\r\nscene_garden=Garden\r\n");
    std::string xml = RoomXml();
    const std::string door = "<Item name=\"door\"><State name=\"normal\" image=\"room/exit\"/></Item>";
    ASSERT_NE(xml.find(door), std::string::npos);
    xml.replace(xml.find(door), door.size(),
                "<Item name=\"door\"><State name=\"normal\" image=\"room/note\" exit=\"room/exit\"/></Item>");
    WriteScene("qf_popup", xml, "qf_popup");
    mScene = MakeScene("qf_popup");
    mScene->SetBounds(0, 0, mApp->mWidth, mApp->mHeight);
    mApp->mWidgetManager->AddChild(mScene);
    mScene->Prepare();
    QstField* field = mScene->FindField("main");
    QstFieldItemLayer* exit = State("door")->mExitLayer;
    ASSERT_NE(exit, nullptr);
    EXPECT_FALSE(exit->IsVisible());
    GiveClick("door", CursorLeave, "scene_garden");
    field->Update(0.01f);
    ASSERT_EQ(field->mExitLabels.size(), 1u);
    ExitLabel& label = field->mExitLabels.begin()->second;

    RectF bounds;
    exit->GetBounds(bounds);
    const int w = field->mWidth, h = field->mHeight + 40;
    const int cx = static_cast<int>(bounds.mX + bounds.mWidth / 2), cy = static_cast<int>(bounds.mY + bounds.mHeight / 2);
    const int left = static_cast<int>(bounds.mX);
    auto draw = [&] { return DrawOn(w, h, [&](Graphics& g) { field->DrawAfterChildren(g); }); };
    auto at = [&](const std::vector<uint32_t>& px, int x, int y) { return px[size_t(y) * w + x]; };
    auto grey = [&](uint32_t p) { return MaxChannelDiff(p, 0xFF808080) <= 6; };

    // No label showing: nothing of the picture (nor anything else) is drawn.
    label.mVisibility = 0;
    const auto hidden = draw();
    std::map<QstItemState*, ExitLabel> kept = field->mExitLabels;
    field->mExitLabels.clear();
    const auto none = draw();
    field->mExitLabels = kept;
    ExitLabel& shownLabel = field->mExitLabels.begin()->second;
    EXPECT_EQ(hidden, none);
    EXPECT_EQ(at(hidden, cx, cy), kBackground);

    // Shown at rest: 22 pixels wide about the centre.
    shownLabel.mVisibility = 1;
    const auto shown = draw();
    EXPECT_TRUE(grey(at(shown, cx, cy))) << std::hex << at(shown, cx, cy);
    EXPECT_TRUE(grey(at(shown, left - 1, cy))) << std::hex << at(shown, left - 1, cy);
    EXPECT_EQ(at(shown, left - 3, cy), kBackground);

    // Hovered: 24 pixels wide.
    shownLabel.mPulse = 1;
    const auto hovered = draw();
    EXPECT_TRUE(grey(at(hovered, left - 2, cy))) << std::hex << at(hovered, left - 2, cy);
    EXPECT_EQ(at(hovered, left - 4, cy), kBackground);

    // Half shown: half way between the screen and the picture.
    shownLabel.mPulse = 0;
    shownLabel.mVisibility = 0.5f;
    const uint32_t half = at(draw(), cx, cy);
    EXPECT_LE(MaxChannelDiff(half, 0xFF404060), 4) << std::hex << half;

    // While the field pops in (scale 1.2 about its centre) the picture grows and moves with it, as
    // the label's text does: 1.32 times its size about its centre's place under that scale.
    field->mOpenProgress = 0.8f;
    shownLabel.mVisibility = 0;
    const auto poppingHidden = draw();
    shownLabel.mVisibility = 1;
    const auto popping = draw();
    const float mx = w / 2.0f + (cx + 0.5f - w / 2.0f) * 1.2f;
    const int row = static_cast<int>(field->mHeight / 2.0f + (cy + 0.5f - field->mHeight / 2.0f) * 1.2f);
    int first = w, last = -1;
    for (int x = 0; x < w; ++x)
        if (at(popping, x, row) != at(poppingHidden, x, row)) {
            first = std::min(first, x);
            last = std::max(last, x);
        }
    EXPECT_NEAR((first + last + 1) / 2.0f, mx, 1.5f) << first << ".." << last;
    EXPECT_NEAR(last + 1 - first, 26.4f, 2.0f) << first << ".." << last;
}

