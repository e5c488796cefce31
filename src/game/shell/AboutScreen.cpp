/*
 * Init renders the localized headings and paragraphs once into an off-screen image. Update then
 * moves the scroll position up by kScrollStep each step, until the text and the logos below it
 * have passed above the top. Draw lays out, top to bottom, the layout, the text image at the
 * scroll position, the logos image 10 pixels under it and the continue and click prompts under
 * those, with the fade layer over everything. The fade and logos layers are hidden in the layout
 * and drawn by this board at its own positions. A mouse press stops the scroll and returns to the
 * main menu.
 */
#include "src/game/shell/AboutScreen.h"

#include "framework/app/PavoAppBase.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/ResourceManager.h"
#include "src/Lang.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/shell/CreditsText.h"
#include "src/game/shell/GameNavigation.h"

namespace Pavo {

namespace {

// Text justifications of the text writer.
constexpr int32_t kCentred = 0;

// Logs and returns null when the layout has no such layer; otherwise hides it and hands it back so
// the board draws it itself.
GuiLayer* TakeHiddenLayer(GuiLayout& layout, const char* name)
{
    GuiLayer* layer = layout.FindLayer(name);
    if (!layer) {
        PLOG_ERROR("Credits: layer \"%s\" not found in \"%slayers.ini\"", name, layout.mFolder.c_str());
        return nullptr;
    }
    layer->mVisible = false;
    return layer;
}

// Zero when the layer or its image is missing, so a missing logos layer adds no height to the
// scroll end or to the prompt positions.
int32_t ImageHeight(const GuiLayer* layer)
{
    return layer && layer->mImage ? layer->mImage->mHeight : 0;
}

} // namespace

AboutScreen::AboutScreen() : BaseBoard(false)
{
    mLayout = new GuiLayout("data/gui/credits/", true);
}

AboutScreen::~AboutScreen()
{
    delete mTextImage;
    GuiLayout::Delete(mLayout);
}

void AboutScreen::Init()
{
    Lang& lang = *Lang::Instance();
    const std::wstring head1 = lang("Credits", "Head1");
    const std::wstring text1 = lang("Credits", "Text1");
    const std::wstring head2 = lang("Credits", "Head2");
    const std::wstring text2 = lang("Credits", "Text2");
    mContinueText = lang("Credits", "Continue");
    mClickText = lang("Credits", "Click");

    // Scrolling starts with the text's top at the bottom edge of the app window, or of the board
    // when there is no app, so the credits rise into view from below.
    mScrollY = static_cast<float>(gAppBase ? gAppBase->mHeight : mHeight);
    mFadeLayer = TakeHiddenLayer(*mLayout, "fade");
    mLogosLayer = TakeHiddenLayer(*mLayout, "logos");

    Font* bold = FONT_TEXT_BOLD;
    Font* text = FONT_TEXT;
    // Without both fonts or the app no text image is made: mTextImage stays null and Update and
    // Draw treat the text as 0 pixels high, while the layers taken above are still used.
    if (!bold || !text || !gAppBase) {
        PLOG_ERROR("Credits: fonts missing, no text");
        return;
    }

    const CreditsText credits = LayOutCreditsText(head1, text1, head2, text2, bold, text);
    MemoryImage* image = gAppBase->NewImage();
    image->CreateBlank(credits.mWidth, credits.mHeight);
    {
        Graphics g(image);
        g.mColor = Color(255, 255, 255, 255);
        for (const CreditsPiece& piece : credits.mPieces)
            WriteCreditsPiece(g, credits, piece);
    }
    mTextImage = image;
}

void AboutScreen::Update()
{
    BaseBoard::Update();
    if (mScrolling) {
        mScrollY -= kScrollStep;
        const int32_t textHeight = mTextImage ? mTextImage->mHeight : 0;
        // The scroll ends once the top is above minus the logos' and text's heights. Example: text
        // 800 px and logos 200 px end below -1000, which from a 768 px start takes (768 + 1000) /
        // 0.5 = 3536 updates.
        if (mScrollY < static_cast<float>(-ImageHeight(mLogosLayer) - textHeight))
            mScrolling = 0;
    }
    // Invalidated on every update, whether or not it is still scrolling.
    Invalidate();
}

void AboutScreen::Draw(Graphics& g)
{
    mLayout->Draw(g);
    // The float position is truncated to whole pixels, so with half-pixel steps the picture moves
    // one pixel every second update.
    const int32_t y = static_cast<int32_t>(mScrollY);
    const int32_t textHeight = mTextImage ? mTextImage->mHeight : 0;
    if (mTextImage)
        g.DrawImageAt(mTextImage, (mWidth - mTextImage->mWidth) / 2, y);
    const int32_t logosY = y + textHeight + 10;
    if (mLogosLayer && mLogosLayer->mImage)
        g.DrawImageAt(mLogosLayer->mImage, mLogosLayer->mX, logosY);
    // y2 is the first row 10 pixels below the logos; the prompts are placed from it, so they
    // scroll with the credits.
    const int32_t y2 = logosY + ImageHeight(mLogosLayer) + 10;

    g.mColor = Color(255, 255, 255, 255);
    PlayerInfo* player = GameControllerCommon::Instance()->GetPlayerInfo();
    // The continue line shows only for a player who has completed the game, centred at half the
    // board's height below y2, raised by the head font's ascent.
    if (player && player->mGameComplete && FONT_HEAD) {
        g.mFont = FONT_HEAD;
        g.WriteWrappedText(mContinueText, Rect(0, mHeight / 2 + y2 - FONT_HEAD->Ascent(), mWidth, mHeight), -1,
                           kCentred, nullptr);
    }
    if (FONT_TEXT_BOLD) {
        g.mFont = FONT_TEXT_BOLD;
        // The click prompt sits a quarter of the board's height below y2, centred across the
        // board.
        g.WriteWrappedText(mClickText, Rect(0, mHeight / 4 + y2, mWidth, mHeight), -1, kCentred, nullptr);
    }
    // The fade layer is drawn last, over the text and prompts, with no offset.
    if (mFadeLayer)
        mLayout->DrawLayer(mFadeLayer, g, Point(0, 0));
}

void AboutScreen::OnMouseButtonDown(int32_t, int32_t, int32_t, int32_t)
{
    // Any button at any position stops the scroll and returns to the main menu.
    mScrolling = 0;
    ShowMainMenu();
}

} // namespace Pavo
