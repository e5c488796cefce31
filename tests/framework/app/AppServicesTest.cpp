/*
 * Tests for the application services of PavoAppBase: the text table, message boxes and fatal
 * popups, opening web addresses, the runtime info text, shutdown, and fatal resource errors. Each
 * test first builds an AppScratch, so the trace file and the ScrError.txt file land in a temporary
 * folder the test can read back. Boxes and popups are checked through lines in the trace file, or
 * through lines in ScrError.txt when screen-saver mode is on. Some tests set the app's public
 * fields directly to reach states that need no window.
 */
#include "AppTestSupport.h"

#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace Pavo;

TEST(AppServices, TextTableDefaultsAndReplacement)
{
    AppScratch scratch;
    PavoAppBase app;
    const std::pair<const char*, const wchar_t*> defaults[] = {
        {"DIALOG_BUTTON_OK", L"OK"},
        {"DIALOG_BUTTON_CANCEL", L"CANCEL"},
        {"UPDATE_CHECK_TITLE", L"Update Check"},
        {"UPDATE_CHECK_BODY", L"Checking if there are any updates available for this product ..."},
        {"UP_TO_DATE_TITLE", L"Up to Date"},
        {"UP_TO_DATE_BODY", L"There are no updates available for this product at this time."},
        {"NEW_VERSION_TITLE", L"New Version"},
        {"NEW_VERSION_BODY",
         L"There is an update available for this product.  Would you like to visit the web site to download it?"},
    };
    // The "?" fallback is returned only when a key is missing, so each match proves that the key
    // has a built-in default.
    for (const auto& d : defaults)
        EXPECT_EQ(app.GetString(d.first, L"?"), d.second) << d.first;
    // "FATAL_ERROR" has no default, so the caller's fallback comes back until a string is set.
    EXPECT_EQ(app.GetString("FATAL_ERROR", L"FATAL ERROR"), L"FATAL ERROR");
    app.SetString("FATAL_ERROR", L"Fehler");
    // Setting the same key twice keeps only the last text.
    app.SetString("FATAL_ERROR", L"Erreur");
    EXPECT_EQ(app.GetString("FATAL_ERROR", L"FATAL ERROR"), L"Erreur");
}

TEST(AppServices, BoxesGoToTheSystemOrToTheScreenSaverFile)
{
    AppScratch scratch;
    ::setenv("PAVO_BOX_ANSWER", "no", 1);
    // The app is built after PAVO_BOX_ANSWER is set, so the "no" answer is in force for its first
    // box.
    PavoAppBase app;
    EXPECT_EQ(app.ShowMessageBox(std::wstring(L"Keep it?"), std::wstring(L"Question"), MB_YESNO), IDNO);
    // An MB_OK box answers IDOK whatever the environment answer is.
    EXPECT_EQ(app.ShowMessageBox(std::string("Narrow"), std::string("Caption"), MB_OK), IDOK);
    app.ShowPopupText(std::string("Resource missing"));
    app.ShowPopupText(std::wstring(L"Wide fatal"));
    std::string trace = scratch.Trace();
    EXPECT_EQ(CountOf(trace, "caption=\"Question\" text=\"Keep it?\" answer=IDNO"), 1) << trace;
    EXPECT_EQ(CountOf(trace, "caption=\"Caption\" text=\"Narrow\""), 1) << trace;
    // Narrow and wide popups both get the "FATAL ERROR" caption.
    EXPECT_EQ(CountOf(trace, "caption=\"FATAL ERROR\" text=\"Resource missing\""), 1) << trace;
    EXPECT_EQ(CountOf(trace, "caption=\"FATAL ERROR\" text=\"Wide fatal\""), 1) << trace;

    // A fatal popup while shutting down is not shown.
    app.mShutdown = true;
    app.ShowPopupText(std::string("Too late"));
    EXPECT_EQ(CountOf(scratch.Trace(), "Too late"), 0);
    app.mShutdown = false;

    // In screen-saver mode nothing is shown; each text becomes a line of "ScrError.txt".
    app.mScreenSaverMode = true;
    std::string before = scratch.Read("ScrError.txt");
    // In screen-saver mode even a yes/no box gives IDOK.
    EXPECT_EQ(app.ShowMessageBox(std::wstring(L"Saver box"), std::wstring(L"Q"), MB_YESNO), IDOK);
    app.ShowPopupText(std::string("Saver fatal"));
    std::string after = scratch.Read("ScrError.txt");
    // Only the growth in CRLF count is checked, so older lines in ScrError.txt do not matter: one
    // line per text.
    EXPECT_EQ(CountOf(after, "\r\n") - CountOf(before, "\r\n"), 2);
    unsigned hour = 0, minute = 0, second = 0, tick = 0;
    size_t last = after.rfind("Saver fatal");
    ASSERT_NE(last, std::string::npos);
    // Each line ends with the text, a time as hh:mm:ss and a further number; all four fields must
    // parse.
    ASSERT_EQ(std::sscanf(after.c_str() + last, "Saver fatal %2u:%2u:%2u %u", &hour, &minute, &second, &tick), 4)
        << after;
    EXPECT_LT(hour, 24u);
    EXPECT_NE(after.find("Saver box "), std::string::npos);
    EXPECT_EQ(CountOf(scratch.Trace(), "Saver"), 0);
    ::unsetenv("PAVO_BOX_ANSWER");
}

TEST(AppServices, WebAddressesOpenOncePerPendingRequest)
{
    AppScratch scratch;
    PavoAppBase app;
    EXPECT_TRUE(app.OpenWebAddress("https://example.org/lanternmoor", false));
    EXPECT_TRUE(app.OpenWebAddress("https://example.org/lanternmoor", false));
    // The repeated address opens once while its first request is still pending.
    EXPECT_EQ(CountOf(scratch.Trace(), "shell open https://example.org/lanternmoor"), 1);
    EXPECT_TRUE(app.mWebPending);

    // Another address while one is pending opens too.
    EXPECT_TRUE(app.OpenWebAddress("https://example.org/other", false));
    EXPECT_EQ(app.mWebAddress, "https://example.org/other");

    // Once opened (the focus change reports it) the next request opens again.
    app.OnWebAddressOpened(app.mWebAddress);
    EXPECT_FALSE(app.mWebPending);
    EXPECT_FALSE(app.mShutdown);
    EXPECT_TRUE(app.OpenWebAddress("https://example.org/other", false));
    // Two opens: the one made while "lanternmoor" was pending, and this one after the pending flag
    // was cleared.
    EXPECT_EQ(CountOf(scratch.Trace(), "shell open https://example.org/other"), 2);

    // A refused address fails and leaves nothing pending.
    EXPECT_FALSE(app.OpenWebAddress("file:///etc/passwd", false));
    EXPECT_FALSE(app.mWebPending);
    EXPECT_EQ(CountOf(scratch.Trace(), "shell open refused file:///etc/passwd"), 1);

    // Quit after opening shuts the program down once the browser has it.
    EXPECT_TRUE(app.OpenWebAddress("https://example.org/buy", true));
    // Opening with quit set makes this report shut the program down and leave the loop.
    app.OnWebAddressOpened("https://example.org/buy");
    EXPECT_TRUE(app.mShutdown);
    EXPECT_TRUE(app.mLeaveLoop);
}

TEST(AppServices, RuntimeInfoText)
{
    AppScratch scratch;
    // With the manual clock, Sleep moves time forward exactly, so the loaded time is known in
    // advance.
    PavoClockSetManual(true);
    {
        PavoAppBase app;
        app.mProductName = "Lanternmoor";
        app.mProductVersion = "1.02";
        app.mMainThreadId = 0x1A2B;
        // 3,723,999 ms shows as 01:02:03: the 999 ms below a second are dropped.
        Sleep((1 * 3600 + 2 * 60 + 3) * 1000 + 999);
        // The thread ID is printed as upper-case hex with no prefix: 0x1A2B shows as "1A2B".
        EXPECT_EQ(app.GetRuntimeInfoText(), "Product: Lanternmoor\r\nVersion: 1.02\r\nTime Loaded: 01:02:03\r\n"
                                             "Fullscreen: No\r\nPrimary ThreadId: 1A2B\r\n");
        app.mIsWindowed = false;
        EXPECT_NE(app.GetRuntimeInfoText().find("\r\nFullscreen: Yes\r\n"), std::string::npos);
        EXPECT_EQ(app.GetExtraInfoText(), "");
    }
    // The clock is reset only after the inner scope has destroyed the app.
    PavoClockSetManual(false);
}

TEST(AppServices, ShutdownFromAnotherThreadOnlyAsks)
{
    AppScratch scratch;
    PavoAppBase app;
    // Shutdown from a thread other than the main one only sets the request flag.
    app.mMainThreadId = GetCurrentThreadId() + 1; // this thread is not the main one
    app.Shutdown();
    EXPECT_TRUE(app.mShutdownRequested);
    EXPECT_FALSE(app.mShutdown);
    app.mMainThreadId = GetCurrentThreadId();
    app.Shutdown();
    EXPECT_TRUE(app.mShutdown);
}

TEST(AppServicesDeathTest, FatalResourceErrorShowsTheTextAndExitsWith1)
{
    AppScratch scratch;
    EXPECT_EXIT(
        {
            PavoAppBase app;
            app.FatalResourceError("Failed to load image: images/missing");
        },
        ::testing::ExitedWithCode(1), "");
    // The exit happens in a child process; its trace line is read from the file it left on disk.
    EXPECT_EQ(CountOf(scratch.Trace(), "caption=\"FATAL ERROR\" text=\"Failed to load image: images/missing\""), 1);
}
