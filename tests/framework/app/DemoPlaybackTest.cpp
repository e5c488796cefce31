// Recording a run of the real application object (started headless, registry and clipboard
// included) and playing it back: the widgets see the same input at the same update counts, the
// settings and the clipboard answer as recorded after both changed; and the ways playback ends
// on a corrupt or out-of-step stream, the mapping of scaled windows, fast-forward and its keys,
// the jump-to-time value kept outside the recording, and the loading hand-over.
#include "framework/app/FileWriteQueue.h"
#include "AppTestSupport.h"

#include "framework/app/DemoFile.h"
#include "framework/base/StrUtil.h"
#include "framework/log/ProcessLog.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

// Records every input callback as one text line so that a recorded and a replayed run can be
// compared line by line. Each line stamps the manager's update count at the moment the widget
// received the input.
class LoggingWidget : public Widget
{
public:
    void OnMouseMove(int32_t x, int32_t y) override { Add("move", x, y); }
    void OnMouseDrag(int32_t x, int32_t y) override { Add("drag", x, y); }
    void OnMouseDown(int32_t x, int32_t y, int32_t code) override { Add("down", x, y, code); }
    void OnMouseUp(int32_t x, int32_t y, int32_t code) override { Add("up", x, y, code); }
    void OnMouseWheel(int32_t delta) override { Add("wheel", delta); }
    void OnKeyDown(int32_t key) override { Add("key", key); }
    void OnKeyUp(int32_t key) override { Add("keyup", key); }
    // With the manager's typed character, which the edit field inserts.
    void OnChar(char16_t c) override { Add("char", c, mManager ? mManager->mLastTypedChar : -1); }

    // Builds a line of the form "update what a b c" with unused arguments shown as 0. For example,
    // a left press at (100, 50) during update 1 logs "1 down 100 50 1".
    void Add(const char* what, int32_t a, int32_t b = 0, int32_t c = 0)
    {
        // The update count is -1 while no manager is attached, so input that arrives before Start
        // shows up as such.
        int32_t update = mManager ? mManager->mUpdateCount : -1;
        log.push_back(std::to_string(update) + " " + what + " " + std::to_string(a) + " " + std::to_string(b) + " " +
                      std::to_string(c));
    }
    // Start sets this after Init, so OnChar and Add read the live manager's counters.
    WidgetManager* mManager = nullptr;
    std::vector<std::string> log;
};

// Writes a DWORD or a string under the test's key, bypassing the application.
void WriteRaw(const std::string& name, DWORD value)
{
    // Creates the key if it is absent, so the raw writers work before the application has run
    // once.
    HKEY key = nullptr;
    DWORD disposition = 0;
    RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Brightleaf\\DemoTest", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    &disposition);
    RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const uint8_t*>(&value), sizeof value);
    RegCloseKey(key);
}

void WriteRawText(const std::string& name, const std::string& text)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Brightleaf\\DemoTest", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    &disposition);
    RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const uint8_t*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

// The two fallback texts are kept distinct so that a failing test shows whether the key or only
// the value was absent.
std::string ReadRawText(const std::string& name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Brightleaf\\DemoTest", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    char text[200] = {};
    DWORD type = 0;
    // One byte less than the buffer is offered, so the zero-filled array always keeps a terminator
    // even for an unterminated REG_SZ.
    DWORD length = sizeof text - 1;
    LONG result = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<uint8_t*>(text), &length);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? std::string(text) : "<missing>";
}

// An application whose background load can be held back by a gate, so a test can make loading
// slower than the recorded hand-over.
class LoadingApp : public PavoAppBase
{
public:
    // The loading thread blocks on the gate when one is set, and counts each load that finishes.
    void LoadInBackground() override
    {
        if (mGate)
            mGate->wait();
        ++mLoads;
    }
    // Remembers the update at which the hand-over happened so live and replayed runs can be
    // compared.
    void OnBackgroundLoadDone() override { mHandOverAt = mUpdateCount; }
    // Points at a future owned by the test, and must outlive the loading thread's wait.
    std::shared_future<void>* mGate = nullptr;
    std::atomic<int> mLoads{0};
    int32_t mHandOverAt = -1;
};

// Each test gets its own scratch folder holding run.dmo, and each test starts at most one
// application at a time through Start and Stop.
class DemoRun : public ::testing::Test
{
protected:
    // The screenshot test lists files under the scratch root, so application output goes there.
    void SetUp() override
    {
        ::setenv("XDG_RUNTIME_DIR", scratch.Root().c_str(), 1);
        demoPath = scratch.Root() + "/run.dmo";
    }
    void TearDown() override
    {
        // The application must be deleted while the environment it started under is still set.
        Stop();
        ::unsetenv("XDG_RUNTIME_DIR");
        SetUserDataFolder(L""); // start-up set it for the process
    }

    // A started application (headless window, display, sound) that records or plays run.dmo.
    void Start(bool recording, bool playing, bool withKey = true)
    {
        // The fixture owns this object until Stop deletes it.
        app = new LoadingApp();
        if (withKey)
            app->mRegKey = "Brightleaf\\DemoTest";
        app->mCommandLineRead = true;
        app->mProductVersion = "1.02";
        app->mRecording = recording;
        app->mPlaying = playing;
        app->mDemoFileName = demoPath;
        app->Init();
        // A fatal assertion inside this helper only leaves Start early, so every caller checks
        // HasFatalFailure before using app.
        ASSERT_NE(app->mHWnd, nullptr);
        widget.log.clear();
        // The widget covers the whole logical area and has focus, so every mouse position and key
        // lands on it.
        widget.mManager = app->mWidgetManager;
        widget.SetBounds(0, 0, app->mWidth, app->mHeight);
        app->mWidgetManager->AddChild(&widget);
        app->mWidgetManager->FocusWidget(&widget);
        // Without this flag set, the application is not treated as running its main loop during
        // the test.
        app->mInMainLoop = true;
    }
    void Stop()
    {
        if (!app)
            return;
        app->mWidgetManager->RemoveChild(&widget);
        delete app;
        app = nullptr;
    }
    // Goes straight to the window procedure: recorded runs see the same path as real messages,
    // with no message pump needed.
    void Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        app->HandleWindowMessage(app->mHWnd, message, wParam, lParam);
    }

    // A demo file of the commands given (the display settings first, as every recording has).
    void WriteDemo(const std::vector<std::pair<int32_t, DemoCommand>>& commands, int32_t total = 1000)
    {
        Buffer stream;
        int32_t last = 0;
        // Every stream starts with the display command at update 0, so command headers are written
        // relative to the previous command's update.
        DemoCommand display;
        display.mId = DEMO_DISPLAY;
        display.mA = 1;
        display.mB = 60;
        WriteDemoCommandHeader(stream, 0, 0, false, DEMO_DISPLAY);
        WriteDemoCommandPayload(stream, display);
        // Each header takes the previous update and this one, so the commands must be given in
        // non-decreasing update order.
        for (const auto& [update, command] : commands) {
            WriteDemoCommandHeader(stream, last, update, command.mShort, command.mId);
            WriteDemoCommandPayload(stream, command);
            last = update;
        }
        DemoFileContents contents;
        contents.mVersionText = "1.02";
        contents.mSeed = 77;
        contents.mTotalUpdates = total;
        // Only the packed command bytes go into the file body. The version, seed and total update
        // count go into the file header built below.
        contents.mCommands.assign(stream.Bytes(), stream.Bytes() + stream.ByteSize());
        std::vector<uint8_t> bytes = BuildDemoFile(contents);
        scratch.Write("run.dmo", std::string(bytes.begin(), bytes.end()));
    }

    // The playback loop's order without its timing: due commands, then an update unless held.
    void PlayUntil(int32_t update)
    {
        // The guard bounds the loop when playback holds updates back for good or never reaches the
        // target.
        for (int guard = 0; guard < 100000 && app->mUpdateCount < update && !app->mShutdown; ++guard) {
            // Due commands are fed first, so an update that a due command holds back can advance
            // in the next pass.
            app->PlayDemoCommands();
            app->DoUpdateFrames();
        }
    }

    AppScratch scratch;
    std::string demoPath;
    LoadingApp* app = nullptr;
    LoggingWidget widget;
};

// Builds a command in the long form with two integer arguments; the short flag stays at its
// default.
DemoCommand Long(int32_t id, int32_t a = 0, int32_t b = 0)
{
    DemoCommand c;
    c.mId = id;
    c.mA = a;
    c.mB = b;
    return c;
}

// Everything a run observed from the outside world, gathered so the recording and the playback can
// be compared as a whole.
struct Answers
{
    int32_t music = -1;
    std::string clipboard;
    std::string custom;
    std::vector<std::string> widgetLog;
    bool mouseInside = false;
};

} // namespace

// The same script drives the recording (real messages) and the playback (none): the widgets'
// log and the outside answers must come out the same.
TEST_F(DemoRun, PlaybackGivesTheRecordedInputAndAnswersAfterTheWorldChanged)
{
    // One window message, sent when the application's update count equals the given update.
    struct Input
    {
        int32_t update;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // Several entries share an update, so the recording loop sends each group in order before that
    // update runs.
    const std::vector<Input> script = {
        {0, WM_MOUSEMOVE, 0, MAKELPARAM(100, 100)},  {3, WM_MOUSEMOVE, 0, MAKELPARAM(110, 105)},
        {3, WM_LBUTTONDOWN, 0, MAKELPARAM(110, 105)}, {4, WM_MOUSEMOVE, 0, MAKELPARAM(141, 105)},
        // Developer keys (developer mode is on while recording) never reach the widgets.
        {20, WM_KEYDOWN, VK_SHIFT, 0}, {20, WM_KEYDOWN, VK_F10, 0}, {21, WM_KEYUP, VK_F10, 0},
        {21, WM_KEYUP, VK_SHIFT, 0},
        {45, WM_KEYDOWN, 'A', 0},                    {45, WM_CHAR, L'\x0416', 0},
        {45, WM_KEYUP, 'A', 0},                      {46, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0},
        {47, WM_MOUSEMOVE, 0, MAKELPARAM(-5, 10)},   {48, WM_LBUTTONUP, 0, MAKELPARAM(-5, 10)},
        {49, WM_RBUTTONDBLCLK, 0, MAKELPARAM(20, 30)}, {60, WM_CLOSE, 0, 0},
    };
    // Runs one whole session of the script and returns what it saw. Recording feeds real messages,
    // while playback feeds nothing and relies on the file written by the recording.
    auto run = [&](bool recording) {
        Answers answers;
        // Recording and playback both use the same demo path, so playback reads exactly what the
        // previous recording wrote.
        Start(recording, !recording);
        if (HasFatalFailure())
            return answers;
        // Read right after Init, so playback must answer with the volume stored when recording,
        // not the current one.
        answers.music = PavoAppBase::StoredVolume(app->mMusicVolume);
        // Developer mode is on only while recording. During playback the developer keys are not
        // acted on, yet the widgets must still see the same thing.
        app->mDeveloperMode = recording;
        size_t next = 0;
        bool asked = false;
        // At most 1000 passes; the WM_CLOSE at update 60 is expected to end the loop well before
        // that.
        for (int guard = 0; guard < 1000 && !app->mShutdown; ++guard) {
            if (recording) {
                while (next < script.size() && script[next].update == app->mUpdateCount) {
                    Send(script[next].message, script[next].wParam, script[next].lParam);
                    ++next;
                }
                // Messages queued while the sent ones were handled are drained before the update,
                // so they belong to the same update.
                while (app->ProcessQueuedMessage()) {
                }
            } else {
                app->PlayDemoCommands();
            }
            if (app->mShutdown)
                break;
            // Asked once at update 50. Playback must answer from the recording, not from the
            // clipboard and registry as they are by then.
            if (app->mUpdateCount == 50 && !asked) {
                asked = true;
                answers.clipboard = app->GetClipboardText();
                char text[64] = {};
                DWORD type = 0;
                DWORD length = sizeof text;
                answers.custom = app->RegistryRead("Custom", type, reinterpret_cast<uint8_t*>(text), length)
                                     ? std::string(text)
                                     : "<missing>";
            }
            app->DoUpdateFrames();
        }
        answers.widgetLog = widget.log;
        answers.mouseInside = app->mMouseInside;
        EXPECT_TRUE(app->mShutdown);
        // The WM_CLOSE sent at update 60 ends the run before that update's frames, so both runs
        // stop at exactly 60.
        EXPECT_EQ(app->mUpdateCount, 60);
        EXPECT_FALSE(app->mDemoStopped) << app->mDemoStopReason;
        Stop();
        return answers;
    };

    // The values are set before recording. They are changed before playback below, so a matching
    // answer can only come from the demo file.
    WriteRaw("MusicVolume", 42);
    WriteRawText("Custom", "recorded");
    {
        // The clipboard as the recording found it.
        PavoAppBase helper;
        helper.PutClipboardText("clip at recording");
    }
    // The recording writes run.dmo, which both playback passes below read.
    Answers recorded = run(true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(recorded.music, 42);
    EXPECT_EQ(recorded.clipboard, "clip at recording");
    EXPECT_EQ(recorded.custom, "recorded");
    ASSERT_FALSE(recorded.widgetLog.empty());
    EXPECT_TRUE(recorded.mouseInside);
    // Shift's key-down at 20 and the key-ups of F10 and Shift at 21 reach the widget in a row,
    // with no F10 key-down between them.
    const std::vector<std::string> devKeys = {"20 key 16 0 0", "21 keyup 121 0 0", "21 keyup 16 0 0"};
    EXPECT_TRUE(std::search(recorded.widgetLog.begin(), recorded.widgetLog.end(), devKeys.begin(), devKeys.end()) !=
                recorded.widgetLog.end());

    // The world moves on: other settings, another clipboard.
    WriteRaw("MusicVolume", 7);
    WriteRawText("Custom", "changed since");
    {
        PavoAppBase helper;
        helper.PutClipboardText("clip now");
    }
    // Two passes show that playing the same file again gives the same result.
    for (int pass = 0; pass < 2; ++pass) {
        Answers played = run(false);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(played.music, 42) << pass;
        EXPECT_EQ(played.clipboard, "clip at recording") << pass;
        EXPECT_EQ(played.custom, "recorded") << pass;
        // The whole log, including each update stamp, must match line for line.
        EXPECT_EQ(played.widgetLog, recorded.widgetLog) << pass;
        EXPECT_EQ(played.mouseInside, recorded.mouseInside) << pass;
    }
    // Playback wrote nothing: the registry holds what the world changed it to.
    EXPECT_EQ(ReadRawText("Custom"), "changed since");
}

// A scaled window: positions given in window pixels are mapped to logical ones, as live input is.
TEST_F(DemoRun, PlaybackMapsClientPositionsLikeLiveInputAndKeepsNegativeOnes)
{
    DemoCommand press;
    press.mShort = true;
    press.mId = DEMO_SHORT_MOUSE_BUTTON;
    press.mA = 1;
    press.mB = 1;
    // At update 1 the move to (200, 100) comes before a short press of button 1. The move at
    // update 2 happens with the button still down, so it arrives as a drag.
    WriteDemo({{1, Long(DEMO_MOUSE_TO, 200, 100)}, {1, press}, {2, Long(DEMO_MOUSE_TO, -5, 10)}});
    // Started without a registry key, so no registry traffic can enter the stream.
    Start(false, true, false);
    ASSERT_FALSE(HasFatalFailure());
    // A window drawn at twice the logical size.
    app->mWidgetManager->mWindowRect = Rect(0, 0, app->mWidth * 2, app->mHeight * 2);
    app->mWidgetManager->mLogicalRect = Rect(0, 0, app->mWidth, app->mHeight);
    // Halving maps (200, 100) to (100, 50) and (-5, 10) to (-2, 5). The negative value is divided,
    // not clamped to zero.
    PlayUntil(3);
    EXPECT_EQ(widget.log, (std::vector<std::string>{"1 move 100 50 0", "1 down 100 50 1", "2 drag -2 5 0"}));
    // The raw recorded position is kept unscaled.
    EXPECT_EQ(app->mDemoMouseX, -5);
}

TEST_F(DemoRun, UpdatesWaitWhileACommandIsDueAndUnwrittenIdsAreSkipped)
{
    // Id 13 is not a command the demo writer produces, yet it sits in the stream at update 5,
    // before the key.
    WriteDemo({{5, Long(13)}, {5, Long(DEMO_KEY_DOWN, 'K')}, {40, Long(DEMO_KEY_UP, 'K')}});
    Start(false, true, false);
    ASSERT_FALSE(HasFatalFailure());
    // No command is due before update 5, so each of these updates runs.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(app->DoUpdateFrames());
    EXPECT_EQ(app->mUpdateCount, 5);
    // A due command makes DoUpdateFrames refuse the update until PlayDemoCommands has consumed it.
    EXPECT_FALSE(app->DoUpdateFrames()); // id 13 is due: held
    // Consumes the unknown id and the key-down that follows it, without stopping playback.
    app->PlayDemoCommands();
    EXPECT_TRUE(app->DoUpdateFrames());
    PlayUntil(41);
    // Only the two keys arrive, each stamped with the update it was recorded at; the skipped id
    // leaves no trace.
    EXPECT_EQ(widget.log, (std::vector<std::string>{"5 key 75 0 0", "40 keyup 75 0 0"}));
    EXPECT_FALSE(app->mDemoStopped) << app->mDemoStopReason;
}

TEST_F(DemoRun, CorruptOrOutOfStepStreamsStopWithOneLineAndCloseAHeadlessRun)
{
    // A binary registry answer of 10 bytes, later asked for with a 4-byte buffer.
    DemoCommand longValue = Long(DEMO_REGISTRY_READ, 1);
    longValue.mType = REG_BINARY;
    longValue.mBytes.assign(10, 0xAB);
    // A data block whose three bytes lose their end when the last file byte is cut below.
    DemoCommand cut = Long(DEMO_DATA_BLOCK);
    cut.mBytes = {1, 2, 3};

    // Each case gives a stream, a call that runs into the stream's problem, and the exact reason
    // text that stopping must report.
    struct Case
    {
        const char* what;
        std::vector<std::pair<int32_t, DemoCommand>> commands;
        std::function<void(PavoAppBase&)> act;
        const char* reason;
    } cases[] = {
        {"value longer than the caller's buffer",
         {{0, longValue}},
         [](PavoAppBase& a) {
             // The buffer is pre-filled so the test can see that a failed read wrote nothing into
             // it.
             uint8_t small[4] = {1, 1, 1, 1};
             DWORD type = 0;
             DWORD length = sizeof small;
             a.mRegKey = "Brightleaf\\DemoTest";
             EXPECT_FALSE(a.RegistryRead("Value", type, small, length));
             EXPECT_EQ(small[0], 1); // untouched
         },
         "a registry value longer than its buffer at update 0"},
        {"registry read where a key was recorded",
         {{0, Long(DEMO_KEY_DOWN, 'A')}},
         [](PavoAppBase& a) {
             int32_t value = 0;
             a.mRegKey = "Brightleaf\\DemoTest";
             EXPECT_FALSE(a.RegistryReadInt("Value", value));
         },
         "key-down where registry-read was expected at update 0"},
        {"registry answer nobody asked for",
         {{2, Long(DEMO_REGISTRY_WRITE, 1)}},
         [this](PavoAppBase& a) {
             // Advances five updates past the answer at update 2. The stopped stream no longer
             // holds any update back.
             PlayUntil(5);
             // The stopped stream holds no update back.
             EXPECT_EQ(a.mUpdateCount, 5);
         },
         "registry-write not asked for at update 2"},
        {"data block cut short",
         {{0, cut}},
         [](PavoAppBase& a) {
             std::string text = "kept";
             a.DemoExchangeText(text);
             EXPECT_EQ(text, "kept");
         },
         "data cut short at update 0"},
    };
    // Every case starts a fresh application on a freshly written file and deletes it at the end.
    for (const Case& c : cases) {
        WriteDemo(c.commands);
        // For the data-block case the file's last byte is dropped, so the block's payload runs
        // past the end of the stream.
        if (c.commands.front().second.mId == DEMO_DATA_BLOCK) {
            std::string bytes = scratch.Read("run.dmo");
            scratch.Write("run.dmo", bytes.substr(0, bytes.size() - 1));
        }
        Start(false, true, false);
        ASSERT_FALSE(HasFatalFailure());
        // Messages left from start-up are dropped, so any WM_CLOSE found later comes from the
        // stop.
        MSG drop;
        while (PeekMessageA(&drop, nullptr, 0, 0, PM_REMOVE)) {
        }
        c.act(*app);
        EXPECT_TRUE(app->mDemoStopped) << c.what;
        EXPECT_EQ(app->mDemoStopReason, std::string("Demo playback stopped: ") + c.reason) << c.what;
        // Nothing else will ever come in a headless run: the main window is told to close.
        MSG msg;
        bool closed = false;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            closed = closed || (msg.message == WM_CLOSE && msg.hwnd == app->mHWnd);
        EXPECT_TRUE(closed) << c.what;
        // A stopped demo feeds nothing more.
        EXPECT_TRUE(app->DemoEnded());
        Stop();
    }
}

// The last byte of a stream carries 0 to 7 bits of padding; whatever they hold, the stream ends
// there and a headless run is told to close. Zero bits are the writer's padding; others are a
// command cut off, which is said once.
TEST_F(DemoRun, StreamsEndingOnPaddingEndPlayback)
{
    // Runs 0 to 3 write 0 to 3 key commands with zero padding; runs 4 to 7 repeat them with the
    // padding bits set to ones.
    for (int run = 0; run < 8; ++run) {
        const int keys = run % 4;
        const bool ones = run >= 4;
        SCOPED_TRACE(run);
        std::vector<std::pair<int32_t, DemoCommand>> commands;
        for (int k = 0; k < keys; ++k)
            commands.push_back({3 + k, Long(DEMO_KEY_DOWN, 'A' + k)});
        WriteDemo(commands);
        // Ones after the last command read as a short header too.
        std::string bytes = scratch.Read("run.dmo");
        // Counts the bits the commands use. With one key that is 44 bits, which leaves 4 padding
        // bits in the last byte.
        const int usedBits = 26 + 18 * keys;
        // With a used-bit count divisible by 8 there are no padding bits to set, so that run ends
        // cleanly even with ones.
        const bool cut = ones && usedBits % 8 != 0;
        if (cut)
            bytes.back() = static_cast<char>(static_cast<uint8_t>(bytes.back()) | (0xFF << (usedBits % 8)));
        scratch.Write("run.dmo", bytes);
        Start(false, true, false);
        ASSERT_FALSE(HasFatalFailure());
        MSG drop;
        while (PeekMessageA(&drop, nullptr, 0, 0, PM_REMOVE)) {
        }
        PlayUntil(20);
        EXPECT_EQ(app->mUpdateCount, 20);
        // Every key written arrives, whatever the padding holds.
        EXPECT_EQ(widget.log.size(), static_cast<size_t>(keys));
        EXPECT_TRUE(app->DemoEnded());
        EXPECT_EQ(app->mDemoStopped, cut) << app->mDemoStopReason;
        // The cut is reported at the last command's update, which is 2 + keys. With no keys it is
        // the display command's update 0.
        if (cut)
            EXPECT_EQ(app->mDemoStopReason, "Demo playback stopped: a cut command header at update " +
                                                std::to_string(keys == 0 ? 0 : 2 + keys));
        MSG msg;
        bool closed = false;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            closed = closed || (msg.message == WM_CLOSE && msg.hwnd == app->mHWnd);
        EXPECT_TRUE(closed);
        Stop();
    }
}

// A written demo may hold developer keys: once its own Ctrl+Alt+D has switched developer mode on,
// its F11 takes a screenshot and never reaches the widgets; before that F11 is an ordinary key.
TEST_F(DemoRun, AWrittenF11TakesAShotOnceTheDemoSwitchedDeveloperModeOn)
{
    // F11 is pressed at update 1 before developer mode is on, the Ctrl+Alt+D chord runs over
    // updates 2 and 3, and F11 is pressed again at updates 4 and 5.
    WriteDemo({{1, Long(DEMO_KEY_DOWN, VK_F11)},
               {1, Long(DEMO_KEY_UP, VK_F11)},
               {2, Long(DEMO_KEY_DOWN, VK_CONTROL)},
               {2, Long(DEMO_KEY_DOWN, VK_MENU)},
               {2, Long(DEMO_KEY_DOWN, 'D')},
               {3, Long(DEMO_KEY_UP, 'D')},
               {3, Long(DEMO_KEY_UP, VK_MENU)},
               {3, Long(DEMO_KEY_UP, VK_CONTROL)},
               {4, Long(DEMO_KEY_DOWN, VK_F11)},
               {4, Long(DEMO_KEY_UP, VK_F11)},
               {5, Long(DEMO_KEY_DOWN, VK_F11)},
               {5, Long(DEMO_KEY_UP, VK_F11)}});
    Start(false, true, false);
    ASSERT_FALSE(HasFatalFailure());
    // Updates 6 and 7 give the screenshot writes time to be queued after the last F11.
    PlayUntil(8);
    EXPECT_TRUE(app->mDeveloperMode);
    // The spaces around the key code keep other codes that contain the same digits from matching.
    const std::string f11 = " key " + std::to_string(VK_F11) + " ";
    std::vector<std::string> f11Downs;
    std::copy_if(widget.log.begin(), widget.log.end(), std::back_inserter(f11Downs),
                 [&](const std::string& line) { return line.find(f11) != std::string::npos; });
    // Only the F11 from update 1 reached the widget. The later two were used as developer keys.
    EXPECT_EQ(f11Downs, (std::vector<std::string>{"1 key 122 0 0"}));
    // Screenshots are written through the file-write queue, so the queue must finish before the
    // folder is listed.
    WaitForFileWrites();
    std::vector<std::string> shots;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.Root()))
        if (entry.path().parent_path().filename() == "_screenshots")
            shots.push_back(entry.path().filename().string());
    std::sort(shots.begin(), shots.end());
    // One image for each F11 pressed after developer mode was switched on.
    EXPECT_EQ(shots, (std::vector<std::string>{"image1.png", "image2.png"}));
}

TEST_F(DemoRun, PlaybackKeysSteerSpeedTargetsPauseAndSound)
{
    // No commands, but a total of 30000 updates, so the jump targets have room below it.
    WriteDemo({}, 30000);
    Start(false, true, false);
    ASSERT_FALSE(HasFatalFailure());
    // Set by hand so the single-step target becomes 101.
    app->mUpdateCount = 100;
    // Each key's expected speed and its expected target update; a target of 0 means the target is
    // not checked.
    struct Case
    {
        wchar_t key;
        double speed;
        int32_t target;
    } cases[] = {
        {L'+', 1.5, 0},         {L'+', 2.25, 0},       {L'-', 1.5, 0},        {L'=', 1.0, 0},
        {L'0', 1.0, 30000},     {L'4', 1.0, 18000},    {L'5', 1.0, 21000},    {L'6', 1.0, 24000},
        {L'7', 1.0, 27000},     {L'8', 1.0, 29000},    {L'9', 1.0, 29500},    {L'n', 1.0, 101},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(app->OnDemoKey(c.key)) << char(c.key);
        EXPECT_DOUBLE_EQ(app->mSpeedFactor, c.speed) << char(c.key);
        if (c.target != 0) {
            EXPECT_EQ(app->mDemoTargetUpdate, c.target) << char(c.key);
        }
    }
    // Some key among the cases above has left a forced draw requested.
    EXPECT_TRUE(app->mDemoForceDraw);
    EXPECT_TRUE(app->OnDemoKey(L'P'));
    EXPECT_TRUE(app->mPaused);
    EXPECT_TRUE(app->OnDemoKey(L'p'));
    EXPECT_FALSE(app->mPaused);
    EXPECT_TRUE(app->OnDemoKey(L'm'));
    EXPECT_TRUE(app->mDemoFastForwardNoEnd);
    app->SetMusicLevel(0.5);
    app->SetEffectsLevel(0.25);
    // 's' silences the music; 'S' restores the levels that were set before.
    EXPECT_TRUE(app->OnDemoKey(L's'));
    EXPECT_EQ(app->mMusicVolume, 0.0);
    EXPECT_TRUE(app->OnDemoKey(L'S'));
    EXPECT_EQ(app->mMusicVolume, 0.5);
    EXPECT_EQ(app->mEffectsVolume, 0.25);
    // A character that is not a playback key is refused, so the caller can pass it on.
    EXPECT_FALSE(app->OnDemoKey(L'x'));

    // The keys arrive as characters through the window while playing.
    app->mSpeedFactor = 1.0;
    Send(WM_CHAR, L'+');
    EXPECT_DOUBLE_EQ(app->mSpeedFactor, 1.5);
}

TEST_F(DemoRun, FastForwardRunsMutedToTheTargetAndDrawsAtMostOncePerSecond)
{
    // With the clock frozen, no real time passes during Process, so no once-per-second draw comes
    // due.
    PavoClockSetManual(true);
    WriteDemo({{300, Long(DEMO_KEY_DOWN, 'Q')}}, 2000);
    Start(false, true, false);
    ASSERT_FALSE(HasFatalFailure());
    int drawsBefore = app->mDrawCount;
    // Marks a fast draw as just made, so the next one is at least a second away on the frozen
    // clock.
    app->mDemoLastFastDraw = GetTickCount();
    // Targets the end of the 2000-update total.
    app->OnDemoKey(L'0');
    int32_t mutes = app->mMuteCount;
    // One Process call runs every update up to the target, replaying the key at update 300 on the
    // way.
    EXPECT_TRUE(app->Process(false));
    // No time passed on the clock: the whole way ran in one pass without a draw, and the
    // recorded key arrived on the way.
    EXPECT_EQ(app->mUpdateCount, 2000);
    // Muted exactly once for the whole fast-forward.
    EXPECT_EQ(app->mMuteCount, mutes + 1);
    EXPECT_EQ(app->mDrawCount, drawsBefore);
    EXPECT_EQ(widget.log, (std::vector<std::string>{"300 key 81 0 0"}));
    // Over: unmuted again.
    app->Process(false);
    EXPECT_EQ(app->mMuteCount, mutes);

    // A single step draws at once and does not mute.
    app->OnDemoKey(L'N');
    app->Process(false);
    EXPECT_EQ(app->mUpdateCount, 2001);
    EXPECT_EQ(app->mMuteCount, mutes);
    // The forced draw has been made, so the request is cleared.
    EXPECT_FALSE(app->mDemoForceDraw);
    Stop();
    // The manual clock is switched off only after the application is gone.
    PavoClockSetManual(false);
}

TEST_F(DemoRun, JumpTimeIsKeptOutsideTheRecordedRegistry)
{
    // The jump target is counted back from the total of 20000 updates.
    WriteDemo({{10, Long(DEMO_KEY_DOWN, 'A')}}, 20000);
    Start(false, true, false);
    ASSERT_FALSE(HasFatalFailure());
    app->mRegKey = "Brightleaf\\DemoTest";
    // Jumping must not add a command to the demo stream.
    int32_t commands = app->mDemoCommandCount;
    app->ApplyJumpToTime("1:30");
    EXPECT_EQ(app->mDemoTargetUpdate, 20000 - 9100);
    // The time is stored under DemoJumpTime in the key through the real registry, not the recorded
    // one.
    EXPECT_EQ(ReadRawText("DemoJumpTime"), "1:30");
    EXPECT_EQ(app->ReadDemoJumpTime(), "1:30");
    EXPECT_EQ(app->mDemoCommandCount, commands);
    EXPECT_FALSE(app->mDemoStopped);
    // The marker list's double-click only jumps ahead.
    app->mUpdateCount = 500;
    // A marker at 400 lies behind update 500, so the earlier target stays.
    app->ApplyDemoMarkerChoice(400);
    EXPECT_EQ(app->mDemoTargetUpdate, 20000 - 9100);
    app->ApplyDemoMarkerChoice(600);
    EXPECT_EQ(app->mDemoTargetUpdate, 600);
    // A registry that cannot keep it: the jump is made, and the log says the time was not kept.
    {
        // The registry folder is swapped for a plain file, so writing the value fails.
        const std::string registry = std::getenv("PAVO_REGISTRY_DIR");
        const std::string logPath = registry + ".html";
        std::filesystem::rename(registry, registry + ".away");
        std::ofstream(registry) << "not a folder";
        // The process log is opened on a file of its own, so the failure line can be counted
        // afterwards.
        ProcessLogWin32* log = Singletone<ProcessLog>::Instance();
        log->Open(logPath.c_str());
        // The jump still moves the target even though its time cannot be stored.
        app->ApplyJumpToTime("1:00");
        log->Close();
        std::filesystem::remove(registry);
        std::filesystem::rename(registry + ".away", registry);
        EXPECT_EQ(app->mDemoTargetUpdate, 20000 - 6100);
        std::ifstream in(logPath, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        // The failure is logged exactly once, naming the key, the value and the system's error
        // text.
        EXPECT_EQ(CountOf(text, "Registry value not saved: HKEY_CURRENT_USER\\SOFTWARE\\Brightleaf\\DemoTest "
                                "\"DemoJumpTime\": The system cannot find the path specified."),
                  1)
            << text;
        // The folder is back in place, so the last stored time, 1:30, is read again.
        EXPECT_EQ(app->ReadDemoJumpTime(), "1:30");
    }
}

TEST_F(DemoRun, TheLoadingHandOverIsRecordedAndReplayedAtTheSameUpdate)
{
    // Recording without a registry key, so only the hand-over command enters the stream.
    Start(true, false, false);
    ASSERT_FALSE(HasFatalFailure());
    // Loading starts at update 7, so the hand-over is expected to happen at update 7.
    app->mUpdateCount = 7;
    app->BeginBackgroundLoading();
    app->WaitForLoadingThread();
    // The loading thread has finished by now, so the next update hands over and records it.
    int32_t before = app->mDemoCommandCount;
    EXPECT_TRUE(app->DoUpdateFrames());
    EXPECT_EQ(app->mHandOverAt, 7);
    // The hand-over adds exactly one command to the stream.
    EXPECT_EQ(app->mDemoCommandCount, before + 1);
    Stop();

    // Playback: the recorded hand-over at 5, with the loading thread slower than that.
    WriteDemo({{5, Long(DEMO_LOADING_DONE)}});
    Start(false, true, false);
    ASSERT_FALSE(HasFatalFailure());
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    app->mGate = &gate;
    // The loading thread blocks on the gate until the test releases it.
    app->BeginBackgroundLoading();
    PlayUntil(5);
    app->PlayDemoCommands();
    // The recorded hand-over is due, but the update waits for the thread to finish.
    EXPECT_FALSE(app->DoUpdateFrames()); // replayed, but the thread is still loading
    EXPECT_FALSE(app->mLoadingHandedOver);
    // The held thread has reported no progress yet.
    EXPECT_FLOAT_EQ(app->GetLoadingThreadProgress(), 0.0f);
    // Releasing the gate lets LoadInBackground finish; the loop waits for the done flag before
    // trying the update again.
    release.set_value();
    while (!app->mLoadingDone)
        std::this_thread::yield();
    // The update runs once loading is done, and the hand-over is stamped with the recorded update,
    // not a later one.
    EXPECT_TRUE(app->DoUpdateFrames());
    EXPECT_EQ(app->mHandOverAt, 5);
    EXPECT_FLOAT_EQ(app->GetLoadingThreadProgress(), 1.0f);
}

TEST_F(DemoRun, BadFilesEndTheStartWithTheReadersText)
{
    // Each case makes a file (or none) and gives the start of the error text the reader must give.
    struct Case
    {
        const char* what;
        std::function<void()> make;
        std::string error;
    } cases[] = {
        {"missing", [] {}, "Demo file not found: "},
        {"other version",
         [this] {
             DemoFileContents c;
             c.mVersionText = "0.9";
             c.mCommands = {0, 0, 0};
             auto bytes = BuildDemoFile(c);
             scratch.Write("run.dmo", std::string(bytes.begin(), bytes.end()));
         },
         "This demo file appears to be for '0.9'"},
        {"truncated", [this] { scratch.Write("run.dmo", "\x78\xEF\xBE"); }, "Invalid demo file."},
    };
    for (const Case& c : cases) {
        // The file is removed first, so the "missing" case, whose maker does nothing, finds no
        // file.
        std::filesystem::remove(demoPath);
        c.make();
        // A bare application that only reads the file; it is never started.
        PavoAppBase reader;
        reader.mProductVersion = "1.02";
        reader.mDemoFileName = demoPath;
        std::string error;
        EXPECT_FALSE(reader.ReadDemoFile(error)) << c.what;
        // Only the start of the text is compared, because the rest of it depends on the case.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.what;
    }
}

TEST_F(DemoRun, ARecordingCreatesTheFolderItIsWrittenTo)
{
    // None of these folders exist before the recording starts.
    demoPath = scratch.Root() + "/not/yet/there/run.dmo";
    Start(true, false, false);
    ASSERT_FALSE(HasFatalFailure());
    // One key press and one update, so the file has at least one command and a total of 1.
    Send(WM_KEYDOWN, 'Q');
    while (app->ProcessQueuedMessage()) {
    }
    // The single update makes the recorded total 1.
    app->DoUpdateFrames();
    // Stop deletes the application, and the file is expected to exist once that is done.
    Stop();
    ASSERT_TRUE(std::filesystem::exists(demoPath));
    std::ifstream in(demoPath, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    DemoFileContents contents;
    std::string error;
    bool seedRead = false;
    const std::string version = "1.02";
    // Parsed against the same version the recording ran with.
    ASSERT_TRUE(ParseDemoFile(bytes, &version, contents, error, seedRead)) << error;
    EXPECT_EQ(contents.mTotalUpdates, 1);
}
