// The movie control as a host drives it: made through the module or the class table, movies
// played on the manual clock, commands sent to the sink at their times, painting into a DC over
// pixels inside its clip, and broken movies ending at once.
#include "FlashTestSupport.h"

#include "platform/win32/WinDebug.h"
#include "platform/win32/WinGdiText.h"
#include "platform/win32/WinModule.h"
#include "platform/win32/WinSurfaceDC.h"
#include "platform/win32/WinTime.h"
#include "tests/support/ScopedEnv.h"

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace FlashTest;
using namespace Pavo::Flash;

namespace {

// A control set up as the widget sets it up: site, transparent mode, in-place active, sink advised.
class Control : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The exact millisecond expectations in these tests rest on the manual clock set here and
        // switched off in TearDown.
        PavoClockSetManual(true);
        // Registering the module makes the class known to CoCreateInstance.
        RegisterFlashModule();
        ASSERT_EQ(CoCreateInstance(CLSID_ShockwaveFlash, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                   reinterpret_cast<void**>(&mObject)),
                  S_OK);
        // The site is handed over before anything that reports to it, such as invalidation.
        ASSERT_EQ(mObject->SetClientSite(static_cast<IOleClientSite*>(&mSite)), S_OK);
        ASSERT_EQ(mObject->QueryInterface(IID_IShockwaveFlash, reinterpret_cast<void**>(&mFlash)), S_OK);
        ASSERT_EQ(mFlash->put_WMode(Bstr("Transparent")), S_OK);
        // In-place activation comes before asking for the windowless in-place interface.
        ASSERT_EQ(mObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &mSite, 0, nullptr, nullptr), S_OK);
        ASSERT_EQ(mObject->QueryInterface(IID_IOleInPlaceObjectWindowless, reinterpret_cast<void**>(&mInPlace)),
                  S_OK);
        IConnectionPointContainer* container = nullptr;
        ASSERT_EQ(mObject->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)),
                  S_OK);
        ASSERT_EQ(container->FindConnectionPoint(DIID__IShockwaveFlashEvents, &mPoint), S_OK);
        // The container is only needed to find the event point; the point itself is kept so
        // TearDown can unadvise.
        container->Release();
        ASSERT_EQ(mPoint->Advise(&mSink, &mCookie), S_OK);
        // The object is 40 x 20, the same size as Pixels, placed at (100, 50) so invalidated
        // rectangles show object coordinates.
        mRect = RECT{100, 50, 140, 70};
        ASSERT_EQ(mInPlace->SetObjectRects(&mRect, &mRect), S_OK);
    }
    void TearDown() override
    {
        // Each pointer is checked because an ASSERT in SetUp can return before all of them are
        // set.
        if (mPoint) {
            mPoint->Unadvise(mCookie);
            mPoint->Release();
        }
        if (mInPlace)
            mInPlace->Release();
        if (mFlash)
            mFlash->Release();
        if (mObject) {
            mObject->Close(OLECLOSE_NOSAVE);
            mObject->Release();
        }
        // No control may outlive the test.
        EXPECT_EQ(GetLiveFlashControls(), 0);
        // A count of 1 means only the fixture's own reference remains.
        EXPECT_EQ(mSite.refs, 1u) << "the control let go of the site";
        EXPECT_EQ(mSink.refs, 1u) << "the control let go of the sink";
        PavoClockSetManual(false);
    }

    // put_Movie answers S_OK even for a movie that cannot play, as the broken-movie test relies
    // on.
    void Load(const std::string& path) { ASSERT_EQ(mFlash->put_Movie(Bstr(path)), S_OK); }
    bool Playing()
    {
        // Starts false so a failing IsPlaying reads as stopped.
        VARIANT_BOOL playing = VARIANT_FALSE;
        EXPECT_EQ(mFlash->IsPlaying(&playing), S_OK);
        return playing == VARIANT_TRUE;
    }
    // Polls every 10 ms as the widget does, until the movie stops or the time runs out.
    uint32_t PlayOut(uint32_t limitMs)
    {
        // Each IsPlaying call is a poll; a movie's commands are delivered during these polls, so
        // the 10 ms step sets the timing seen by the sink.
        const uint32_t start = timeGetTime();
        while (Playing() && timeGetTime() - start < limitMs)
            Sleep(10);
        // The result is the time of the poll that found the movie stopped.
        return timeGetTime() - start;
    }

    Scratch mScratch;
    RecordingSite mSite;
    RecordingSink mSink;
    IOleObject* mObject = nullptr;
    IShockwaveFlash* mFlash = nullptr;
    IOleInPlaceObjectWindowless* mInPlace = nullptr;
    IConnectionPoint* mPoint = nullptr;
    DWORD mCookie = 0;
    RECT mRect{};
};

// 32-bit pixels behind a DC, filled with a marker colour.
struct Pixels
{
    static constexpr int W = 40, H = 20;
    // The marker colour 0x123456 shows which pixels drawing left untouched.
    std::vector<uint32_t> bits = std::vector<uint32_t>(W * H, 0x00123456u);
    HDC dc = nullptr;
    Pixels()
    {
        PavoDCTarget t;
        t.bits = bits.data();
        // Rows are W * 4 = 160 bytes, with no padding.
        t.pitch = W * 4;
        t.width = W;
        t.height = H;
        t.bitsPerPixel = 32;
        t.redMask = 0xFF0000;
        t.greenMask = 0xFF00;
        t.blueMask = 0xFF;
        dc = PavoCreateSurfaceDC(t);
    }
    ~Pixels() { PavoDeleteSurfaceDC(dc); }
    // The top byte is masked off so only the colour is compared.
    uint32_t At(int x, int y) const { return bits[size_t(y) * W + x] & 0xFFFFFF; }
};

} // namespace

TEST(FlashCreation, ThroughTheModuleAndThroughTheClassTable)
{
    RegisterFlashModule();
    // This load succeeds only because RegisterFlashModule was called just above.
    HMODULE module = LoadLibraryA("data\\flash.ocx");
    ASSERT_NE(module, nullptr);
    auto getClassObject = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(
        GetProcAddress(module, "DllGetClassObject"));
    ASSERT_NE(getClassObject, nullptr);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(CLSID_ShockwaveFlash, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    IOleObject* object = nullptr;
    // Passing a non-null outer asks for aggregation, which the factory refuses.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_IOleObject,
                                      reinterpret_cast<void**>(&object)),
              CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(&object)), S_OK);
    factory->Release();
    EXPECT_EQ(GetLiveFlashControls(), 1);
    // Every interface the host asks for, and none it does not.
    for (const IID* iid : {&IID_IUnknown, &IID_IShockwaveFlash, &IID_IDispatch, &IID_IOleInPlaceObjectWindowless,
                           &IID_IViewObject, &IID_IConnectionPointContainer}) {
        IUnknown* unknown = nullptr;
        EXPECT_EQ(object->QueryInterface(*iid, reinterpret_cast<void**>(&unknown)), S_OK);
        if (unknown)
            unknown->Release();
    }
    // The pointer starts non-null to check that a failed QueryInterface writes null.
    IUnknown* none = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(object->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // Release returning 0 shows every reference taken in the loop was given back.
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(GetLiveFlashControls(), 0);
    // A class id other than the control's is refused by DllGetClassObject.
    EXPECT_EQ(getClassObject(IID_IUnknown, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              CLASS_E_CLASSNOTAVAILABLE);
    FreeLibrary(module);

    {
        // With flash.ocx marked absent for this block, LoadLibraryA fails but COM creation still
        // works while the class is registered.
        PavoTest::ScopedEnv absent("PAVO_ABSENT_MODULES", "flash.ocx");
        EXPECT_EQ(LoadLibraryA("data\\flash.ocx"), nullptr);
        ASSERT_EQ(CoCreateInstance(CLSID_ShockwaveFlash, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                   reinterpret_cast<void**>(&object)),
                  S_OK);
        object->Release();
        SetFlashControlRegistered(false);
        // Unregistered, creation fails with REGDB_E_CLASSNOTREG and writes null to the
        // out-pointer.
        EXPECT_EQ(CoCreateInstance(CLSID_ShockwaveFlash, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                   reinterpret_cast<void**>(&object)),
                  REGDB_E_CLASSNOTREG);
        EXPECT_EQ(object, nullptr);
        // Registration is restored for the tests that follow.
        SetFlashControlRegistered(true);
    }
}

TEST_F(Control, TimelineCommandsArriveAtTheirTimes)
{
    Load(mScratch.Write("t.dat", "lanternmoor-movie 1\n"
                                 "fscommand ambient forest\n"
                                 "wait 0.5\n"
                                 "fscommand next 1\n"
                                 "wait 0.255\n"
                                 "fscommand sound door\n"
                                 "wait 1.005\n"
                                 "fscommand end\n"));
    EXPECT_FALSE(Playing()) << "loaded, not started";
    // The IsPlaying call inside Playing() is a poll, so "ambient forest", due at time 0, is
    // already delivered before Play.
    ASSERT_EQ(mSink.commands.size(), 1u) << "commands due at the start run at the first poll";
    const uint32_t start = timeGetTime();
    ASSERT_EQ(mFlash->Play(), S_OK);
    const uint32_t took = PlayOut(5000);
    ASSERT_EQ(mSink.commands.size(), 4u);
    const std::pair<const char*, const char*> expected[] = {
        {"ambient", "forest"}, {"next", "1"}, {"sound", "door"}, {"end", ""}};
    // Worked times: 500, then 500 + 255 = 755, seen at the 760 poll; the last wait then ends at
    // 755 + 1005 = 1760.
    const uint32_t at[] = {0, 500, 760, 1760}; // polled every 10 ms: 755 is seen at 760
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(mSink.commands[i].command, expected[i].first);
        EXPECT_EQ(mSink.commands[i].arguments, expected[i].second);
        EXPECT_EQ(mSink.commands[i].at - start, at[i]) << expected[i].first;
    }
    // The last wait counts from 755, not from 760 when the step before it was noticed.
    EXPECT_EQ(took, 1760u);
}

TEST_F(Control, ATimelineThatRunsOutSendsEndOnceWhenItStops)
{
    // The movie board waits for "end": however a timeline stops, the host hears it exactly once,
    // at the poll that finds the movie over.
    const struct
    {
        const char* name;
        const char* body;
        std::vector<std::string> commands;
        uint32_t endSentAt;
        uint32_t stopsAt;
    } cases[] = {
        {"last line", "fscommand next 1\nwait 1\n", {"next", "end"}, 1000, 1000},
        {"end line", "wait 0.5\nend\nfscommand next 1\n", {"end"}, 500, 500},
        {"says it last", "wait 0.2\nfscommand end\n", {"end"}, 200, 200},
        {"says it early", "fscommand end\nwait 0.3\nfscommand next 2\n", {"end", "next"}, 0, 300},
        {"says it before its end line", "wait 0.1\nfscommand end\nwait 0.1\nend\n", {"end"}, 100, 200},
        {"nothing at all", "# only a comment\n", {"end"}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses the same fixture and file name, so commands from the previous case are
        // cleared first.
        mSink.commands.clear();
        Load(mScratch.Write("e.dat", std::string("lanternmoor-movie 1\n") + c.body));
        ASSERT_EQ(mFlash->Play(), S_OK);
        const uint32_t start = timeGetTime();
        // The elapsed time of the stopping poll must equal the case's stopsAt.
        EXPECT_EQ(PlayOut(5000), c.stopsAt);
        // Half a second more of polling checks that no second "end" is sent.
        Sleep(500);
        EXPECT_FALSE(Playing());
        std::vector<std::string> commands;
        for (const auto& sent : mSink.commands)
            commands.push_back(sent.command);
        EXPECT_EQ(commands, c.commands);
        // In "says it early" the end is sent at 0 while the movie keeps playing until 300.
        for (const auto& sent : mSink.commands) {
            if (sent.command == "end") {
                EXPECT_EQ(sent.arguments, "");
                EXPECT_EQ(sent.at - start, c.endSentAt);
            }
        }
    }
}

TEST_F(Control, UntilHoldsUntilTheHostSetsTheVariable)
{
    Load(mScratch.Write("u.dat", "lanternmoor-movie 1\n"
                                 "fscommand next 3\n"
                                 "set myPlay 0\n"
                                 "until myPlay 1\n"
                                 "wait 0.1\n"
                                 "fscommand end\n"));
    mFlash->Play();
    // One second of polling while the movie holds on the until line.
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(Playing()) << "still playing while it holds";
        Sleep(10);
    }
    // Only "next 3" has been sent; the hold stops everything after it.
    ASSERT_EQ(mSink.commands.size(), 1u);
    // A value of 2 does not release the hold; until waits for exactly 1.
    EXPECT_EQ(mFlash->SetVariable(Bstr("myPlay"), Bstr("2")), S_OK);
    Sleep(500);
    EXPECT_TRUE(Playing());
    EXPECT_EQ(mSink.commands.size(), 1u);
    const uint32_t released = timeGetTime();
    mFlash->SetVariable(Bstr("myPlay"), Bstr("1"));
    PlayOut(1000);
    ASSERT_EQ(mSink.commands.size(), 2u);
    EXPECT_EQ(mSink.commands[1].command, "end");
    // The 0.1 s wait counts from the release, so end comes 100 ms after it.
    EXPECT_EQ(mSink.commands[1].at - released, 100u);
}

TEST_F(Control, AHandlerReleasingTheHoldFromWithinTheCommandIsSeen)
{
    Load(mScratch.Write("r.dat", "lanternmoor-movie 1\nfscommand next 1\nuntil myPlay 1\nfscommand end\n"));
    // The handler sets the variable while the "next" command is being delivered.
    mSink.onCommand = [this](const std::string& command) {
        if (command == "next")
            mFlash->SetVariable(Bstr("myPlay"), Bstr("1"));
    };
    mFlash->Play();
    // The first poll delivers "next", sees the hold released by the handler, and reaches the end
    // in that same poll.
    EXPECT_FALSE(Playing());
    ASSERT_EQ(mSink.commands.size(), 2u);
    EXPECT_EQ(mSink.commands[1].command, "end");
}

TEST_F(Control, FastSpeedRunsFourTimesAsFastAndStopFreezes)
{
    Load(mScratch.Write("f.dat", "lanternmoor-movie 1\nwait 4\nfscommand end\n"));
    const uint32_t start = timeGetTime();
    mFlash->Play();
    // Fast speed makes movie time run four times as fast as the clock.
    mFlash->SetVariable(Bstr("_root.speed"), Bstr("fast"));
    // 500 ms of clock at four times speed is 2 s of the 4 s wait.
    Sleep(500); // 2 s of movie
    EXPECT_TRUE(Playing());
    mFlash->SetVariable(Bstr("_root.speed"), Bstr("normal"));
    // StopPlay freezes movie time, so the 3000 ms below adds nothing to it.
    mFlash->StopPlay();
    Sleep(3000); // frozen
    EXPECT_FALSE(Playing()) << "stopped";
    EXPECT_TRUE(mSink.commands.empty());
    mFlash->Play();
    PlayOut(5000);
    ASSERT_EQ(mSink.commands.size(), 1u);
    // Worked total: 500 ms fast for 2 s of movie, 3000 ms frozen, then 2000 ms at normal speed for
    // the remaining 2 s, 5500 ms in all.
    EXPECT_EQ(mSink.commands[0].at - start, 500u + 3000u + 2000u);
}

TEST_F(Control, PaintsInsideTheClipAndInvalidatesInObjectCoordinates)
{
    // A 4 x 2 picture on a 40 x 20 object: each picture pixel is 10 x 10.
    Load(mScratch.Write("p.dat", "lanternmoor-movie 1\nsize 4 2\npaint 0000ff\npaint ff0000 1 0 2 1\nwait 9\n"));
    mSite.invalidated.clear();
    mFlash->Play();
    ASSERT_TRUE(Playing());
    // One invalidation for each paint line: the whole picture, then the red rectangle.
    ASSERT_EQ(mSite.invalidated.size(), 2u);
    auto same = [](const RECT& a, RECT b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    EXPECT_TRUE(same(mSite.invalidated[0], mRect)) << "the whole picture";
    // The rectangle "1 0 2 1" covers picture columns 1 to 2 of row 0; at 10 pixels each from (100,
    // 50) that is left 110, right 130, top 50, bottom 60.
    EXPECT_TRUE(same(mSite.invalidated[1], RECT{110, 50, 130, 60})) << "the rectangle, in object coordinates";

    Pixels pixels;
    // Only the left half of the DC, x below 20, may be painted.
    HRGN clip = CreateRectRgn(0, 0, 20, 20);
    ASSERT_EQ(reinterpret_cast<intptr_t>(SelectObject(pixels.dc, clip)), SIMPLEREGION);
    // The region can be deleted right after it is selected, since selecting a region into a DC
    // copies it.
    EXPECT_TRUE(DeleteObject(clip));
    IViewObject* view = nullptr;
    ASSERT_EQ(mObject->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
    const RECT bounds{0, 0, Pixels::W, Pixels::H};
    // The draw bounds are the DC's own 40 x 20, not the object rectangle.
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, 1, nullptr, nullptr, nullptr, pixels.dc, &bounds, nullptr, nullptr, 0),
              S_OK);
    view->Release();
    for (int y = 0; y < Pixels::H; ++y) {
        for (int x = 0; x < Pixels::W; ++x) {
            uint32_t want = 0x123456; // outside the clip: untouched
            // Inside the clip, x 10 to 19 with y below 10 is the red rectangle; the rest of the
            // clip is blue.
            if (x < 20)
                want = (x >= 10 && y < 10) ? 0xFF0000 : 0x0000FF;
            ASSERT_EQ(pixels.At(x, y), want) << x << "," << y;
        }
    }
}

TEST_F(Control, CommandsAreNeverSentFromDraw)
{
    Load(mScratch.Write("d.dat", "lanternmoor-movie 1\nwait 0.1\nfscommand next 1\nwait 1\n"));
    mFlash->Play();
    // At 200 ms, "next", due at 100, is waiting, since nothing has polled since Play.
    Sleep(200);
    Pixels pixels;
    IViewObject* view = nullptr;
    ASSERT_EQ(mObject->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
    const RECT bounds{0, 0, Pixels::W, Pixels::H};
    // Draw must not deliver the waiting command.
    view->Draw(DVASPECT_CONTENT, 1, nullptr, nullptr, nullptr, pixels.dc, &bounds, nullptr, nullptr, 0);
    view->Release();
    EXPECT_TRUE(mSink.commands.empty());
    // No paint line ran, so the transparent picture leaves the marker colour.
    EXPECT_EQ(pixels.At(0, 0), 0x123456u) << "nothing painted yet: the picture is transparent";
    // This IsPlaying call is the poll that delivers "next".
    EXPECT_TRUE(Playing());
    ASSERT_EQ(mSink.commands.size(), 1u);
    EXPECT_EQ(mSink.commands[0].command, "next");
}

TEST_F(Control, BrokenMoviesEndAtTheFirstPollWithOneLogLine)
{
    const std::string trace = mScratch.Path("trace.txt");
    // The trace setting lasts for this test's scope only.
    PavoTest::ScopedEnv traceSetting("PAVO_TRACE", trace.c_str());
    struct Case
    {
        std::string name;
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"missing.dat", "", "cannot open the file"},
        {"zws.dat", "ZWS\x0a\x20\x00\x00\x00", "LZMA-compressed SWF (ZWS) is not supported"},
        {"bad.dat", "lanternmoor-movie 1\nwait forever\n", "line 2: wait wants seconds"},
        {"other.dat", "<html>", "unknown signature"},
    };
    // SWF files from the tool: one cut short, one with a frame rate of 0.
    const std::string whole = mScratch.Path("whole.swf");
    // PAVO_SWFWRITE is a program run through the shell; here it writes a whole compressed SWF with
    // a background colour.
    ASSERT_EQ(std::system((std::string(PAVO_SWFWRITE) + " " + whole + " --compressed --background 102030").c_str()), 0);
    std::ifstream wholeIn(whole, std::ios::binary);
    std::string wholeBytes((std::istreambuf_iterator<char>(wholeIn)), {});
    std::vector<Case> table(std::begin(cases), std::end(cases));
    // Only the first 14 bytes are kept, so the file ends early.
    table.push_back({"cut.swf", wholeBytes.substr(0, 14), "truncated file"});
    const std::string zeroRate = mScratch.Path("zero-rate.swf");
    ASSERT_EQ(std::system((std::string(PAVO_SWFWRITE) + " " + zeroRate + " --rate 0").c_str()), 0);
    // Empty bytes mean the file the tool just wrote is used as it is.
    table.push_back({"zero-rate.swf", "", "frame rate 0"});
    for (const Case& c : table) {
        // An empty byte string means no file is written: missing.dat stays absent and
        // zero-rate.swf keeps the tool's output.
        const std::string path = c.bytes.empty() ? mScratch.Path(c.name) : mScratch.Write(c.name, c.bytes);
        mSink.commands.clear();
        ::testing::internal::CaptureStderr();
        Load(path);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "movie: cannot play " + path + ": " + c.reason + "\n");
        // Play still succeeds, and the first poll finds the movie over and sends "end".
        EXPECT_EQ(mFlash->Play(), S_OK);
        EXPECT_FALSE(Playing());
        ASSERT_EQ(mSink.commands.size(), 1u) << c.name;
        EXPECT_EQ(mSink.commands[0].command, "end");
        EXPECT_EQ(mSink.commands[0].arguments, "");
        // A second of further polling must bring no second "end".
        Sleep(1000);
        EXPECT_FALSE(Playing());
        EXPECT_EQ(mSink.commands.size(), 1u) << "end comes once";
    }
    // With the trace setting on, the error line also goes to the trace file.
    std::ifstream in(trace);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_NE(all.str().find("movie: cannot play " + mScratch.Path("zws.dat") +
                             ": LZMA-compressed SWF (ZWS) is not supported\n"),
              std::string::npos)
        << all.str();
}

TEST_F(Control, SwfPlaysItsDurationPaintingItsBackgroundThenSendsEnd)
{
    // The same movie is checked both uncompressed and compressed.
    for (const char* packing : {"", "--compressed"}) {
        const std::string path = mScratch.Path(std::string("m") + packing + ".swf");
        const std::string command = std::string(PAVO_SWFWRITE) + " " + path + " " + packing +
                                    " --size 200 100 --rate 20 --frames 30 --background 40a020";
        ASSERT_EQ(std::system(command.c_str()), 0);
        mSink.commands.clear();
        Load(path);
        mFlash->Play();
        // Worked: 30 frames at 20 frames a second last 1500 ms.
        EXPECT_EQ(PlayOut(10000), 1500u) << packing;
        ASSERT_EQ(mSink.commands.size(), 1u);
        EXPECT_EQ(mSink.commands[0].command, "end");
        Pixels pixels;
        IViewObject* view = nullptr;
        ASSERT_EQ(mObject->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
        const RECT bounds{0, 0, Pixels::W, Pixels::H};
        view->Draw(DVASPECT_CONTENT, 1, nullptr, nullptr, nullptr, pixels.dc, &bounds, nullptr, nullptr, 0);
        view->Release();
        // The background covers the whole draw bounds, checked at two opposite corners.
        EXPECT_EQ(pixels.At(0, 0), 0x40A020u);
        EXPECT_EQ(pixels.At(Pixels::W - 1, Pixels::H - 1), 0x40A020u);
    }
}
