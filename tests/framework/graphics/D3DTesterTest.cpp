// The 3-D capability test against the device stand-in: the five render tests on 32-bit and 5-6-5
// surfaces, the card lists and driver year, the registry cache, missing modules and memory, and
// the display's reaction to the outcome.
#include "tests/framework/graphics/D3DTestSupport.h"

#include <filesystem>
#include <fstream>

#include "framework/graphics/D3DTester.h"
#include "framework/graphics/DXErrors.h"
#include "framework/graphics/ImageTextureSet.h"
#include "framework/log/ProcessLog.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinRegistry.h"
#include "tests/support/PermissionsHold.h"

#include <utime.h>

using namespace Pavo;
using namespace D3DTest;

namespace {

// Runs the test in a folder of its own (the card lists are read from the current folder).
class InFolder
{
public:
    InFolder() : mOld(std::filesystem::current_path())
    {
        // mkdtemp rewrites the six X's in place, so the pattern has to be a writable array and not
        // a string literal.
        char pattern[] = "/tmp/pavo-vhw-XXXXXX";
        mDir = mkdtemp(pattern);
        std::filesystem::current_path(mDir);
    }
    // The destructor moves back to the old folder before it removes the temporary one, so the
    // process is never left sitting in a deleted directory.
    ~InFolder()
    {
        std::filesystem::current_path(mOld);
        std::filesystem::remove_all(mDir);
    }
    // The path is built from mDir, not from the current folder. The temporary ofstream is flushed
    // and closed at the end of the statement, so the file is complete when Write returns.
    void Write(const char* name, const std::string& text) const { std::ofstream(mDir + "/" + name) << text; }
    const std::string& Dir() const { return mDir; }

private:
    std::filesystem::path mOld;
    std::string mDir;
};

// Collects the Direct3D call trace while it exists. The destructor sets the trace back to null so
// later calls don't write into a destroyed vector. Scenes counts only lines exactly equal to
// "BEGIN".
struct TesterTrace
{
    std::vector<std::string> lines;
    TesterTrace() { SetDirect3DCallTrace(&lines); }
    ~TesterTrace() { SetDirect3DCallTrace(nullptr); }
    int Scenes() const { return int(std::count(lines.begin(), lines.end(), "BEGIN")); }
};

// A tester on its own DirectDraw object, with the owner's registry key.
struct Tester
{
    // Declared first, so the registry is built before owner and test and destroyed after them.
    ScopedRegistry registry;
    DisplayOwnerDefaults owner;
    std::unique_ptr<D3DTester> test;
    Tester()
    {
        // Text and SetText open the Test3D subkey under SOFTWARE\\PavoTest\\Tester, so this key
        // name and that hard-coded path must agree.
        owner.mRegKey = "PavoTest\\Tester";
        Make();
    }
    // Builds a new tester on the same owner, so it reads whatever the previous tester left in the
    // registry. The defaults 6 and 14 are the limits the first run caches under; Make(7, 14)
    // differs and misses that cache.
    D3DTester& Make(uint32_t minMB = 6, uint32_t recMB = 14)
    {
        test = std::make_unique<D3DTester>(&owner);
        test->mMinVidMemory = minMB;
        test->mRecommendedVidMemory = recMB;
        return *test;
    }
    std::string Text(const char* name) const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\PavoTest\\Tester\\Test3D", 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return "<no key>";
        char buffer[4096] = {};
        // The buffer is zeroed and size leaves one byte spare, so even a value stored without its
        // terminating NUL still reads as a C string.
        DWORD size = sizeof(buffer) - 1, type = 0;
        const bool ok = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) ==
                        ERROR_SUCCESS;
        RegCloseKey(key);
        return ok ? std::string(buffer) : "<none>";
    }
    // ASSERT_EQ in a void helper returns only from SetText, not from the calling test. The key
    // must already exist, so a run has to have created it first.
    void SetText(const char* name, const std::string& text) const
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\PavoTest\\Tester\\Test3D", 0, KEY_WRITE, &key),
                  ERROR_SUCCESS);
        // The length counts the terminating NUL, as a REG_SZ value carries it.
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1));
        RegCloseKey(key);
    }
};

// Counts matches that don't overlap: each search starts after the whole previous match, so "aaaa"
// holds "aa" twice, not three times.
int Occurrences(const std::string& text, const std::string& needle)
{
    int count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

// Dates the stand-in's driver file.
struct DatedDriver
{
    // folder is declared before env, so env is destroyed first: the variable is cleared before the
    // file it names is removed.
    InFolder folder;
    std::unique_ptr<PavoTest::ScopedEnv> env;
    explicit DatedDriver(int year)
    {
        const std::string path = folder.Dir() + "/display.drv";
        folder.Write("display.drv", "driver");
        struct tm when = {};
        // tm_year counts from 1900 and tm_mon from 0, so 5 is June. timegm reads the fields as
        // UTC. Noon in mid-June stays within the same year in any local time zone.
        when.tm_year = year - 1900;
        when.tm_mon = 5;
        when.tm_mday = 15;
        when.tm_hour = 12;
        const time_t t = timegm(&when);
        struct utimbuf times = {t, t};
        utime(path.c_str(), &times);
        env = std::make_unique<PavoTest::ScopedEnv>("PAVO_DISPLAY_DRIVER", path.c_str());
    }
};

} // namespace

TEST(D3DTester, PassesEveryRenderTestAndCachesTheOutcome)
{
    Tester t;
    TesterTrace trace;
    t.test->Run(nullptr, nullptr);
    EXPECT_EQ(t.test->mFailureReason, "");
    EXPECT_EQ(t.test->mWarning, "Unsupported video card: Pavo software display")
        << "no card lists and an unknown driver date: only the three known names pass";
    EXPECT_TRUE(t.test->Supports3D());
    EXPECT_FALSE(t.test->Recommends3D());
    EXPECT_TRUE(t.test->mFreshResult);
    EXPECT_EQ(trace.Scenes(), 5) << "all five render tests ran";
    EXPECT_EQ(t.test->mTestImage.mWidth, 100);
    EXPECT_EQ(t.Text("FailureReason"), "");
    EXPECT_EQ(t.Text("Warning"), "Unsupported video card: Pavo software display");

    // A second run with the same limits takes the cached outcome without rendering.
    trace.lines.clear();
    // A new tester with the default 6/14 limits, the same ones the first run cached under.
    t.Make().Run(nullptr, nullptr);
    EXPECT_EQ(trace.Scenes(), 0);
    EXPECT_FALSE(t.test->mFreshResult);
    EXPECT_EQ(t.test->mWarning, "Unsupported video card: Pavo software display");

    // Other memory limits: the cache does not match and the tests run again, fresh.
    t.Make(7, 14).Run(nullptr, nullptr);
    // Scenes counts everything since the clear: five from this run and none from the cached one.
    EXPECT_EQ(trace.Scenes(), 5);
    EXPECT_TRUE(t.test->mFreshResult);

    // A cached failure runs the tests again, and the new outcome replaces it (not fresh).
    t.SetText("FailureReason", "Alpha blend Not Supported");
    // The limits match the previous run, so only the stored failure forces the re-test. The count
    // is 5 + 5 = 10 because the trace was cleared only once.
    t.Make(7, 14).Run(nullptr, nullptr);
    EXPECT_EQ(trace.Scenes(), 10);
    EXPECT_FALSE(t.test->mFreshResult);
    EXPECT_EQ(t.test->mFailureReason, "");
    EXPECT_EQ(t.Text("FailureReason"), "");
}

// A registry that cannot keep the outcome: the log says so once a test, naming the key (and the
// first value) and the reason; the test still gives its outcome.
TEST(D3DTester, AnOutcomeTheRegistryCannotKeepIsLogged)
{
    namespace fs = std::filesystem;
    struct Case
    {
        const char* what;
        const char* line;
    };
    // Each case pairs a description with the one log line it must produce. The first case fails
    // when the key is made; the second fails on the first value written, "Version".
    const Case cases[] = {
        {"the registry folder is a file", "Registry key not made (the device test's results are not kept): "
                                          "HKEY_CURRENT_USER\\SOFTWARE\\PavoTest\\Tester\\Test3D: The system "
                                          "cannot find the path specified."},
        {"the key's folder is read-only",
         "Registry value not saved (the device test runs again at the next start): "
         "HKEY_CURRENT_USER\\SOFTWARE\\PavoTest\\Tester\\Test3D \"Version\": "
         "Access is denied."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tester t;
        // The ScopedRegistry keeps keys as folders under its Dir(), so this path mirrors the
        // registry key's path.
        const std::string key = t.registry.Dir() + "/HKEY_CURRENT_USER/SOFTWARE/PavoTest/Tester/Test3D";
        // This first run creates the key, so the read-only case has a folder whose permissions it
        // can change.
        t.test->Run(nullptr, nullptr); // the key is there
        // Which failure to provoke is chosen by whether the description contains the word "file".
        const bool file = std::string(c.what).find("file") != std::string::npos;
        if (file) {
            // The whole registry folder is replaced by a plain file, so the key's path can no
            // longer be made.
            fs::remove_all(t.registry.Dir());
            std::ofstream(t.registry.Dir()) << "not a folder";
        } else {
            // Read and execute only: the key can still be opened, but no value can be written into
            // it.
            fs::permissions(key, fs::perms::owner_read | fs::perms::owner_exec);
        }
        // The log sits beside the registry folder, not inside it, so replacing that folder with a
        // file leaves the log alone.
        const std::string logPath = t.registry.Dir() + ".html";
        ProcessLogWin32* log = Singletone<ProcessLog>::Instance();
        log->Open(logPath.c_str());
        {
            // Root ignores folder permissions, so the read-only case counts only while the hold is
            // in effect. The file case doesn't depend on permissions, so it is exempt from that
            // check.
            PavoTest::PermissionsHold hold;
            EXPECT_TRUE(file || hold.Holding()) << "root's permission override could not be put aside";
            t.Make(7, 14).Run(nullptr, nullptr); // other limits: a fresh outcome to keep
        }
        log->Close();
        EXPECT_TRUE(t.test->Supports3D());
        std::ifstream in(logPath, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        // Exactly one copy of the expected line and exactly one "Registry " in the whole log: the
        // failure is logged once per run, not once per value.
        EXPECT_EQ(Occurrences(text, c.line), 1) << text;
        EXPECT_EQ(Occurrences(text, "Registry "), 1) << text;
        fs::remove(logPath);
        // Undoes this case's change before t goes out of scope at the end of the iteration.
        if (file)
            fs::remove(t.registry.Dir());
        else
            fs::permissions(key, fs::perms::owner_all);
    }
}

TEST(D3DTester, RenderTestsReadBackOn565)
{
    Tester t;
    D3DTester& test = *t.test;
    // MainTest creates the DirectDraw object, the test surface and the device; the lines below
    // replace the surface and device.
    ASSERT_TRUE(test.MainTest(nullptr, nullptr)) << test.mFailureReason;
    // Swap the desktop-format test surface for a 5-6-5 one and run the render tests on it.
    test.mD3DDevice->Release();
    test.mPrimarySurface->Release();
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = desc.dwHeight = 100;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    FillTexturePixelFormat(TEXFMT_R5G6B5, desc.ddpfPixelFormat);
    ASSERT_EQ(test.mDD->CreateSurface(&desc, &test.mPrimarySurface, nullptr), DD_OK);
    ASSERT_EQ(test.mD3D->CreateDevice(IID_IDirect3DHALDevice, test.mPrimarySurface, &test.mD3DDevice), DD_OK);
    test.mWarning.clear();
    EXPECT_TRUE(test.RunRenderTests());
    EXPECT_EQ(test.mFailureReason, "");
    EXPECT_EQ(test.mWarning, "");
    // The last (clipping) test left the stripes: black in even columns, white in odd ones.
    EXPECT_EQ(test.mTestImage.mBits[0], 0xFF000000u);
    // The 5- and 6-bit channels come back shifted up with their low bits zero: 31 << 3 = 0xF8 and
    // 63 << 2 = 0xFC.
    EXPECT_EQ(test.mTestImage.mBits[1], 0xFFF8FCF8u) << "5-6-5 white read back with the top bits only";
    EXPECT_EQ(test.mTestImage.mBits[62], 0xFF000000u) << "cleared beyond the drawn stripes";
}

TEST(D3DTester, CardListsAndDriverYear)
{
    Tester t;
    D3DTester& test = *t.test;
    InFolder folder;
    struct Case
    {
        int year;
        const char* description;
        bool supported;
    } plain[] = {
        {2001, "ATI RADEON 9200", true}, {2001, "NVIDIA GeForce2", true}, {2001, "Rage ati pro", true},
        {2001, "Matrox G400", false},    {0, "Matrox G400", false},       {0, "ATI", false},
        {2002, "Matrox G400", true},
    };
    for (const Case& c : plain) {
        test.mDriverYear = c.year;
        EXPECT_EQ(test.IsSupportedCard(c.description), c.supported) << c.description << " " << c.year;
    }
    // The refused list wins over the accepted one; names match anywhere, in any case, trimmed.
    test.mDriverYear = 2005;
    // vhw.dat is the accepted list and vhwb.dat the refused one, one name per line.
    folder.Write("vhw.dat", "radeon\nMatrox\n");
    folder.Write("vhwb.dat", "\n   Radeon 9200  \n");
    // "Radeon 9200" on the refused list is found inside "ATI RADEON 9200 SE", and that beats
    // "radeon" on the accepted list.
    EXPECT_FALSE(test.IsSupportedCard("ATI RADEON 9200 SE"));
    EXPECT_TRUE(test.IsSupportedCard("ATI Radeon 7000"));
    EXPECT_TRUE(test.IsSupportedCard("matrox g400"));
    EXPECT_FALSE(test.IsSupportedCard("S3 Savage")) << "not on the accepted list";
    // An empty accepted list refuses every card.
    folder.Write("vhw.dat", "");
    EXPECT_FALSE(test.IsSupportedCard("ATI Radeon 7000"));
}

TEST(D3DTester, DriverFileDateDecidesForAnUnknownCard)
{
    for (int year : {2001, 2005}) {
        SCOPED_TRACE(year);
        // The dated driver is made before the Tester, so the run happens inside the temporary
        // folder (with no list files) and with the variable set. They are destroyed in reverse
        // order.
        DatedDriver driver(year);
        Tester t;
        t.test->Run(nullptr, nullptr);
        EXPECT_EQ(t.test->mDriverYear, year);
        // With no lists, a card nobody knows is recommended only when the driver year is 2002 or
        // later.
        EXPECT_EQ(t.test->Recommends3D(), year >= 2002) << t.test->mWarning;
    }
}

TEST(D3DTester, MissingPiecesBecomeFailures)
{
    {
        Tester t;
        PavoTest::ScopedEnv absent("PAVO_ABSENT_MODULES", "d3dim700.dll");
        t.test->Run(nullptr, nullptr);
        EXPECT_EQ(t.test->mFailureReason,
                  "DXError - QueryInterface IID_IDirect3D7: " + DirectXErrorName(E_NOINTERFACE));
        EXPECT_TRUE(t.test->mFreshResult);
        EXPECT_EQ(t.Text("FailureReason"), t.test->mFailureReason) << "the cache is written for failures too";
    }
    {
        Tester t;
        PavoTest::ScopedEnv absent("PAVO_HIDDEN_EXPORTS", "ddraw.dll:DirectDrawCreateEx");
        t.test->Run(nullptr, nullptr);
        EXPECT_EQ(t.test->mFailureReason, "No DirectDrawCreateEx");
    }
    {
        Tester t;
        PavoTest::ScopedEnv small("PAVO_DDRAW_VIDMEM", "1");
        t.Make(200, 300).Run(nullptr, nullptr);
        EXPECT_EQ(t.test->mFailureReason, "Not enough video memory.");
    }
    {
        // Without Direct3D 8 the identity comes from DirectDraw, and it is the same.
        Tester t;
        t.test->Run(nullptr, nullptr);
        // withProbe is taken before the variable is set; u then runs with d3d8.dll absent.
        const GUID withProbe = t.test->mDisplayGUID;
        PavoTest::ScopedEnv absent("PAVO_ABSENT_MODULES", "d3d8.dll");
        Tester u;
        u.test->Run(nullptr, nullptr);
        EXPECT_TRUE(IsEqualGUID(u.test->mDisplayGUID, withProbe));
        EXPECT_EQ(u.test->mDisplayDescription, "Pavo software display");
    }
}

TEST(D3DTester, DisplayFollowsTheOutcome)
{
    struct Case
    {
        const char* what;
        const char* accepted; // vhw.dat, or null for none
        const char* absent;
        bool is3D;
    } cases[] = {
        {"recommended", "pavo software", nullptr, true},
        {"a warning keeps 2-D", nullptr, nullptr, false},
        {"no device", "pavo software", "d3dim700.dll", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder, so a vhw.dat written for one case can't leak into the
        // next.
        InFolder folder;
        if (c.accepted)
            folder.Write("vhw.dat", c.accepted);
        PavoTest::ScopedEnv absent("PAVO_ABSENT_MODULES", c.absent);
        Display3D t(32, false, true);
        ASSERT_EQ(t.result, DDInterface::RESULT_OK) << t.dd->mErrorString;
        ASSERT_NE(t.dd->mD3DTester, nullptr);
        EXPECT_EQ(t.dd->mIs3D, c.is3D);
        // The owner's count of device-test runs stays at one, even after the second InitDisplay.
        EXPECT_EQ(t.owner.mDeviceTestsDone, 1);
        EXPECT_EQ(t.dd->mScreenImage->DrawsIn3D(), c.is3D);
        // The test runs once per display.
        ASSERT_EQ(t.dd->InitDisplay(t.hwnd, false), DDInterface::RESULT_OK);
        EXPECT_EQ(t.owner.mDeviceTestsDone, 1);
    }
}

TEST(D3DTester, TheOutcomeTravelsThroughTheDemoStream)
{
    // An owner keeping the exchanged values as a recording would, and handing them back on replay.
    struct Recorder : DisplayOwnerDefaults
    {
        std::string failure, warning;
        bool fresh = false;
        int exchanges = 0;
        // Called on every run. While recording it stores the tester's values; during a replay it
        // overwrites them, so the replayed tester reports the stored outcome.
        void ExchangeDeviceTestResult(std::string& f, std::string& w, bool& n) override
        {
            ++exchanges;
            if (mPlayingDemo) {
                f = failure;
                w = warning;
                n = fresh;
            } else {
                failure = f;
                warning = w;
                fresh = n;
            }
        }
    };
    ScopedRegistry registry;
    Recorder owner;
    owner.mRegKey = "PavoTest\\Demo";
    D3DTester recorded(&owner);
    recorded.Run(nullptr, nullptr);
    EXPECT_EQ(owner.warning, "Unsupported video card: Pavo software display");
    EXPECT_TRUE(owner.fresh);

    owner.mPlayingDemo = true;
    // The stored failure is changed before the replay, so the result shown can only have come from
    // the owner, not from a run or the cache.
    owner.failure = "Alpha blend Not Supported";
    TesterTrace trace;
    D3DTester replayed(&owner);
    replayed.Run(nullptr, nullptr);
    EXPECT_EQ(trace.Scenes(), 0) << "nothing is tested during a replay";
    EXPECT_EQ(replayed.mFailureReason, "Alpha blend Not Supported");
    EXPECT_TRUE(replayed.mFreshResult);
    // One exchange per Run: the recording and the replay.
    EXPECT_EQ(owner.exchanges, 2);
}
