/*
 * Builds the environment the Flash tests run in and tears it down in reverse. SetUp creates a
 * hidden 320 x 240 popup window and initializes an application's display on it. It then points the
 * application's widget manager at the display's screen image, switches the clock to manual, and
 * routes the control's call log into mCalls. Make, Step and Calls drive a test, and the recording
 * listener stores each notification with its clock time.
 */
#include "FlashTestSupport.h"

#include "platform/win32/WinTime.h"
#include "platform/win32/WinWindow.h"

namespace FlashWidgetTest {

namespace {

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcW(hwnd, message, w, l);
}

} // namespace

void RecordingListener::OnMovieEnded(int32_t id)
{
    heard.push_back({"ended", "", id, timeGetTime()});
}

void RecordingListener::OnMovieCommand(int32_t id, const std::string& command, const std::string& arguments)
{
    heard.push_back({command, arguments, id, timeGetTime()});
}

void FlashFixture::SetUp()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = &PlainProc;
    wc.lpszClassName = L"FlashWidgetTestWindow";
    // The result is not checked, so a class that an earlier test already registered is simply
    // reused by CreateWindowExW.
    RegisterClassW(&wc);
    mWindow = CreateWindowExW(0, L"FlashWidgetTestWindow", L"", WS_POPUP, 0, 0, SCREEN_W, SCREEN_H, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(mWindow, nullptr);
    mApp = std::make_unique<PavoAppBase>();
    mApp->mWidth = SCREEN_W;
    mApp->mHeight = SCREEN_H;
    mApp->mFullscreenBits = 32;
    mDisplay = std::make_unique<DDInterface>(mApp.get());
    ASSERT_EQ(mDisplay->InitDisplay(mWindow, false), DDInterface::RESULT_OK) << mDisplay->mErrorString;
    mApp->mDDInterface = mDisplay.get();
    mManager = mApp->mWidgetManager;
    mManager->mScreenImage = mDisplay->mScreenImage;
    mManager->mWidth = SCREEN_W;
    mManager->mHeight = SCREEN_H;
    mManager->mLogicalRect = Rect(0, 0, SCREEN_W, SCREEN_H);
    mManager->mWindowRect = Rect(0, 0, SCREEN_W, SCREEN_H);
    PavoClockSetManual(true);
    // The callback captures this, so TearDown detaches it before the fixture is destroyed.
    Flash::SetFlashCallLog([this](const std::string& line) { mCalls.push_back(line); });
}

void FlashFixture::TearDown()
{
    // Each widget leaves its parent before it is destroyed, so the manager keeps no pointer to a
    // deleted child.
    for (auto& widget : mWidgets) {
        if (widget->mParent)
            widget->mParent->RemoveChild(widget.get());
    }
    mWidgets.clear();
    Flash::SetFlashCallLog(nullptr);
    EXPECT_EQ(Flash::GetLiveFlashControls(), 0);
    PavoClockSetManual(false);
    // The application's display pointer is cleared first, because the display is destroyed before
    // the application.
    if (mApp)
        mApp->mDDInterface = nullptr;
    mDisplay.reset();
    mApp.reset();
    DestroyWindow(mWindow);
}

FlashWidget* FlashFixture::Make(int32_t x, int32_t y, int32_t w, int32_t h)
{
    mWidgets.push_back(std::make_unique<FlashWidget>(&mListener));
    FlashWidget* widget = mWidgets.back().get();
    // The listener tests expect the id 7 on every notification.
    widget->mId = 7;
    widget->SetBounds(x, y, w, h);
    mManager->AddChild(widget);
    return widget;
}

void FlashFixture::Step()
{
    PavoClockAdvance(10);
    mManager->UpdateFrame();
}

void FlashFixture::Steps(int count)
{
    for (int i = 0; i < count; ++i)
        Step();
}

std::vector<std::string> FlashFixture::Calls()
{
    std::vector<std::string> calls;
    // Swapping hands back the log and empties it, so each call returns only the entries made since
    // the previous one.
    calls.swap(mCalls);
    return calls;
}

std::string FlashFixture::Movie(const std::string& name, const std::string& text)
{
    std::filesystem::create_directories(mScratch.Root() + "/res/movies");
    mScratch.Write("res/movies/" + name, text);
    // The relative backslash path is what LoadMovie receives; the put_Movie check shows the widget
    // makes it absolute.
    return "res\\movies\\" + name;
}

} // namespace FlashWidgetTest
