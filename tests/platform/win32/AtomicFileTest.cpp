// Whole-file saves: the rename over the target, a write that fails half-way, a folder flush that
// fails after the rename, and the temporary files that a save cut off by a kill leaves behind,
// removed by the next save of the same file unless their process still runs.
#include "platform/win32/AtomicFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "TempDir.h"

using namespace Pavo::Platform;
namespace fs = std::filesystem;

namespace {

std::set<std::string> Names(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

bool HasTempOf(const std::string& dir, const std::string& name)
{
    for (const std::string& n : Names(dir))
        if (n.rfind(name + ".tmp", 0) == 0)
            return true;
    return false;
}

// A child that saves a large file over and over; stopped with `signal` (after reaping, for
// SIGKILL) once a temporary file of the target exists. -1 when no save was caught in flight.
pid_t CatchSaveInFlight(const TempDir& t, const std::string& name, int signal)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const pid_t child = ::fork();
        if (child == 0) {
            const std::string big(4 << 20, 'x');
            for (;;)
                WriteFileAtomic(t / name, big);
        }
        if (child < 0)
            return -1;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!HasTempOf(t.Path(), name) && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        ::kill(child, signal);
        if (signal == SIGKILL)
            ::waitpid(child, nullptr, 0);
        else
            ::waitpid(child, nullptr, WUNTRACED);
        if (HasTempOf(t.Path(), name))
            return child;
        ::kill(child, SIGKILL);
        if (signal != SIGKILL)
            ::waitpid(child, nullptr, 0);
    }
    return -1;
}

} // namespace

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNothingBeside)
{
    TempDir t;
    t.Write("a.ini", "old content");
    ASSERT_TRUE(WriteFileAtomic(t / "a.ini", "new"));
    EXPECT_EQ(t.Read("a.ini"), "new");
    ASSERT_TRUE(WriteFileAtomic(t / "b.ini", std::string(3, '\0')));
    EXPECT_EQ(t.Read("b.ini"), std::string(3, '\0'));
    EXPECT_EQ(Names(t.Path()), (std::set<std::string>{"a.ini", "b.ini"}));
    EXPECT_FALSE(WriteFileAtomic(t / "missing/c.ini", "x"));
    EXPECT_FALSE(WriteFileAtomic("", "x"));
    // The reason of a failure, for the player's message.
    int error = -1;
    EXPECT_FALSE(WriteFileAtomic(t / "missing/c.ini", "x", 0666, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(WriteFileAtomic(t / "a.ini/c.ini", "x", 0666, &error));
    EXPECT_EQ(error, ENOTDIR);
    EXPECT_TRUE(WriteFileAtomic(t / "b.ini", "y", 0666, &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Names(t.Path()), (std::set<std::string>{"a.ini", "b.ini"}));
}

TEST(AtomicFile, AKilledSaveIsCleanedUpByTheNextSave)
{
    TempDir t;
    const pid_t killed = CatchSaveInFlight(t, "profile0.prf", SIGKILL);
    ASSERT_GT(killed, 0) << "no save was caught in flight";
    // The target is whole (or not yet there): the leftover is the only trace of the kill.
    ASSERT_TRUE(HasTempOf(t.Path(), "profile0.prf"));
    ASSERT_TRUE(WriteFileAtomic(t / "profile0.prf", "saved"));
    EXPECT_EQ(Names(t.Path()), (std::set<std::string>{"profile0.prf"}));
    EXPECT_EQ(t.Read("profile0.prf"), "saved");
}

TEST(AtomicFile, ATemporaryFileOfALiveProcessIsLeftAlone)
{
    TempDir t;
    const pid_t stopped = CatchSaveInFlight(t, "settings.ini", SIGSTOP);
    ASSERT_GT(stopped, 0) << "no save was caught in flight";
    ASSERT_TRUE(WriteFileAtomic(t / "settings.ini", "mine"));
    EXPECT_TRUE(HasTempOf(t.Path(), "settings.ini"));
    ::kill(stopped, SIGKILL);
    ::waitpid(stopped, nullptr, 0);
    ASSERT_TRUE(WriteFileAtomic(t / "settings.ini", "mine again"));
    EXPECT_EQ(Names(t.Path()), (std::set<std::string>{"settings.ini"}));
}

TEST(AtomicFile, OnlyTemporaryFilesOfTheSavedFileAreTouched)
{
    TempDir t;
    // A process id that no longer runs: a child that has exited and been reaped.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone);
    const std::string self = std::to_string(::getpid());
    const std::set<std::string> kept = {
        "x.ini.tmp" + self + "-4",  // a live process (this one)
        "y.ini.tmp" + dead + "-1",  // another file's
        "x.ini.tmp",                // no process named
        "x.ini.tmp" + dead + "-",   // not the writer's form
        "x.ini.tmp" + dead + "-1a", //
        "x.ini.tmpabc",             //
        "x.ini.tmp0-1",             //
        "x.ini.tmp99999999999-1",   //
        "x.ini.bak" + dead,         //
    };
    for (const std::string& name : kept)
        t.Write(name, "keep");
    t.Write("x.ini.tmp" + dead + "-7", "stale");
    t.Write("x.ini.tmp" + dead, "stale, the older form without a counter");
    ASSERT_TRUE(WriteFileAtomic(t / "x.ini", "saved"));
    std::set<std::string> expect = kept;
    expect.insert("x.ini");
    EXPECT_EQ(Names(t.Path()), expect);
}

// A save cut off half-way by a real file-size limit (EFBIG, with SIGXFSZ ignored so the write
// fails rather than kills): never renamed over the good file, never reported as a success. In a
// child process, so the limit binds no other thread of the test program.
TEST(AtomicFile, AWriteThatFailsHalfWayLeavesTheGoodFileAndFails)
{
    TempDir t;
    const std::string good(1000, 'g');
    t.Write("profile0.prf", good);
    struct Case
    {
        size_t limit;
        size_t size;
    };
    // Nothing written at all; a first write cut short, the next refused.
    const Case cases[] = {{0, 100}, {4096, 100000}, {4096, 4097}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit;
            if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(10);
            limit.rlim_cur = c.limit;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(11);
            int error = 0;
            const bool saved = WriteFileAtomic(t / "profile0.prf", std::string(c.size, 'n'), 0666, &error);
            ::_exit(saved ? 1 : error == EFBIG ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported saved; 2: another error";
        EXPECT_EQ(t.Read("profile0.prf"), good);
        EXPECT_EQ(Names(t.Path()), (std::set<std::string>{"profile0.prf"}));
    }
}

// Only the folder's flush after the rename fails: the new content is in place and the call says
// so, with the flush's error for the log.
TEST(AtomicFile, AFolderFlushThatFailsAfterTheRenameIsNoLostSave)
{
    TempDir t;
    t.Write("profile0.prf", "old");
    SetFolderSyncForTest([](int) {
        errno = EIO;
        return -1;
    });
    int error = 0;
    const bool saved = WriteFileAtomic(t / "profile0.prf", "new", 0666, &error);
    SetFolderSyncForTest(nullptr);
    EXPECT_TRUE(saved);
    EXPECT_EQ(error, EIO);
    EXPECT_EQ(t.Read("profile0.prf"), "new");
    EXPECT_EQ(Names(t.Path()), (std::set<std::string>{"profile0.prf"}));
    // A file system that cannot flush folders at all has nothing to report.
    SetFolderSyncForTest([](int) {
        errno = EINVAL;
        return -1;
    });
    EXPECT_TRUE(WriteFileAtomic(t / "profile0.prf", "newer", 0666, &error));
    SetFolderSyncForTest(nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(t.Read("profile0.prf"), "newer");
}
