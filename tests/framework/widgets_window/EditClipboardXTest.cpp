// The edit field's clipboard on a real X server of the test's own (no display is a failure, never a
// skip): a copy reaches the X clipboard that other programs read, and a text another program puts
// there comes back on paste. xclip runs as a child process while the test keeps pumping messages,
// since the window layer answers the clipboard requests of other programs from its own event loop.
#include "EditTestSupport.h"

#include "platform/win32/Win32.h"
#include "tests/support/XvfbServer.h"

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Pavo;
using namespace EditTest;

namespace {

const auto* g_server = ::testing::AddGlobalTestEnvironment(new PavoTest::XvfbServer("800x600x24"));

void PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// A child program with a pipe to its standard input and one from its standard output (its
// messages go nowhere).
class Child
{
public:
    explicit Child(const std::vector<std::string>& args)
    {
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        mPid = ::fork();
        if (mPid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            for (int fd : {in[0], in[1], out[0], out[1], null})
                ::close(fd);
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        mIn = in[1];
        mOut = out[0];
        ::fcntl(mOut, F_SETFL, ::fcntl(mOut, F_GETFL) | O_NONBLOCK);
    }
    ~Child()
    {
        CloseInput();
        if (mOut >= 0)
            ::close(mOut);
        if (mPid > 0 && !mEnded) {
            ::kill(mPid, SIGTERM);
            ::waitpid(mPid, nullptr, 0);
        }
    }
    bool Started() const { return mPid > 0; }
    void Write(const std::string& text)
    {
        if (::write(mIn, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            ADD_FAILURE() << "could not write to the child";
    }
    void CloseInput()
    {
        if (mIn >= 0)
            ::close(mIn);
        mIn = -1;
    }
    // Pumps the window messages until the child ends, collecting its output; false when it has
    // not ended within the limit.
    bool WaitPumping(std::chrono::seconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            PumpMessages();
            Drain();
            int status = 0;
            if (::waitpid(mPid, &status, WNOHANG) == mPid) {
                mEnded = true;
                Drain();
                mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    const std::string& Output() const { return mOutput; }
    int ExitCode() const { return mExitCode; }

private:
    void Drain()
    {
        char buffer[256];
        ssize_t n;
        while ((n = ::read(mOut, buffer, sizeof buffer)) > 0)
            mOutput.append(buffer, static_cast<size_t>(n));
    }
    pid_t mPid = -1;
    int mIn = -1;
    int mOut = -1;
    bool mEnded = false;
    int mExitCode = -1;
    std::string mOutput;
};

class EditOnX : public EditFields
{
protected:
    void SetUp() override
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = CountingPaints;
        wc.lpszClassName = L"EditClipboardWindow";
        RegisterClassW(&wc);
        mWindow = CreateWindowExW(0, L"EditClipboardWindow", L"Edit", WS_OVERLAPPEDWINDOW, 50, 50, 320, 240, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(mWindow, nullptr);
        s_paints = 0;
        ShowWindow(mWindow, SW_SHOW);
        // The window is on the server once it has been painted.
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             s_paints == 0 && std::chrono::steady_clock::now() < until;) {
            PumpMessages();
            if (s_paints == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GT(s_paints, 0) << "the window was never painted";
        mHost.SetMainWindow(mWindow);
    }
    void TearDown() override
    {
        if (mWindow)
            DestroyWindow(mWindow);
    }
    // Reads the X clipboard as another program does (UTF-8) until it holds the text: the copy's
    // claim of the clipboard reaches the server only once the window layer's connection is flushed,
    // so a read right after the copy may still find no owner (xclip ends with 1) or the one before.
    void ExpectXClipboard(const std::string& expected)
    {
        std::string seen = "nothing";
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             std::chrono::steady_clock::now() < until;) {
            Child xclip({"xclip", "-o", "-selection", "clipboard", "-target", "UTF8_STRING"});
            ASSERT_TRUE(xclip.Started());
            ASSERT_TRUE(xclip.WaitPumping(std::chrono::seconds(60))) << "xclip -o did not end";
            if (xclip.ExitCode() == 0 && xclip.Output() == expected)
                return;
            seen = "exit code " + std::to_string(xclip.ExitCode()) + ", \"" + xclip.Output() + "\"";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "the X clipboard never held \"" << expected << "\"; last read: " << seen;
    }

    static LRESULT CALLBACK CountingPaints(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_PAINT)
            ++s_paints;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    static inline int s_paints = 0;
    HWND mWindow = nullptr;
};

} // namespace

TEST_F(EditOnX, ACopyReachesTheXClipboardAndAnOutsideTextComesBackOnPaste)
{
    // Typed in Cyrillic and Latin, copied with Ctrl+C: other programs read the same text.
    Run(L"t:\u041f\u0440\u0438\u0432\u0435\u0442, world|S-home|^c");
    ExpectXClipboard("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, world");
    // Cut too.
    Run(L"end|C-left|S-end|^x");
    ExpectXClipboard("world");
    ExpectState(L"\u041f\u0440\u0438\u0432\u0435\u0442, ", 8, -1);

    // Another program owns the clipboard now: "Мир 7", a line break, more.
    Child owner({"xclip", "-i", "-selection", "clipboard", "-quiet"});
    ASSERT_TRUE(owner.Started());
    owner.Write("\xD0\x9C\xD0\xB8\xD1\x80 7\nsecond line");
    owner.CloseInput();
    const std::string ansi = "\xCC\xE8\xF0 7\nsecond line"; // what the program reads, in Windows-1251
    bool arrived = false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !arrived && std::chrono::steady_clock::now() < until;) {
        PumpMessages();
        arrived = mHost.GetClipboardText() == ansi;
        if (!arrived)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(arrived) << "the outside text never reached the program";
    Run(L"^v");
    ExpectState(L"\u041f\u0440\u0438\u0432\u0435\u0442, \u041c\u0438\u0440 7", 13, -1);

    // Copying again takes the clipboard back from the other program.
    Run(L"S-home|^c");
    ExpectXClipboard("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\x9C\xD0\xB8\xD1\x80 7");
    EXPECT_TRUE(owner.WaitPumping(std::chrono::seconds(20))) << "xclip -i kept the clipboard";
}
