/*
 * Runs the title board. Each logo of the logo list is loaded at construction; missing ones are
 * logged and skipped. On the first attach one tween from 0 to 1 starts, lasting four seconds per
 * logo, and reports back through the listener callbacks. Draw shows the logo whose share of the
 * tween holds the progress. Tick finishes after the tween ends, a key or press finishes early, and
 * Finish runs once, deleting a live tween and showing the main menu.
 */
#include "src/game/shell/TitleScreen.h"

#include "framework/app/PavoAppBase.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/FloatTrLine.h"
#include "src/Lang.h"

#include <cmath>

namespace Pavo {

TitleScreen::TitleScreen() : BaseBoard(false)
{
    for (const std::string& path : ReadLogoList()) {
        Image* logo = gAppBase ? gAppBase->GetImage(path, true) : nullptr;
        if (logo)
            mLogos.push_back(logo);
        else
            PLOG_ERROR("Title: logo \"%s\" not found", path.c_str());
    }
}

TitleScreen::~TitleScreen()
{
    if (mTween) {
        DetachSenders(1);
        delete mTween;
        mTween = nullptr;
    }
    for (Image* logo : mLogos)
        delete logo;
}

void TitleScreen::OnAttachedToManager(WidgetManager* manager)
{
    BaseBoard::OnAttachedToManager(manager);
    // A later attach must not restart the show: it is finished, running, or has already moved.
    if (mFinished || mTween || mProgress != 0.0f)
        return;
    if (mLogos.empty()) {
        Finish();
        return;
    }
    // With three logos the tween lasts 12 seconds.
    mTween = new FloatTrLine(0.0f, 1.0f, kSecondsPerLogo * static_cast<float>(mLogos.size()), 0);
    mTween->AddListener(this);
    RegisterProcess(mTween);
}

void TitleScreen::Tick(float)
{
    // Only once the tween has run (the registry deleted it after its last value).
    if (!mTween && mProgress != 0.0f)
        Finish();
}

void TitleScreen::OnTransformValue(FloatTransformer*, float value, int)
{
    mProgress = value;
}

void TitleScreen::OnTransformFinished(FloatTransformer*, int)
{
    mProgress = 1.0f;
    // The registry owns the finished tween now; dropping the pointer keeps Finish and the
    // destructor from deleting it again.
    mTween = nullptr;
}

void TitleScreen::OnKeyDown(int32_t)
{
    Finish();
}

void TitleScreen::OnMouseDown(int32_t, int32_t, int32_t)
{
    Finish();
}

void TitleScreen::Finish()
{
    if (mFinished)
        return;
    mFinished = 1;
    if (mTween) {
        DetachSenders(1);
        delete mTween;
        mTween = nullptr;
    }
    ShowMainMenuAfterTitle();
}

void TitleScreen::Draw(Graphics& g)
{
    g.mColor = Color(0, 0, 0, 255);
    g.FillRectangle(0, 0, mWidth, mHeight);

    const int32_t n = static_cast<int32_t>(mLogos.size());
    for (int32_t i = 0; i < n; ++i) {
        // With three logos at progress 0.5, logo 0 is past (0.5 ≥ 1/3); logo 1 gets phase 3 × (0.5
        // − 1/3) = 0.5, so sin(π/2) gives alpha 255.
        if (!(mProgress < static_cast<float>(i + 1) / static_cast<float>(n)))
            continue;
        // Half a sine wave over the logo's own share of the tween.
        const double phase = static_cast<double>(n) * (mProgress - static_cast<float>(i) / static_cast<float>(n));
        const int32_t alpha = static_cast<int32_t>(std::sin(phase * 3.1415925) * 255.0);
        g.mColorizeImages = true;
        g.mColor = Color(255, 255, 255, alpha);
        g.DrawImageStretched(mLogos[static_cast<size_t>(i)], 0, 0, mWidth, mHeight);
        // Only the first logo whose share is not yet over is drawn.
        break;
    }

    g.mColorizeImages = false;
    g.mColor = Color(128, 128, 128, 255);
    g.mFont = FONT_TEXT_BOLD;
    if (g.mFont)
        g.WriteColoredText((*Lang::Instance())("Interface", "Skip"), 0, 750, mWidth, 0, true, 0, -1, -1);
}

} // namespace Pavo
