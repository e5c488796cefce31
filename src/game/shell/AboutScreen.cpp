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
#include "src/game/shell/GameNavigation.h"

#include <algorithm>

namespace Pavo {

namespace {

constexpr int32_t kWrapWidth = 1024;
// Text justifications of the text writer.
constexpr int32_t kCentred = 0;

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

    mScrollY = static_cast<float>(gAppBase ? gAppBase->mHeight : mHeight);
    mFadeLayer = TakeHiddenLayer(*mLayout, "fade");
    mLogosLayer = TakeHiddenLayer(*mLayout, "logos");

    Font* bold = FONT_TEXT_BOLD;
    Font* text = FONT_TEXT;
    if (!bold || !text || !gAppBase) {
        PLOG_ERROR("Credits: fonts missing, no text");
        return;
    }

    Graphics measure;
    measure.mFont = bold;
    int32_t width = std::max(measure.MeasureTextWidth(head1), measure.MeasureTextWidth(head2));
    measure.mFont = text;
    int32_t widest1 = 0;
    int32_t widest2 = 0;
    const int32_t height1 = measure.MeasureWrappedTextHeight(kWrapWidth, text1, -1, &widest1);
    const int32_t height2 = measure.MeasureWrappedTextHeight(kWrapWidth, text2, -1, &widest2);
    width = std::max({width, widest1, widest2});

    MemoryImage* image = gAppBase->NewImage();
    image->CreateBlank(width + 1, 2 * bold->LineAdvance() + height1 + height2 + 1);
    {
        Graphics g(image);
        g.mColor = Color(255, 255, 255, 255);
        int32_t y = bold->Ascent();
        g.mFont = bold;
        g.WriteColoredText(head1, 0, y, width, kCentred, true, 0, -1, -1);
        y += bold->Descent();
        g.mFont = text;
        y += g.WriteWrappedText(text1, Rect(0, y, width, height1), -1, kCentred, nullptr);
        y += bold->Ascent();
        g.mFont = bold;
        g.WriteColoredText(head2, 0, y, width, kCentred, true, 0, -1, -1);
        y += bold->Descent();
        g.mFont = text;
        g.WriteWrappedText(text2, Rect(0, y, width, height2), -1, kCentred, nullptr);
    }
    mTextImage = image;
}

void AboutScreen::Update()
{
    BaseBoard::Update();
    if (mScrolling) {
        mScrollY -= kScrollStep;
        const int32_t textHeight = mTextImage ? mTextImage->mHeight : 0;
        if (mScrollY < static_cast<float>(-ImageHeight(mLogosLayer) - textHeight))
            mScrolling = 0;
    }
    Invalidate();
}

void AboutScreen::Draw(Graphics& g)
{
    mLayout->Draw(g);
    const int32_t y = static_cast<int32_t>(mScrollY);
    const int32_t textHeight = mTextImage ? mTextImage->mHeight : 0;
    if (mTextImage)
        g.DrawImageAt(mTextImage, (mWidth - mTextImage->mWidth) / 2, y);
    const int32_t logosY = y + textHeight + 10;
    if (mLogosLayer && mLogosLayer->mImage)
        g.DrawImageAt(mLogosLayer->mImage, mLogosLayer->mX, logosY);
    const int32_t y2 = logosY + ImageHeight(mLogosLayer) + 10;

    g.mColor = Color(255, 255, 255, 255);
    PlayerInfo* player = GameControllerCommon::Instance()->GetPlayerInfo();
    if (player && player->mGameComplete && FONT_HEAD) {
        g.mFont = FONT_HEAD;
        g.WriteWrappedText(mContinueText, Rect(0, mHeight / 2 + y2 - FONT_HEAD->Ascent(), mWidth, mHeight), -1,
                           kCentred, nullptr);
    }
    if (FONT_TEXT_BOLD) {
        g.mFont = FONT_TEXT_BOLD;
        g.WriteWrappedText(mClickText, Rect(0, mHeight / 4 + y2, mWidth, mHeight), -1, kCentred, nullptr);
    }
    if (mFadeLayer)
        mLayout->DrawLayer(mFadeLayer, g, Point(0, 0));
}

void AboutScreen::OnMouseButtonDown(int32_t, int32_t, int32_t, int32_t)
{
    mScrolling = 0;
    ShowMainMenu();
}

} // namespace Pavo
