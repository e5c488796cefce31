// A small program on the application object for the demo tests: its board draws everything that
// enters the program (the mouse trail, keys and characters, the wheel, a number from the seeded
// generator every update, a registry value and the clipboard text) and the image its loading
// thread loaded, so a played demo that differs from its recording shows in the frame hashes.
// The command line is the program's own ("-record", "-play", "-demofile=...").
#include "framework/app/PavoAppBase.h"
#include "framework/base/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"
#include "framework/log/ProcessLog.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace Pavo;

namespace {

Color ColorOf(uint32_t value)
{
    return Color(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                 static_cast<int>((value >> 16) & 0xFF));
}

uint32_t HashText(const std::string& text)
{
    uint32_t hash = 2166136261u;
    for (char c : text)
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    return hash;
}

class ProbeBoard : public Widget
{
public:
    void Update() override
    {
        mRandom = gMersenneRandom.Next();
        int32_t update = gAppBase->mUpdateCount;
        // Values from outside, asked for while the game runs.
        if (update == 30)
            mClipboard = HashText(gAppBase->GetClipboardText());
        if (update == 40) {
            int32_t value = 0;
            mRegistry = gAppBase->RegistryReadInt("ProbeValue", value) ? static_cast<uint32_t>(value) : 0xDEAD;
        }
        Invalidate();
    }
    void OnMouseMove(int32_t x, int32_t y) override { Trail(x, y, 0x40C040); }
    void OnMouseDrag(int32_t x, int32_t y) override { Trail(x, y, 0xC04040); }
    void OnMouseDown(int32_t x, int32_t y, int32_t code) override { Trail(x, y, 0x2020F0u + static_cast<uint32_t>(code)); }
    void OnMouseUp(int32_t x, int32_t y, int32_t) override { Trail(x, y, 0xF0F020); }
    void OnMouseWheel(int32_t delta) override { mWheel += delta; }
    void OnKeyDown(int32_t key) override { mKeys.push_back(static_cast<uint32_t>(key) * 0x10101u); }
    void OnKeyUp(int32_t key) override { mKeys.push_back(static_cast<uint32_t>(key) * 0x1010u); }
    void OnChar(char16_t c) override { mKeys.push_back(static_cast<uint32_t>(c) * 0x10001u); }

    void Draw(Graphics& g) override
    {
        g.mColor = Color(20, 24, 40);
        g.FillRectangle(0, 0, mWidth, mHeight);
        for (const auto& [point, colour] : mTrail) {
            g.mColor = ColorOf(colour);
            g.FillRectangle(point.first - 2, point.second - 2, 5, 5);
        }
        for (size_t i = 0; i < mKeys.size(); ++i) {
            g.mColor = ColorOf(mKeys[i]);
            g.FillRectangle(4 + static_cast<int32_t>(i % 40) * 8, 200 + static_cast<int32_t>(i / 40) * 8, 6, 6);
        }
        g.mColor = Color(200, 200, 255);
        g.FillRectangle(160, 2, 2 + (mWheel + 20) * 4, 6);
        g.mColor = ColorOf(mRandom);
        g.FillRectangle(0, 230, mWidth, 10);
        g.mColor = ColorOf(mRegistry);
        g.FillRectangle(300, 2, 16, 16);
        g.mColor = ColorOf(mClipboard);
        g.FillRectangle(300, 20, 16, 16);
        if (mLoaded)
            g.DrawImageAt(mLoaded, 260, 100);
    }

    void Trail(int32_t x, int32_t y, uint32_t colour) { mTrail.push_back({{x, y}, colour}); }

    std::vector<std::pair<std::pair<int32_t, int32_t>, uint32_t>> mTrail;
    std::vector<uint32_t> mKeys;
    int32_t mWheel = 0;
    uint32_t mRandom = 0;
    uint32_t mRegistry = 0;
    uint32_t mClipboard = 0;
    Image* mLoaded = nullptr;
};

class ProbeApp : public PavoAppBase
{
public:
    ProbeApp()
    {
        mProductName = "DemoProbe";
        mProductVersion = "1.02";
        mRegKey = "Brightleaf\\Lanternmoor";
        mWidth = 320;
        mHeight = 240;
        mFrameTime = 10;
    }
    ~ProbeApp() override
    {
        if (mWidgetManager)
            mWidgetManager->RemoveChild(&mBoard);
        delete mPending;
    }
    void InitHook() override
    {
        mBoard.SetBounds(0, 0, mWidth, mHeight);
        mWidgetManager->AddChild(&mBoard);
        mWidgetManager->FocusWidget(&mBoard);
        // What a recording finds on the clipboard; playback must see it although nothing is put.
        PutClipboardText("clipboard of the recording");
    }
    void LoadInBackground() override
    {
        mLoadingTotal = 1;
        // A test's stand-in for a loading thread the machine keeps waiting: real time, not the clock's.
        if (const char* delay = std::getenv("PAVO_PROBE_LOAD_DELAY_MS"))
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));
        mPending = GetImage(mImagePath, true);
        ++mLoadingCount;
    }
    bool DoUpdateFrames() override
    {
        // The loading thread works in real time, while the manual clock moves only when the main
        // thread sleeps: updates run on meanwhile would hand the image over at an update that
        // depends on how the threads were scheduled (late enough, after a test has looked for it).
        // Like the game's loading screen the probe waits for its loading, but without letting game
        // time pass, so every run hands the image over before its first update.
        while (mLoadingStarted && !mLoadingDone)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return PavoAppBase::DoUpdateFrames();
    }
    void OnBackgroundLoadDone() override
    {
        mBoard.mLoaded = mPending;
        mBoard.Invalidate();
    }

    ProbeBoard mBoard;
    Image* mPending = nullptr;
    std::string mImagePath;
};

} // namespace

int main()
{
    ProbeApp app;
    if (const char* home = std::getenv("XDG_DATA_HOME"))
        Singletone<ProcessLog>::Instance()->Open((std::string(home) + "/probe-log.html").c_str());
    // The image its loading thread loads lies beside the per-user data.
    if (const char* home = std::getenv("XDG_DATA_HOME"))
        app.mImagePath = std::string(home) + "/probe-image.png";
    app.Init();
    app.Start();
    return 0;
}
