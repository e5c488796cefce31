// The demo file and its command stream: headers with their fillers, every payload written and
// read back, reads bounded by the bits left, the file reader's refusals, the exact bytes of a
// small recording, the jump-to-time and marker texts, and the numbered demos.
#include "AppTestSupport.h"

#include "framework/app/DemoFile.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace Pavo;

namespace {

// Header holds one decoded command header; operator== lets whole header sequences be compared as
// vectors.
struct Header
{
    int32_t delta;
    bool shortForm;
    int32_t id;
    bool operator==(const Header& o) const { return delta == o.delta && shortForm == o.shortForm && id == o.id; }
};

// ReadHeaders reads headers until ReadDemoCommandHeader fails at the end of the bits. Filler
// headers are returned like any other, and no payloads are read, so it only suits streams that
// hold headers alone.
std::vector<Header> ReadHeaders(Buffer& buffer)
{
    std::vector<Header> headers;
    Header h{};
    while (ReadDemoCommandHeader(buffer, h.delta, h.shortForm, h.id))
        headers.push_back(h);
    return headers;
}

// Command builds a DemoCommand with the given form, id and two values, leaving the other fields at
// their defaults.
DemoCommand Command(bool shortForm, int32_t id, int32_t a = 0, int32_t b = 0)
{
    DemoCommand c;
    c.mShort = shortForm;
    c.mId = id;
    c.mA = a;
    c.mB = b;
    return c;
}


} // namespace

TEST(DemoStream, GapsBeyondFifteenUpdatesAreCarriedByFillers)
{
    // A header's delta holds at most 15 updates, so a longer gap is written as filler headers of
    // 15 each, followed by the command with what remains. For example, 100 to 140 is 40 = 15 + 15
    // + 10, three headers, and 0 to 30 is one filler and a command of delta 15. The return value
    // counts every header written.
    struct Case
    {
        int32_t last, now;
        std::vector<Header> expected;
    } cases[] = {
        {0, 0, {{0, false, DEMO_KEY_DOWN}}},
        {5, 20, {{15, false, DEMO_KEY_DOWN}}},
        {0, 16, {{15, false, DEMO_FILLER}, {1, false, DEMO_KEY_DOWN}}},
        {100, 140, {{15, false, DEMO_FILLER}, {15, false, DEMO_FILLER}, {10, false, DEMO_KEY_DOWN}}},
        {0, 30, {{15, false, DEMO_FILLER}, {15, false, DEMO_KEY_DOWN}}},
    };
    for (const Case& c : cases) {
        Buffer buffer;
        int32_t written = WriteDemoCommandHeader(buffer, c.last, c.now, false, DEMO_KEY_DOWN);
        EXPECT_EQ(written, static_cast<int32_t>(c.expected.size())) << c.last << "->" << c.now;
        EXPECT_EQ(ReadHeaders(buffer), c.expected) << c.last << "->" << c.now;
    }
    // The short form carries a 1-bit id: a header is 6 bits.
    Buffer shortHeader;
    WriteDemoCommandHeader(shortHeader, 0, 3, true, DEMO_SHORT_MOUSE_BUTTON);
    EXPECT_EQ(shortHeader.SizeInBits(), 6);
    EXPECT_EQ(ReadHeaders(shortHeader), (std::vector<Header>{{3, true, DEMO_SHORT_MOUSE_BUTTON}}));
}

// The updates a stream takes a frame at: its F11 presses and closes, and its last command's update
// (a headless playback closes there), counted across fillers and commands of every size, once per
// update; other keys and releases left out; a stream cut inside a command ends where it breaks off.
TEST(DemoStream, TheUpdatesTakingAFrameAreFoundAcrossTheWholeStream)
{
    struct Step
    {
        int32_t update;
        DemoCommand command;
    };
    DemoCommand block = Command(false, DEMO_DATA_BLOCK);
    block.mBytes = {1, 2, 3, 4, 5};
    // The expected frames are 3 (F11 down), 50 (two F11 presses, counted once), 700 (close) and
    // 1000 (the last command, even though it is a release). The F11 release at 4, the 'A' press
    // and the mouse commands add nothing.
    const std::vector<Step> steps = {
        {0, Command(false, DEMO_DISPLAY, 1, 60)},
        {3, Command(true, DEMO_SHORT_MOUSE_MOVE, 4, -2)},
        {3, Command(false, DEMO_KEY_DOWN, VK_F11)},
        {4, Command(false, DEMO_KEY_UP, VK_F11)},
        {4, Command(false, DEMO_KEY_DOWN, 'A')},
        {50, block},
        {50, Command(false, DEMO_KEY_DOWN, VK_F11)},
        {50, Command(false, DEMO_KEY_DOWN, VK_F11)},
        {51, Command(true, DEMO_SHORT_MOUSE_BUTTON, 1, 0)},
        {700, Command(false, DEMO_CLOSE)},
        {1000, Command(false, DEMO_KEY_UP, 'A')},
    };
    Buffer stream;
    int32_t last = 0;
    int cut = 0;
    for (const Step& step : steps) {
        WriteDemoCommandHeader(stream, last, step.update, step.command.mShort, step.command.mId);
        WriteDemoCommandPayload(stream, step.command);
        last = step.update;
        // cut marks a point 8 bits before the data block's payload ends, so the shortened copy
        // stops inside the block's last byte.
        if (step.update == 50 && step.command.mId == DEMO_DATA_BLOCK)
            cut = stream.SizeInBits() - 8;
    }
    EXPECT_EQ(DemoUpdatesTakingFrames(stream), (std::vector<int32_t>{3, 50, 700, 1000}));
    // The caller's stream is left where it was.
    EXPECT_EQ(stream.ReadPosition(), 0);
    EXPECT_TRUE(DemoUpdatesTakingFrames(Buffer()).empty());

    // Cut inside the data block: what comes before it is still found, and the stream ends there.
    Buffer shortened;
    // Copying with ReadBits moves the stream's read position, which is why the check that the read
    // position is left at 0 comes before this loop.
    for (int bit = 0; bit < cut; ++bit) {
        const uint32_t value = stream.ReadBits(1);
        shortened.WriteBits(value, 1);
    }
    // The commands at 3 are still found, and 50 is where the cut stream breaks off, so it takes
    // the final frame; the F11 presses after the block are lost.
    EXPECT_EQ(DemoUpdatesTakingFrames(shortened), (std::vector<int32_t>{3, 50}));
}

TEST(DemoStream, EveryPayloadReadsBackAsWritten)
{
    DemoCommand registry = Command(false, DEMO_REGISTRY_READ, 1);
    registry.mType = REG_DWORD;
    registry.mBytes = {0x55, 0, 0, 0};
    DemoCommand block = Command(false, DEMO_DATA_BLOCK);
    block.mBytes = {1, 2, 3, 250};
    // The values include the ends of each field's range, such as -2048 and 2047 for mouse-to, so
    // sign handling at the edges is checked. Every command is one update after the previous one,
    // so each delta reads back as 1.
    const DemoCommand commands[] = {
        Command(true, DEMO_SHORT_MOUSE_MOVE, -32, 31),
        Command(true, DEMO_SHORT_MOUSE_BUTTON, 1, -2),
        Command(true, DEMO_SHORT_MOUSE_BUTTON, 0, 3),
        Command(false, DEMO_MOUSE_TO, -5, 2047),
        Command(false, DEMO_MOUSE_TO, -2048, 0),
        Command(false, DEMO_ACTIVATE, 1),
        Command(false, DEMO_MINIMIZE, 1),
        Command(false, DEMO_KEY_DOWN, 0xDE),
        Command(false, DEMO_KEY_UP, 0x41),
        Command(false, DEMO_CHAR, 1, 0x0416),
        Command(false, DEMO_CLOSE),
        Command(false, DEMO_MOUSE_ENTER),
        Command(false, DEMO_MOUSE_LEAVE),
        Command(false, DEMO_LOADING_DONE),
        registry,
        Command(false, DEMO_REGISTRY_READ, 0),
        Command(false, DEMO_REGISTRY_WRITE, 1),
        block,
        Command(false, DEMO_WHEEL, -3),
        Command(false, DEMO_DISPLAY, 1, 85),
    };
    Buffer buffer;
    int32_t update = 0;
    for (const DemoCommand& c : commands) {
        WriteDemoCommandHeader(buffer, update, update + 1, c.mShort, c.mId);
        ++update;
        WriteDemoCommandPayload(buffer, c);
    }
    for (const DemoCommand& expected : commands) {
        Header h{};
        ASSERT_TRUE(ReadDemoCommandHeader(buffer, h.delta, h.shortForm, h.id));
        EXPECT_EQ(h.delta, 1);
        // The read command starts from the header's form and id, because the payload's layout
        // depends on them.
        DemoCommand read = Command(h.shortForm, h.id);
        ASSERT_TRUE(ReadDemoCommandPayload(buffer, read)) << DemoCommandName(h.shortForm, h.id);
        EXPECT_EQ(read.mShort, expected.mShort);
        EXPECT_EQ(read.mId, expected.mId);
        EXPECT_EQ(read.mA, expected.mA) << DemoCommandName(h.shortForm, h.id);
        EXPECT_EQ(read.mB, expected.mB) << DemoCommandName(h.shortForm, h.id);
        EXPECT_EQ(read.mType, expected.mType);
        EXPECT_EQ(read.mBytes, expected.mBytes);
    }
    // After the last payload, fewer than 8 bits are left, which can only be the padding of the
    // final byte.
    EXPECT_TRUE(buffer.SizeInBits() - buffer.ReadPosition() < 8);
}

TEST(DemoStream, PositionsBeyondTwelveBitsAreClampedNotWrapped)
{
    Buffer buffer;
    // -3000 and 5000 fall outside the twelve-bit range and read back as its ends, -2048 and 2047,
    // rather than wrapping around.
    WriteDemoCommandPayload(buffer, Command(false, DEMO_MOUSE_TO, -3000, 5000));
    DemoCommand read = Command(false, DEMO_MOUSE_TO);
    ASSERT_TRUE(ReadDemoCommandPayload(buffer, read));
    EXPECT_EQ(read.mA, -2048);
    EXPECT_EQ(read.mB, 2047);
}

TEST(DemoStream, LengthsLargerThanTheStreamAreRefusedBeforeAllocating)
{
    // A registry read begins with a 1-bit flag, written here as 1 so that the type and length
    // follow. Each case claims more bytes than are left, and the reader must fail while holding at
    // most the 4 bytes that really exist.
    struct Case
    {
        const char* what;
        int32_t id;
        std::vector<uint32_t> words; // written after the id's leading bit, as U32s
        bool leadingBit;
    } cases[] = {
        {"data block claiming 4 GB", DEMO_DATA_BLOCK, {0xFFFFFFFFu}, false},
        {"data block one byte short", DEMO_DATA_BLOCK, {5, 0x01020304}, false},
        {"registry value claiming 2 GB", DEMO_REGISTRY_READ, {REG_SZ, 0x80000000u}, true},
        {"registry value without its length", DEMO_REGISTRY_READ, {REG_SZ}, true},
    };
    for (const Case& c : cases) {
        Buffer buffer;
        if (c.leadingBit)
            buffer.WriteBits(1, 1);
        for (uint32_t word : c.words)
            buffer.WriteU32(word);
        DemoCommand read = Command(false, c.id);
        EXPECT_FALSE(ReadDemoCommandPayload(buffer, read)) << c.what;
        EXPECT_LE(read.mBytes.size(), 4u) << c.what;
    }
    // Every fixed-size payload cut by one bit fails too.
    for (int32_t id : {DEMO_MOUSE_TO, DEMO_KEY_DOWN, DEMO_CHAR, DEMO_WHEEL, DEMO_DISPLAY, DEMO_MINIMIZE}) {
        Buffer full;
        WriteDemoCommandPayload(full, Command(false, id, 1, 1));
        Buffer cut;
        // Every bit but the last is copied, so the payload is exactly one bit short.
        for (int i = 0; i + 1 < full.SizeInBits(); ++i)
            cut.WriteBits(full.ReadBits(1), 1);
        DemoCommand read = Command(false, id);
        EXPECT_FALSE(ReadDemoCommandPayload(cut, read)) << DemoCommandName(false, id);
    }
}

TEST(DemoStream, NamesRoundTripForTheCompiler)
{
    // All 32 long ids survive a trip to a name and back as long commands. "mouse-button" names the
    // short id 1, while "long-32", which is out of range, and unknown names are refused.
    for (int32_t id = 0; id < 32; ++id) {
        bool shortForm = true;
        int32_t back = -1;
        ASSERT_TRUE(DemoCommandFromName(DemoCommandName(false, id), shortForm, back)) << id;
        EXPECT_FALSE(shortForm);
        EXPECT_EQ(back, id);
    }
    bool shortForm = false;
    int32_t id = -1;
    EXPECT_TRUE(DemoCommandFromName("mouse-button", shortForm, id));
    EXPECT_TRUE(shortForm);
    EXPECT_EQ(id, 1);
    EXPECT_FALSE(DemoCommandFromName("long-32", shortForm, id));
    EXPECT_FALSE(DemoCommandFromName("jump", shortForm, id));
}

namespace {

// The version text matches the product text that Parse passes, so these contents parse. The
// command bytes are opaque to the file layer.
DemoFileContents SmallContents()
{
    DemoFileContents contents;
    contents.mSeed = 1234;
    contents.mVersionText = "1.02";
    contents.mMarkers = {{"start", 10}, {"boss", 900}};
    contents.mTotalUpdates = 1000;
    contents.mCommands = {0x60, 0x04, 0x01};
    return contents;
}

struct Parsed
{
    bool ok;
    std::string error;
    DemoFileContents contents;
};

// Parse checks against product version "1.02". The seed flag the parser sets is not examined by
// these tests.
Parsed Parse(const std::vector<uint8_t>& bytes)
{
    Parsed p;
    bool seed = false;
    const std::string product = "1.02";
    p.ok = ParseDemoFile(bytes, &product, p.contents, p.error, seed);
    return p;
}

// PutU32At writes a little-endian 32-bit value over four existing bytes, the same order in which
// the file stores its counts.
void PutU32At(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

TEST(DemoFile, ReadsBackWhatItWrites)
{
    Parsed p = Parse(BuildDemoFile(SmallContents()));
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.contents.mSeed, 1234u);
    ASSERT_EQ(p.contents.mMarkers.size(), 2u);
    EXPECT_EQ(p.contents.mMarkers[1].mName, "boss");
    EXPECT_EQ(p.contents.mMarkers[1].mUpdateCount, 900);
    EXPECT_EQ(p.contents.mTotalUpdates, 1000);
    EXPECT_EQ(p.contents.mCommands, (std::vector<uint8_t>{0x60, 0x04, 0x01}));

    // Version 1 has no marker block.
    DemoFileContents old = SmallContents();
    old.mVersion = 1;
    old.mMarkers.clear();
    std::vector<uint8_t> bytes = BuildDemoFile(old);
    // A version 1 file has no marker block: 4 magic + 4 version + 4 seed + 2 text length + 4 text
    // + 4 total + 3 commands = 25 bytes.
    EXPECT_EQ(bytes.size(), 4u + 4 + 4 + 2 + 4 + 4 + 3);
    p = Parse(bytes);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.contents.mCommands.size(), 3u);
}

TEST(DemoFile, RefusesBrokenFilesWithItsTexts)
{
    const std::vector<uint8_t> good = BuildDemoFile(SmallContents());
    // Offsets: magic 0, version 4, seed 8, text length 12, text 14, block length 18, block 22.
    const size_t blockLength = 18;
    // The marker block is a 4-byte count, then for each marker a 2-byte name length, the name and
    // a 4-byte update: 4 + 11 for "start" + 10 for "boss" = 25. The total update count then sits
    // at 22 + 25 = 47.
    const uint32_t block = 4 + (2 + 5 + 4) + (2 + 4 + 4);
    const size_t total = 22 + block;

    auto with = [&](auto change) {
        std::vector<uint8_t> bytes = good;
        change(bytes);
        return bytes;
    };
    DemoFileContents otherVersion = SmallContents();
    otherVersion.mVersionText = "1.03";
    DemoFileContents noCount = SmallContents();

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"empty", {}, "Invalid demo file."},
        {"wrong magic", with([](auto& b) { b[0] ^= 1; }), "Invalid demo file."},
        {"cut in the seed", std::vector<uint8_t>(good.begin(), good.begin() + 10), "Invalid demo file."},
        {"other version text", BuildDemoFile(otherVersion), "This demo file appears to be for '1.03'"},
        {"ends right after the total", std::vector<uint8_t>(good.begin(), good.begin() + total + 4),
         "Invalid demo file."},
        {"marker block as long as the rest", with([&](auto& b) { PutU32At(b, blockLength, block + 3 + 4); }),
         "Invalid demo file."},
        // Unsigned arithmetic would let this one wrap past the check.
        {"marker block length near 2^32", with([&](auto& b) { PutU32At(b, blockLength, 0xFFFFFFF0u); }),
         "Invalid demo file."},
        {"more markers than the block holds", with([&](auto& b) { PutU32At(b, 22, 3); }), "Invalid demo file."},
        {"a marker count of 4 billion", with([&](auto& b) { PutU32At(b, 22, 0xFFFFFFFFu); }), "Invalid demo file."},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.bytes);
        EXPECT_FALSE(p.ok) << c.what;
        EXPECT_EQ(p.error, c.error) << c.what;
    }
    // One command byte after the total is enough.
    EXPECT_TRUE(Parse(std::vector<uint8_t>(good.begin(), good.begin() + total + 5)).ok);
}

TEST(DemoFile, LongVersionTextsAreReadAsTwoHundredFiftyFiveBytes)
{
    DemoFileContents contents = SmallContents();
    contents.mVersionText = std::string(300, 'v');
    std::vector<uint8_t> bytes = BuildDemoFile(contents);
    // The 300-character text is written with a length of 255, so the reader takes 255 bytes. The
    // mismatch message quotes those 255 bytes.
    EXPECT_EQ(bytes[12] | bytes[13] << 8, 255);
    Parsed p = Parse(bytes);
    EXPECT_EQ(p.error, "This demo file appears to be for '" + std::string(255, 'v') + "'");
}

TEST(DemoFile, JumpToTimeFoldsFieldsAndCountsBackFromTheEnd)
{
    struct Case
    {
        const char* text;
        int32_t seconds;
    } cases[] = {{"1:30", 90}, {"90", 90}, {"0:1:30", 90}, {"1:00:00", 3600}, {"", 0}, {"abc", 0}, {"2:", 120}};
    for (const Case& c : cases) {
        EXPECT_EQ(ParseJumpSeconds(c.text), c.seconds) << c.text;
        EXPECT_EQ(JumpTargetUpdate(c.text, 20000, 10), 20000 - (c.seconds + 1) * 100) << c.text;
    }
    // 1:30 lies 9100 updates of 10 ms before the end.
    EXPECT_EQ(JumpTargetUpdate("1:30", 10000, 10), 900);
}

TEST(DemoFile, MarkerTextsShowTheTimeLeftToTheEnd)
{
    // The time left is (total - marker) × frame time: (4600 - 1000) × 10 ms = 36 s, and 366100 ×
    // 10 ms = 1 h 1 min 1 s.
    EXPECT_EQ(DemoMarkerText({"boss", 1000}, 4600, 10), "boss (00:00:36)");
    EXPECT_EQ(DemoMarkerText({"long", 0}, 366100, 10), "long (01:01:01)");
    std::vector<DemoMarker> markers = {{"a", 5}, {"b", 50}, {"c", 500}};
    // Only markers strictly after update 50 are listed, so "a" and "b" are dropped. "c" is (1000 -
    // 500) × 10 ms = 5 s from the end and carries its own update, 500.
    auto entries = DemoMarkerEntries(markers, 50, 1000, 10);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "c (00:00:05)");
    EXPECT_EQ(entries[0].second, 500);
}

TEST(DemoFile, SmallRecordingHasExactlyTheseBytes)
{
    AppScratch scratch;
    {
        PavoAppBase app;
        app.mProductVersion = "1.02";
        app.mRandSeed = 0x01020304;
        app.mRecording = true;
        app.mDemoFileName = scratch.Root() + "/small.dmo";
        app.mUpdateCount = 0;
        // The key press is recorded at update 0 and the release at update 2. The update count of 3
        // at destruction becomes the total written into the file.
        app.RecordDemoMessage(nullptr, WM_KEYDOWN, 'A', 0);
        app.mUpdateCount = 2;
        app.RecordDemoMessage(nullptr, WM_KEYUP, 'A', 0);
        app.mUpdateCount = 3;
    } // written at destruction
    const std::string expected = {
        '\x78', '\xEF', '\xBE', '\x42', // magic
        2, 0, 0, 0,                     // version
        4, 3, 2, 1,                     // seed
        4, 0, '1', '.', '0', '2',       // version text
        4, 0, 0, 0, 0, 0, 0, 0,         // marker block: 4 bytes, count 0
        3, 0, 0, 0,                     // total update count
        // delta 0, long, id 3, key 0x41 | delta 2, long, id 4, key 0x41, padding
        '\x60', '\x04', '\x09', '\x12', '\x04'};
    EXPECT_EQ(scratch.Read("small.dmo"), expected);
}

TEST(DemoFile, NumberedDemosKeepTheNewestAndNameTheHighest)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> files;
        int32_t limit;
        bool deleteOldest;
        int32_t highest;
        std::vector<std::string> left;
    } cases[] = {
        {"none", {}, 5, true, 0, {}},
        {"1, 2, 7 with room", {"pavoapp1.dmo", "pavoapp2.dmo", "pavoapp7.dmo"}, 5, true, 7,
         {"pavoapp1.dmo", "pavoapp2.dmo", "pavoapp7.dmo"}},
        {"1, 2, 7 at the limit", {"pavoapp1.dmo", "pavoapp2.dmo", "pavoapp7.dmo"}, 3, true, 7,
         {"pavoapp2.dmo", "pavoapp7.dmo"}},
        {"1, 2, 7 only looked at", {"pavoapp1.dmo", "pavoapp2.dmo", "pavoapp7.dmo"}, 0, false, 7,
         {"pavoapp1.dmo", "pavoapp2.dmo", "pavoapp7.dmo"}},
        {"other names ignored", {"pavoapp.dmo", "pavoappx.dmo", "pavoapp3a.dmo", "pavoapp4.dmo"}, 1, true, 4,
         {"pavoapp.dmo", "pavoapp3a.dmo", "pavoappx.dmo"}},
    };
    // The highest number comes from names that are the prefix, digits and ".dmo". When the count
    // reaches the limit and deleting is allowed, files are removed: 3 files at a limit of 3 leave
    // 2, and pavoapp4 alone at a limit of 1 goes. Other names are left untouched.
    for (const Case& c : cases) {
        AppScratch scratch;
        for (const std::string& name : c.files)
            scratch.Write(name, "x");
        EXPECT_EQ(PruneNumberedDemos("pavoapp", c.limit, c.deleteOldest), c.highest) << c.what;
        std::vector<std::string> left;
        // Only .dmo files are collected, and they are sorted, because directory order is not
        // fixed.
        for (const auto& entry : std::filesystem::directory_iterator(scratch.Root()))
            if (entry.path().extension() == ".dmo")
                left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left) << c.what;
    }
}
