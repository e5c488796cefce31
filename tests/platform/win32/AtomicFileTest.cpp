// Whole-file saves: the rename over the target, a write that fails half-way, a folder flush that
// fails after the rename, the temporary files that a save cut off by a kill leaves behind,
// removed by the next save of the same file unless their process still runs, the permission bits
// a replaced file keeps, and files behind symbolic links, saved through the link (a chain of them as
// long as the kernel follows), or failing with the link kept when its target cannot be reached.
#include "platform/win32/AtomicFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "TempDir.h"
#include "platform/win32/PlatformLog.h"
#include "support/EndedProcess.h"
#include "support/PermissionsHold.h"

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
    const pid_t gone = PavoTest::EndedProcessId();
    ASSERT_GT(gone, 0);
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

namespace {

bool IsLink(const std::string& path)
{
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec));
}

// The platform's log lines while alive.
class CapturedPlatformLines
{
public:
    CapturedPlatformLines()
    {
        sLines = &mLines;
        PavoSetLogHook([](const std::string& line) { sLines->push_back(line); });
    }
    ~CapturedPlatformLines()
    {
        PavoSetLogHook(nullptr);
        sLines = nullptr;
    }
    const std::vector<std::string>& Lines() const { return mLines; }

private:
    std::vector<std::string> mLines;
    static inline std::vector<std::string>* sLines = nullptr;
};

} // namespace

// A player's file kept elsewhere (a synced folder) behind a symbolic link: the save replaces the
// file the link leads to, in that file's folder, and the link stays as it was. So for a relative and
// an absolute link, a chain of links, and a link whose target is not there yet.
TEST(AtomicFile, ASaveThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink)
{
    struct Case
    {
        const char* what;
        // Links made in the test folder: name, then what it holds ("@" stands for the folder).
        std::vector<std::pair<std::string, std::string>> links;
        bool targetThere;
    };
    const Case cases[] = {
        {"relative", {{"user/profile0.prf", "../sync/profile0.prf"}}, true},
        {"absolute", {{"user/profile0.prf", "@/sync/profile0.prf"}}, true},
        {"chain", {{"user/profile0.prf", "middle.prf"}, {"user/middle.prf", "@/sync/profile0.prf"}}, true},
        // Each relative hop counts from its own link's folder: from the first one's, the second
        // would lead into user/sync.
        {"chain across folders",
         {{"user/profile0.prf", "../hop.prf"}, {"hop.prf", "sync/profile0.prf"}},
         true},
        {"target not there yet", {{"user/profile0.prf", "../sync/profile0.prf"}}, false},
        // The synced folder itself linked in, holding no file yet.
        {"into a linked folder, target not there yet",
         {{"linked", "sync"}, {"user/profile0.prf", "../linked/profile0.prf"}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        fs::create_directories(t / "user");
        fs::create_directories(t / "sync");
        if (c.targetThere)
            t.Write("sync/profile0.prf", "old content");
        for (const auto& [name, to] : c.links) {
            const std::string text = to[0] == '@' ? t.Path() + to.substr(1) : to;
            fs::create_symlink(text, t / name);
        }
        const std::set<std::string> userNames = Names(t / "user");
        const std::set<std::string> topNames = Names(t.Path());
        // The folder the save flushes after its rename: the target's, which holds the new entry.
        static std::vector<struct stat> flushed;
        flushed.clear();
        SetFolderSyncForTest([](int fd) {
            struct stat st;
            if (::fstat(fd, &st) == 0)
                flushed.push_back(st);
            return ::fsync(fd);
        });
        int error = -1;
        const bool saved = WriteFileAtomic(t / "user/profile0.prf", "saved", 0666, &error);
        SetFolderSyncForTest(nullptr);
        ASSERT_TRUE(saved);
        EXPECT_EQ(error, 0);
        struct stat sync;
        ASSERT_EQ(::stat((t / "sync").c_str(), &sync), 0);
        ASSERT_EQ(flushed.size(), 1u);
        EXPECT_TRUE(flushed[0].st_dev == sync.st_dev && flushed[0].st_ino == sync.st_ino)
            << "a folder other than the target's was flushed";
        EXPECT_EQ(Names(t.Path()), topNames);
        EXPECT_EQ(t.Read("sync/profile0.prf"), "saved");
        for (const auto& [name, to] : c.links) {
            EXPECT_TRUE(IsLink(t / name)) << name;
            EXPECT_EQ(fs::read_symlink(t / name).string(), to[0] == '@' ? t.Path() + to.substr(1) : to);
        }
        EXPECT_EQ(Names(t / "user"), userNames);
        EXPECT_EQ(Names(t / "sync"), std::set<std::string>{"profile0.prf"});
        // The next start reads it back through the link.
        EXPECT_EQ(t.Read("user/profile0.prf"), "saved");
    }
}

// The leftover of a linked save cut off by a kill lies beside the target: the store's clean-up at
// its start and the next save through the link remove it, as they do beside a plain file.
TEST(AtomicFile, ALinkedSavesLeftoverBesideItsTargetIsRemoved)
{
    const pid_t gone = PavoTest::EndedProcessId();
    ASSERT_GT(gone, 0);
    const std::string leftover = "settings.ini.tmp" + std::to_string(gone) + "-1";
    TempDir t;
    fs::create_directories(t / "user");
    fs::create_symlink("../sync/settings.ini", t / "user/settings.ini");
    t.Write("sync/settings.ini", "old");
    t.Write("sync/" + leftover, "cut off");
    RemoveStaleTempFiles(t / "user/settings.ini");
    EXPECT_EQ(Names(t / "sync"), std::set<std::string>{"settings.ini"});
    t.Write("sync/" + leftover, "cut off");
    ASSERT_TRUE(WriteFileAtomic(t / "user/settings.ini", "new"));
    EXPECT_EQ(Names(t / "sync"), std::set<std::string>{"settings.ini"});
    EXPECT_EQ(Names(t / "user"), std::set<std::string>{"settings.ini"});
    EXPECT_EQ(t.Read("sync/settings.ini"), "new");
}

// The clean-up of a whole folder at the start follows each linked file to its target, a chain of
// links too, and clears what killed saves left beside it; a live process's file and another
// file's stay.
TEST(AtomicFile, AFoldersCleanUpReachesTheTargetsOfItsLinks)
{
    const pid_t gone = PavoTest::EndedProcessId();
    ASSERT_GT(gone, 0);
    const std::string dead = std::to_string(gone);
    const std::string self = std::to_string(::getpid());
    TempDir t;
    fs::create_directories(t / "user");
    fs::create_symlink("../sync/ann.prf", t / "user/profile0.prf");
    fs::create_symlink("hop.prf", t / "user/profile1.prf");
    fs::create_symlink(t / "far/bob.save", t / "user/hop.prf");
    // Leads nowhere: passed over.
    fs::create_symlink("gone/profile2.prf", t / "user/profile2.prf");
    fs::create_symlink("../sync/notes.txt", t / "user/notes.txt");
    t.Write("sync/ann.prf", "ann");
    t.Write("sync/ann.prf.tmp" + dead + "-1", "cut off");
    t.Write("sync/ann.prf.tmp" + dead, "cut off, the older form");
    t.Write("far/bob.save", "bob");
    t.Write("far/bob.save.tmp" + dead + "-2", "cut off");
    const std::set<std::string> syncKept = {"ann.prf", "ann.prf.tmp" + self + "-1",
                                            "other.prf.tmp" + dead + "-1", "notes.txt",
                                            "notes.txt.tmp" + dead + "-1"};
    for (const std::string& name : syncKept)
        t.Write("sync/" + name, "keep");
    RemoveStaleTempFilesIn(t / "user", ".prf");
    EXPECT_EQ(Names(t / "sync"), syncKept);
    EXPECT_EQ(Names(t / "far"), std::set<std::string>{"bob.save"});
    EXPECT_EQ(Names(t / "user"), (std::set<std::string>{"profile0.prf", "profile1.prf", "hop.prf",
                                                        "profile2.prf", "notes.txt"}));
}

// A link whose target cannot be reached (the folder it lies in gone, as a synced or removable drive
// that is away, a file where that folder should be, a loop) is the player's: the save fails with
// the reason, the link stays as it was, and nothing is written anywhere.
TEST(AtomicFile, ALinkWhoseTargetCannotBeReachedFailsTheSaveAndStays)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;
        int error;
    };
    const Case cases[] = {
        {"itself", {{"profile0.prf", "profile0.prf"}}, ELOOP},
        {"a loop of two", {{"profile0.prf", "other.prf"}, {"other.prf", "profile0.prf"}}, ELOOP},
        {"a missing folder", {{"profile0.prf", "gone/profile0.prf"}}, ENOENT},
        {"a missing folder, absolute", {{"profile0.prf", "@/gone/deeper/profile0.prf"}}, ENOENT},
        {"a missing folder at the chain's end",
         {{"profile0.prf", "middle.prf"}, {"middle.prf", "gone/profile0.prf"}},
         ENOENT},
        {"under a file", {{"profile0.prf", "plain/profile0.prf"}}, ENOTDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        t.Write("plain", "a file");
        for (const auto& [name, to] : c.links)
            fs::create_symlink(to[0] == '@' ? t.Path() + to.substr(1) : to, t / name);
        std::set<std::string> names = {"plain"};
        for (const auto& link : c.links)
            names.insert(link.first);
        CapturedPlatformLines log;
        int error = 0;
        EXPECT_FALSE(WriteFileAtomic(t / "profile0.prf", "saved", 0666, &error));
        EXPECT_EQ(error, c.error) << std::strerror(error);
        for (const auto& [name, to] : c.links) {
            EXPECT_TRUE(IsLink(t / name)) << name;
            EXPECT_EQ(fs::read_symlink(t / name).string(), to[0] == '@' ? t.Path() + to.substr(1) : to);
        }
        EXPECT_EQ(t.Read("plain"), "a file");
        EXPECT_EQ(Names(t.Path()), names);
        EXPECT_TRUE(log.Lines().empty()) << (log.Lines().empty() ? "" : log.Lines().front());
        // The drive is back: the next save goes through the same link.
        if (c.error == ENOENT) {
            std::string target = fs::read_symlink(t / c.links.back().first).string();
            if (target[0] != '/')
                target = t / target;
            fs::create_directories(fs::path(target).parent_path());
            ASSERT_TRUE(WriteFileAtomic(t / "profile0.prf", "saved", 0666, &error));
            EXPECT_TRUE(IsLink(t / "profile0.prf"));
            EXPECT_EQ(t.Read("profile0.prf"), "saved");
        }
    }
}

// A save keeps the permission bits of the file it replaces, also of a linked file's target (the
// link's own are not a file's); a new file gets the caller's mode less the umask.
TEST(AtomicFile, AReplacedFileKeepsItsPermissionBits)
{
    struct Case
    {
        const char* what;
        mode_t before; // 0: no file there yet
        mode_t mode;
        mode_t after;
    };
    const Case cases[] = {
        {"the owner's alone", 0600, 0666, 0600},
        {"read by the group", 0640, 0666, 0640},
        {"read only", 0400, 0666, 0400},
        {"looser than the caller asks", 0664, 0600, 0664},
        {"new", 0, 0666, 0644},
        {"new, the caller's own", 0, 0600, 0600},
    };
    const mode_t umask = ::umask(022);
    for (const bool linked : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (linked ? ", linked" : ""));
            TempDir t;
            fs::create_directories(t / "sync");
            if (c.before != 0) {
                t.Write("sync/profile0.prf", "old");
                ASSERT_EQ(::chmod((t / "sync/profile0.prf").c_str(), c.before), 0);
            }
            const std::string path = linked ? t / "profile0.prf" : t / "sync/profile0.prf";
            if (linked)
                fs::create_symlink("sync/profile0.prf", path);
            ASSERT_TRUE(WriteFileAtomic(path, "new", c.mode));
            struct stat st;
            ASSERT_EQ(::stat((t / "sync/profile0.prf").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.after) << std::oct << (st.st_mode & 07777);
            EXPECT_EQ(t.Read("sync/profile0.prf"), "new");
            EXPECT_EQ(linked, IsLink(path));
        }
    }
    ::umask(umask);
}

// A link to a place that exists but cannot take the file (here a folder stands where the file
// would be) is no link to replace: the save fails with the reason, and the link stays.
TEST(AtomicFile, ALinkedSaveThatTheTargetsPlaceRefusesFailsAndKeepsTheLink)
{
    TempDir t;
    fs::create_directories(t / "sync/profile0.prf");
    fs::create_symlink("sync/profile0.prf", t / "profile0.prf");
    CapturedPlatformLines log;
    int error = 0;
    EXPECT_FALSE(WriteFileAtomic(t / "profile0.prf", "saved", 0666, &error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_TRUE(IsLink(t / "profile0.prf"));
    EXPECT_TRUE(fs::is_directory(t / "sync/profile0.prf"));
    EXPECT_TRUE(fs::is_empty(t / "sync/profile0.prf"));
    EXPECT_EQ(Names(t / "sync"), std::set<std::string>{"profile0.prf"});
    EXPECT_TRUE(log.Lines().empty());
}

// A chain of links as long as the kernel follows in one path is a file the program reads, so its
// saves go through to the chain's end and its clean-up reaches there too; one link more the kernel
// takes for a loop (ELOOP), and the save refuses it as it refuses a loop, leaving every link, the
// target and the leftover beside it as they were.
TEST(AtomicFile, AChainOfLinksIsFollowedAsFarAsTheKernelFollowsOne)
{
    constexpr int kKernelLinks = 40; // Linux's MAXSYMLINKS
    const pid_t gone = PavoTest::EndedProcessId();
    ASSERT_GT(gone, 0);
    const std::string leftover = "profile0.prf.tmp" + std::to_string(gone) + "-1";
    for (const int count : {kKernelLinks, kKernelLinks + 1}) {
        SCOPED_TRACE(std::to_string(count) + " links");
        const bool within = count <= kKernelLinks;
        TempDir t;
        t.Write("sync/profile0.prf", "old content");
        t.Write("sync/" + leftover, "cut off");
        // profile0.prf -> hop1 -> ... -> hop<count - 1> -> sync/profile0.prf
        std::vector<std::pair<std::string, std::string>> links;
        for (int i = 0; i < count; ++i)
            links.emplace_back(i == 0 ? "profile0.prf" : "hop" + std::to_string(i),
                               i + 1 == count ? "sync/profile0.prf" : "hop" + std::to_string(i + 1));
        for (const auto& [name, to] : links)
            fs::create_symlink(to, t / name);
        const std::set<std::string> names = Names(t.Path());
        // The kernel's own view of the chain, which the bound follows.
        ASSERT_EQ(t.Read("profile0.prf"), within ? "old content" : "");

        RemoveStaleTempFiles(t / "profile0.prf");
        const std::set<std::string> syncNames =
            within ? std::set<std::string>{"profile0.prf"} : std::set<std::string>{"profile0.prf", leftover};
        EXPECT_EQ(Names(t / "sync"), syncNames);
        int error = -1;
        EXPECT_EQ(WriteFileAtomic(t / "profile0.prf", "saved", 0666, &error), within);
        EXPECT_EQ(error, within ? 0 : ELOOP) << std::strerror(error);
        EXPECT_EQ(t.Read("sync/profile0.prf"), within ? "saved" : "old content");
        if (within)
            EXPECT_EQ(t.Read("profile0.prf"), "saved");
        for (const auto& [name, to] : links) {
            ASSERT_TRUE(IsLink(t / name)) << name;
            EXPECT_EQ(fs::read_symlink(t / name).string(), to);
        }
        EXPECT_EQ(Names(t.Path()), names);
    }
}

// What a reader asks before it takes a missing file for "nothing stored yet": the end of the chain
// of links is there, is missing in a folder that exists (the save makes it), or cannot be reached.
// The folder may itself be a symbolic link (a synced folder linked in), a chain of them too: it is
// a folder all the same. For every case the save through the same path agrees: it makes the file
// where the reader said it would be, or fails with the reason the reader gave.
TEST(AtomicFile, ReachLinkEndTellsAFileNotMadeYetFromOneOutOfReach)
{
    struct Case
    {
        const char* what;
        std::string asked; // the path asked about and saved, in the test folder
        // Links made in order: name, then what it holds ("@" stands for the test folder).
        std::vector<std::pair<std::string, std::string>> links;
        bool fileThere; // real/settings.ini holds the file
        int error;
        bool present;
        std::string lands = "real/settings.ini"; // where a save lands
    };
    const Case cases[] = {
        {"a plain file", "settings.ini", {}, false, 0, true, "settings.ini"},
        {"no file yet", "settings.ini", {}, false, 0, false, "settings.ini"},
        {"a link to a file", "settings.ini", {{"settings.ini", "real/settings.ini"}}, true, 0, true},
        {"a link into a folder holding none yet",
         "settings.ini",
         {{"settings.ini", "real/settings.ini"}},
         false,
         0,
         false},
        {"a link into a linked folder holding none yet",
         "settings.ini",
         {{"lm", "real"}, {"settings.ini", "lm/settings.ini"}},
         false,
         0,
         false},
        {"a link into a linked folder holding none yet, absolute",
         "settings.ini",
         {{"lm", "@/real"}, {"settings.ini", "@/lm/settings.ini"}},
         false,
         0,
         false},
        {"a link into a folder linked through a chain",
         "settings.ini",
         {{"lm2", "real"}, {"lm", "lm2"}, {"hop.ini", "lm/settings.ini"}, {"settings.ini", "hop.ini"}},
         false,
         0,
         false},
        {"a linked folder holding none yet, the file itself no link",
         "lm/settings.ini",
         {{"lm", "real"}},
         false,
         0,
         false},
        {"a link into a linked folder holding the file",
         "settings.ini",
         {{"lm", "real"}, {"settings.ini", "lm/settings.ini"}},
         true,
         0,
         true},
        {"a link into a missing folder",
         "settings.ini",
         {{"settings.ini", "gone/settings.ini"}},
         false,
         ENOENT,
         false},
        {"a link into a linked folder that is away",
         "settings.ini",
         {{"lm", "gone"}, {"settings.ini", "lm/settings.ini"}},
         false,
         ENOENT,
         false},
        {"a loop", "settings.ini", {{"settings.ini", "settings.ini"}}, false, ELOOP, false},
        {"a link through a file",
         "settings.ini",
         {{"settings.ini", "plain/settings.ini"}},
         false,
         ENOTDIR,
         false},
        {"a linked folder that leads to a file",
         "settings.ini",
         {{"lm", "plain"}, {"settings.ini", "lm/settings.ini"}},
         false,
         ENOTDIR,
         false},
        {"a link into a folder that may not be searched",
         "settings.ini",
         {{"settings.ini", "locked/settings.ini"}},
         false,
         EACCES,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        fs::create_directories(t / "real");
        fs::create_directories(t / "locked");
        t.Write("plain", "a file");
        if (c.fileThere)
            t.Write("real/settings.ini", "old");
        if (c.present && c.links.empty())
            t.Write(c.asked, "old");
        for (const auto& [name, to] : c.links)
            fs::create_symlink(to[0] == '@' ? t.Path() + to.substr(1) : to, t / name);
        ASSERT_EQ(::chmod((t / "locked").c_str(), 0600), 0);
        const std::set<std::string> names = Names(t.Path());
        const std::set<std::string> realNames = Names(t / "real");
        {
            PavoTest::PermissionsHold hold; // also as root
            ASSERT_TRUE(hold.Holding()) << "root's permission override could not be put aside";
            bool present = !c.present;
            const int error = ReachLinkEnd(t / c.asked, &present);
            EXPECT_EQ(error, c.error) << std::strerror(error);
            EXPECT_EQ(present, c.present);
            EXPECT_EQ(ReachLinkEnd(t / c.asked), c.error) << "without asking whether it is there";
            // Asking makes nothing.
            EXPECT_EQ(Names(t.Path()), names);
            EXPECT_EQ(Names(t / "real"), realNames);

            int saveError = -1;
            EXPECT_EQ(WriteFileAtomic(t / c.asked, "saved", 0666, &saveError), c.error == 0);
            EXPECT_EQ(saveError, c.error) << std::strerror(saveError);
            if (c.error == 0) {
                present = false;
                EXPECT_EQ(ReachLinkEnd(t / c.asked, &present), 0);
                EXPECT_TRUE(present) << "the save made the file where it was said to land";
            }
        }
        ASSERT_EQ(::chmod((t / "locked").c_str(), 0700), 0);
        for (const auto& [name, to] : c.links) {
            EXPECT_TRUE(IsLink(t / name)) << name;
            EXPECT_EQ(fs::read_symlink(t / name).string(), to[0] == '@' ? t.Path() + to.substr(1) : to);
        }
        if (c.error == 0) {
            EXPECT_EQ(t.Read(c.lands), "saved");
            EXPECT_EQ(t.Read(c.asked), "saved");
        } else {
            EXPECT_EQ(t.Read("plain"), "a file");
            EXPECT_TRUE(fs::is_empty(t / "locked"));
            EXPECT_EQ(Names(t / "real"), realNames);
        }
        std::set<std::string> after = names;
        if (c.lands == c.asked)
            after.insert(c.asked);
        EXPECT_EQ(Names(t.Path()), after);
    }
}
