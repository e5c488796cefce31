// Board transitions under test: boards that fill their bounds and draw an overlay mark, a
// listener that counts its calls, a game ini written to a real file, and a real widget manager
// over a 1024 x 768 memory screen on the manual clock.
#pragma once

#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/IniFile.h"
#include "framework/widgets/BoardIdentity.h"
#include "framework/widgets/BoardTransformer.h"
#include "framework/widgets/BoardTransformerFactory.h"
#include "framework/widgets/BoardTransformerListener.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/WinTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace TransitionTest {

using namespace Pavo;

constexpr int32_t SCREEN_W = 1024;
constexpr int32_t SCREEN_H = 768;
// The two boards' fill and mark colours.
constexpr uint32_t OLD_FILL = 0xFFC03020u;
constexpr uint32_t NEW_FILL = 0xFF2050D0u;
constexpr uint32_t OLD_MARK = 0xFF10F010u;
constexpr uint32_t NEW_MARK = 0xFFF0F000u;

// A board filled with one colour, a 2-pixel border line of a second colour at its top rows, and an
// after-children mark (a 16 x 16 square at (8, 8)) of a third colour.
class TestBoard : public Widget, public BoardIdentity
{
public:
    TestBoard(std::string id, uint32_t fill, uint32_t stripe, uint32_t mark)
        : mId(std::move(id)), mFill(fill), mStripe(stripe), mMark(mark)
    {
        SetBounds(0, 0, SCREEN_W, SCREEN_H);
    }
    std::string GetBoardId() override { return mId; }
    void Draw(Graphics& g) override
    {
        ++mDraws;
        g.mColor = Color(mFill);
        g.FillRectangle(0, 0, mWidth, mHeight);
        g.mColor = Color(mStripe);
        g.FillRectangle(0, 0, mWidth, 2);
        // A gradient column, so a moved or turned board shows where every row went.
        for (int32_t y = 0; y < mHeight; y += 8) {
            g.mColor = Color(0xFF000000u | uint32_t(y * 255 / mHeight) << 8 | uint32_t(mId.size() * 40));
            g.FillRectangle(mWidth - 64, y, 64, 8);
        }
    }
    void DrawAfterChildren(Graphics& g) override
    {
        ++mOverlays;
        g.mColor = Color(mMark);
        g.FillRectangle(8, 8, 16, 16);
    }

    std::string mId;
    uint32_t mFill, mStripe, mMark;
    int mDraws = 0;
    int mOverlays = 0;
};

class CountingListener : public BoardTransformerListener
{
public:
    void OnTransformEnded() override { ++mEnded; }
    int mEnded = 0;
};

// The pixel a fill of `over` leaves on a pixel of `under` (the drawing code's own blend).
inline uint32_t Blend(uint32_t under, const Color& over)
{
    MemoryImage one;
    one.CreateBlank(1, 1);
    one.GetPixels()[0] = under;
    Graphics g(&one);
    g.mColor = over;
    g.FillRectangle(0, 0, 1, 1);
    return one.GetPixelAt(0, 0);
}

// The pixel an image pixel drawn with the colour modulating it leaves on a pixel of `under`.
inline uint32_t BlendImage(uint32_t under, uint32_t imagePixel, const Color& color)
{
    MemoryImage one, source;
    one.CreateBlank(1, 1);
    one.GetPixels()[0] = under;
    source.CreateBlank(1, 1);
    source.GetPixels()[0] = imagePixel;
    Graphics g(&one);
    g.mColor = color;
    g.mColorizeImages = true;
    g.DrawImageAt(&source, 0, 0);
    return one.GetPixelAt(0, 0);
}

// The pixel a texel leaves on a pixel of `under` when drawn through textured triangles with opaque
// white vertices (the page mesh's way).
inline uint32_t TexturedOver(uint32_t under, uint32_t texel)
{
    MemoryImage dest, source;
    dest.CreateBlank(4, 4);
    source.CreateBlank(4, 4);
    for (int i = 0; i < 16; ++i) {
        dest.GetPixels()[i] = under;
        source.GetPixels()[i] = texel;
    }
    const TexturedVertex quad[6] = {{0, 0, 0, 0, 0xFFFFFFFFu}, {4, 0, 1, 0, 0xFFFFFFFFu},
                                    {4, 4, 1, 1, 0xFFFFFFFFu}, {0, 0, 0, 0, 0xFFFFFFFFu},
                                    {4, 4, 1, 1, 0xFFFFFFFFu}, {0, 4, 0, 1, 0xFFFFFFFFu}};
    Graphics g(&dest);
    g.DrawTexturedTriangles(&source, quad, 2);
    return dest.GetPixelAt(1, 1);
}

class TransitionFixture : public ::testing::Test
{
protected:
    TransitionFixture() : mManager(&mHost)
    {
        mScreen.CreateBlank(SCREEN_W, SCREEN_H);
        mManager.mScreenImage = &mScreen;
        mManager.mWidth = SCREEN_W;
        mManager.mHeight = SCREEN_H;
        mManager.mLogicalRect = Rect(0, 0, SCREEN_W, SCREEN_H);
        mManager.mWindowRect = Rect(0, 0, SCREEN_W, SCREEN_H);
        mHost.SetWidgetManager(&mManager);
        SetWidgetHost(&mHost);
        PavoClockSetManual(true);
        char pattern[] = "/tmp/pavo-transition-XXXXXX";
        mDir = ::mkdtemp(pattern) ? pattern : "";
        ResetGameIni();
        ForgetDefaultScreenEffect();
    }
    ~TransitionFixture() override
    {
        if (mTransition) {
            if (mTransition->mParent)
                mTransition->mParent->RemoveChild(mTransition);
            delete mTransition;
        }
        for (TestBoard* board : {mOld.get(), mNew.get()}) {
            if (board && board->mParent)
                board->mParent->RemoveChild(board);
        }
        SetWidgetHost(nullptr);
        PavoClockSetManual(false);
        ResetGameIni();
        ForgetDefaultScreenEffect();
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }

    static void ResetGameIni()
    {
        IniFile& ini = GameIni();
        ini.mSections.clear();
        ini.mCurrentSection = nullptr;
        ini.mPath.clear();
        ini.mModified = false;
    }
    // Writes the text as the game ini file and loads it the way the game does.
    void WriteGameIni(const std::string& text)
    {
        ResetGameIni();
        const std::string path = mDir + "/game.ini";
        std::ofstream(path, std::ios::binary) << text;
        GameIni().Load(path);
    }
    // The usual ini: one second of screen fade, half and a quarter second of movie fades.
    void WriteTimes(const std::string& effects, float screenFade = 1.0f)
    {
        WriteGameIni("[Game]\nScreenFade=" + std::to_string(screenFade) +
                     "\nMovieFadeInTime=0.5\nMovieFadeOutTime=0.25\n[ScreenEffect]\n" + effects);
    }

    // Both boards (or only the old one) in the manager, drawn once, then the transition.
    BoardTransformer* Start(bool withNewBoard)
    {
        mOld = std::make_unique<TestBoard>("Menu", OLD_FILL, 0xFFFFFFFFu, OLD_MARK);
        mManager.AddChild(mOld.get());
        if (withNewBoard) {
            mNew = std::make_unique<TestBoard>("Game", NEW_FILL, 0xFF000000u, NEW_MARK);
            mManager.AddChild(mNew.get());
        }
        mManager.InvalidateAll();
        mManager.DrawScreen();
        mTransition = withNewBoard ? CreateBoardTransformer(mNew.get(), mOld.get(), &mListener)
                                   : CreateBoardTransformer(nullptr, mOld.get(), &mListener);
        mManager.AddChild(mTransition);
        return mTransition;
    }
    // One frame of the loop: the clock moves, the tree updates, the dirty widgets draw.
    void Frame(uint32_t milliseconds)
    {
        PavoClockAdvance(milliseconds);
        mManager.UpdateFrame();
        mManager.DrawScreen();
    }
    // The transition drawn into the screen at its current state (without an update).
    void DrawNow()
    {
        mTransition->Invalidate();
        mManager.DrawScreen();
    }
    uint32_t Pixel(int32_t x, int32_t y) { return mScreen.GetPixelAt(x, y); }

    DefaultWidgetHost mHost;
    MemoryImage mScreen;
    WidgetManager mManager;
    std::string mDir;
    std::unique_ptr<TestBoard> mOld, mNew;
    BoardTransformer* mTransition = nullptr;
    CountingListener mListener;
};

} // namespace TransitionTest
