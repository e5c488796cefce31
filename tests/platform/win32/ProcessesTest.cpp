#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDir.h"
#include "platform/win32/BroadcastRecord.h"

extern char** environ;

namespace {

// How a peer finds SIGHUP when it starts: as a program started from a terminal, or ignored as under
// nohup. Set either way, whatever this test process was started with.
enum class HangUp
{
    Default,
    Ignored
};

// Runs win32_peer with its own runtime folder and trace, stdout to a file.
class Peer
{
public:
    Peer(const TempDir& dir, const std::string& name, std::vector<std::string> args,
         HangUp hangUp = HangUp::Default)
        : Peer(dir.Path(), name, std::move(args), hangUp)
    {
    }
    Peer(const std::string& folder, const std::string& name, std::vector<std::string> args,
         HangUp hangUp = HangUp::Default)
        : out_(folder + "/" + name + ".out")
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            if (v.rfind("XDG_RUNTIME_DIR=", 0) != 0 && v.rfind("PAVO_TRACE=", 0) != 0)
                env.push_back(v);
        }
        env.push_back("XDG_RUNTIME_DIR=" + folder);
        env.push_back("PAVO_TRACE=" + folder + "/" + name + ".trace");
        env.push_back("PAVO_HEADLESS=1");
        args.insert(args.begin(), PAVO_WIN32_PEER);
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (hangUp == HangUp::Ignored) {
            // An ignored signal stays ignored across exec, as nohup relies on; the child does only
            // what is safe between fork and exec.
            const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            pid_ = out < 0 ? -1 : ::fork();
            if (pid_ == 0) {
                ::signal(SIGHUP, SIG_IGN);
                ::dup2(out, 1);
                ::execve(argv[0], argv.data(), envp.data());
                ::_exit(127);
            }
            if (out >= 0)
                ::close(out);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t hangUpDefault;
        sigemptyset(&hangUpDefault);
        sigaddset(&hangUpDefault, SIGHUP);
        posix_spawnattr_setsigdefault(&attributes, &hangUpDefault);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Peer()
    {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    pid_t Pid() const { return pid_; }
    int Wait()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        waited_ = true;
        return status;
    }
    std::string Output() const
    {
        std::ifstream in(out_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string out_;
    pid_t pid_ = -1;
    bool waited_ = false;
};

// Polls until the condition holds (a generous limit keeps a broken peer from hanging the test).
template <typename F> bool Eventually(F condition)
{
    for (int i = 0; i < 3000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

std::string Read(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(SingleInstance, TheSecondInstanceBroadcastsAndTheFirstGetsItUnderItsOwnNumber)
{
    TempDir dir;
    // A runtime folder deeper than a socket address holds (a build tree far down a checkout)
    // must carry the message as well as a short one.
    const std::string deep = dir / std::string(120, 'd');
    std::filesystem::create_directories(deep);
    for (const std::string& folder : {dir.Path(), deep}) {
        SCOPED_TRACE(folder.size());
        // The first instance registered two other messages before, so its number is 0xC002 while
        // the second instance's is 0xC000: the name travels, not the number.
        Peer first(folder, "first", {"first", folder + "/ready", "LanternmoorNotify", folder + "/stop", "2"});
        ASSERT_GT(first.Pid(), 0);
        ASSERT_TRUE(Eventually([&] { return Exists(folder + "/ready"); }));
        Peer second(folder, "second", {"second", "LanternmoorNotify"});
        int status = second.Wait();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0); // it found the mutex taken
        // Bounded, so a message that never arrives fails here instead of hanging the run.
        ASSERT_TRUE(Eventually([&] { return first.Output().find("received") != std::string::npos; }));
        status = first.Wait();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(first.Output(), "received 0xc002 wParam=5 lParam=7\n");
        EXPECT_NE(Read(folder + "/first.trace").find("broadcast received \"LanternmoorNotify\" wParam=0x5 lParam=0x7"),
                  std::string::npos);
    }
}

TEST(SingleInstance, AnotherUsersPeerAndAnUnregisteredNameAreNotDelivered)
{
    struct Case
    {
        const char* padding;
        const char* peerUid; // null: the real one
        const char* traced;
    } cases[] = {
        {"0", "12345", "broadcast refused: peer uid 12345 is not this user"},
        {"-1", nullptr, "broadcast ignored: \"LanternmoorNotify\" is not registered here"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::vector<std::string> args = {"first", dir / "ready", "LanternmoorNotify", dir / "stop", c.padding};
        if (c.peerUid)
            args.push_back(c.peerUid);
        Peer first(dir, "first", args);
        ASSERT_TRUE(Eventually([&] { return Exists(dir / "ready"); }));
        Peer second(dir, "second", {"second", "LanternmoorNotify"});
        EXPECT_EQ(WEXITSTATUS(second.Wait()), 0);
        EXPECT_TRUE(Eventually([&] { return Read(dir / "first.trace").find(c.traced) != std::string::npos; }))
            << Read(dir / "first.trace");
        std::ofstream(dir / "stop") << "stop\n";
        int status = first.Wait();
        EXPECT_EQ(WEXITSTATUS(status), 3) << c.traced;
        EXPECT_EQ(first.Output(), "nothing\n");
    }
}

TEST(Signals, TheFirstSignalClosesTheWindowAndTheSecondEndsTheProgram)
{
    // SIGHUP: the terminal the game was started from closed.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        TempDir dir;
        Peer peer(dir, "peer", {"signals", dir / "ready", dir / "close", "0"});
        ASSERT_TRUE(Eventually([&] { return Exists(dir / "ready"); }));
        ::kill(peer.Pid(), signal);
        int status = peer.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << signal;
        EXPECT_EQ(WEXITSTATUS(status), 0); // left through its own loop
        EXPECT_EQ(peer.Output(), "closed\n");
        EXPECT_TRUE(Exists(dir / "close"));
        EXPECT_NE(Read(dir / "peer.trace").find("-> WM_CLOSE"), std::string::npos);
    }

    // A program that does not close on WM_CLOSE ends at the second signal.
    TempDir dir;
    Peer peer(dir, "peer", {"signals", dir / "ready", dir / "close", "1"});
    ASSERT_TRUE(Eventually([&] { return Exists(dir / "ready"); }));
    ::kill(peer.Pid(), SIGINT);
    ASSERT_TRUE(Eventually([&] { return Exists(dir / "close"); }));
    ::kill(peer.Pid(), SIGINT);
    int status = peer.Wait();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGINT);
}

namespace {

// Whether the process's signal set line in /proc (SigIgn, SigCgt, ShdPnd) has the signal's bit; an
// ended process has none.
bool SignalListed(pid_t pid, const std::string& line, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string text; std::getline(status, text);) {
        if (text.rfind(line + ":", 0) == 0)
            return (std::stoull(text.substr(line.size() + 1), nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

} // namespace

// Started with SIGHUP ignored (nohup, or a shell's trap '' HUP before exec), the program outlives the
// terminal: a hang-up does nothing, and the program still closes as usual at a SIGTERM. Started from
// a terminal, the hang-up closes it.
TEST(Signals, AHangUpIgnoredAtStartStaysIgnored)
{
    struct Case
    {
        HangUp hangUp;
        const char* closedBy; // the trace's line for the close
        const char* notTraced;
    } cases[] = {
        {HangUp::Ignored, "signal SIGTERM -> WM_CLOSE", "SIGHUP"},
        {HangUp::Default, "signal SIGHUP -> WM_CLOSE", "SIGTERM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closedBy);
        TempDir dir;
        Peer peer(dir, "peer", {"signals", dir / "ready", dir / "close", "0"}, c.hangUp);
        ASSERT_GT(peer.Pid(), 0);
        ASSERT_TRUE(Eventually([&] { return Exists(dir / "ready"); }));
        // The window is up, so the close signals are in place by now.
        EXPECT_EQ(SignalListed(peer.Pid(), "SigIgn", SIGHUP), c.hangUp == HangUp::Ignored);
        EXPECT_EQ(SignalListed(peer.Pid(), "SigCgt", SIGHUP), c.hangUp == HangUp::Default);
        ::kill(peer.Pid(), SIGHUP);
        if (c.hangUp == HangUp::Ignored) {
            // Once the hang-up is no longer pending it has been handled (an ignored one never is:
            // it is dropped as it is sent); sent together, a SIGTERM could be handled first and
            // make the hang-up look like a terminal's repeat.
            ASSERT_TRUE(Eventually([&] { return !SignalListed(peer.Pid(), "ShdPnd", SIGHUP); }));
            // Still running: it closes at the SIGTERM, through its own loop. Had the hang-up been
            // caught, the SIGTERM would find a close under way and end the program at once.
            EXPECT_EQ(::kill(peer.Pid(), SIGTERM), 0);
        }
        const int status = peer.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(peer.Output(), "closed\n");
        const std::string trace = Read(dir / "peer.trace");
        EXPECT_NE(trace.find(c.closedBy), std::string::npos) << trace;
        EXPECT_EQ(trace.find(c.notTraced), std::string::npos) << trace;
    }
}

namespace Pavo::Platform::User {
void InstallCloseSignals();
}

TEST(Signals, AHangUpRepeatedByTheClosingTerminalDoesNotEndTheProgramBeforeItSaves)
{
    // The shell passes its SIGHUP on and the kernel sends another: the second finds the program
    // still closing. raise() runs the handler on the raising thread before it returns, so the
    // order is the one written; only the player's own second Ctrl+C ends it.
    const pid_t child = ::fork();
    if (child == 0) {
        Pavo::Platform::User::InstallCloseSignals();
        std::raise(SIGHUP);
        std::raise(SIGHUP);
        std::raise(SIGINT);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGINT);
}

TEST(SingleInstance, TheBroadcastRecordCarriesANameAndTwoNumbersAndNothingElse)
{
    const std::string good = Pavo::Platform::WriteBroadcastRecord("LanternmoorNotify", 5, 7);
    struct Case
    {
        const char* what;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"whole", good, true},
        {"one byte short", good.substr(0, good.size() - 1), false},
        {"one byte more", good + "x", false},
        {"another magic", "X" + good.substr(1), false},
        {"no name", Pavo::Platform::WriteBroadcastRecord("", 5, 7), false},
        {"only the header", good.substr(0, 9), false},
    };
    for (const Case& c : cases) {
        std::string name;
        uint64_t wParam = 0, lParam = 0;
        EXPECT_EQ(Pavo::Platform::ParseBroadcastRecord(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(),
                                                       &name, &wParam, &lParam),
                  c.ok)
            << c.what;
        if (c.ok) {
            EXPECT_EQ(name, "LanternmoorNotify");
            EXPECT_EQ(wParam, 5u);
            EXPECT_EQ(lParam, 7u);
        }
    }
    // Names are cut to 255 bytes on writing, so every record written can be read.
    const std::string longName(300, 'n');
    const std::string cut = Pavo::Platform::WriteBroadcastRecord(longName, 1, 2);
    std::string name;
    ASSERT_TRUE(Pavo::Platform::ParseBroadcastRecord(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), &name,
                                                     nullptr, nullptr));
    EXPECT_EQ(name.size(), 255u);
}
