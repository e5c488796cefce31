// The movie readers: timelines line by line, SWF headers written by the SWF tool and described by
// the file command, and the files that must be refused.
#include "platform/flash/MovieFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Pavo::Flash;

namespace {

// Feeds a string's bytes straight to ReadMovie, so timelines and signatures can be tested without
// touching the disk.
bool ReadText(const std::string& text, Movie& movie, std::string& reason)
{
    return ReadMovie(reinterpret_cast<const uint8_t*>(text.data()), text.size(), movie, reason);
}

std::vector<uint8_t> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The empty braces are the end-of-stream iterator, so the whole file is read; a file that
    // fails to open gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Returns the command's standard output, or an empty string if the pipe cannot be opened. fgets
// reads in 256-byte pieces that are appended, so long lines arrive whole.
std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    pclose(pipe);
    return out;
}

class SwfFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and test name keep each test's folder apart from other tests and from
        // concurrent runs.
        mDir = std::filesystem::temp_directory_path() /
               ("flash-swf-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(mDir);
    }
    void TearDown() override { std::filesystem::remove_all(mDir); }

    // Writes an SWF with the tool; the arguments follow the output name.
    std::string Write(const std::string& name, const std::string& arguments)
    {
        const std::string path = (mDir / name).string();
        // PAVO_SWFWRITE names the tool. The command is joined with single spaces and no quoting,
        // so the scratch path must hold no blanks.
        const std::string command = std::string(PAVO_SWFWRITE) + " " + path + " " + arguments;
        // A failing tool is reported, but the path is still returned, so the later load reports
        // its own reason as well.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }

    std::filesystem::path mDir;
};

} // namespace

TEST(Timeline, ReadsEveryCommand)
{
    Movie movie;
    std::string reason;
    // The first line ends in CRLF and the last command is wrapped in tabs, and both are accepted.
    // Comments, blank lines and size produce no step, which leaves nine steps.
    ASSERT_TRUE(ReadText("lanternmoor-movie 1\r\n"
                         "# a comment, then a blank line\n"
                         "\n"
                         "size 640 360\n"
                         "paint 1a2B3c\n"
                         "paint ff0000 -10 20 30 40\n"
                         "wait 1.25\n"
                         "fscommand next 3\n"
                         "fscommand sound  door open \n"
                         "fscommand end\n"
                         "set myPlay 0\n"
                         "until myPlay 1\n"
                         "\tend\t\n",
                         movie, reason))
        << reason;
    EXPECT_FALSE(movie.isSwf);
    EXPECT_EQ(movie.width, 640);
    EXPECT_EQ(movie.height, 360);
    ASSERT_EQ(movie.steps.size(), 9u);
    EXPECT_EQ(movie.steps[0].op, MovieStep::PAINT);
    EXPECT_EQ(movie.steps[0].color, 0x1A2B3Cu);
    EXPECT_FALSE(movie.steps[0].hasRect);
    EXPECT_TRUE(movie.steps[1].hasRect);
    EXPECT_EQ(movie.steps[1].x, -10);
    EXPECT_EQ(movie.steps[1].y, 20);
    EXPECT_EQ(movie.steps[1].width, 30);
    EXPECT_EQ(movie.steps[1].height, 40);
    EXPECT_EQ(movie.steps[2].op, MovieStep::WAIT);
    // 1.25 seconds become 1250000 microseconds.
    EXPECT_EQ(movie.steps[2].micros, 1250000);
    EXPECT_EQ(movie.steps[3].name, "next");
    EXPECT_EQ(movie.steps[3].value, "3");
    // The rest of the line is the arguments text, inner blanks kept.
    EXPECT_EQ(movie.steps[4].value, "door open");
    EXPECT_EQ(movie.steps[5].name, "end");
    EXPECT_EQ(movie.steps[5].value, "");
    EXPECT_EQ(movie.steps[6].op, MovieStep::SET);
    EXPECT_EQ(movie.steps[7].op, MovieStep::UNTIL);
    EXPECT_EQ(movie.steps[7].name, "myPlay");
    EXPECT_EQ(movie.steps[7].value, "1");
    EXPECT_EQ(movie.steps[8].op, MovieStep::END);
}

TEST(Timeline, ReachingTheLastLineIsAnEnd)
{
    Movie movie;
    std::string reason;
    // Without a final newline the wait line is still read, and an end step is appended after it.
    ASSERT_TRUE(ReadText("lanternmoor-movie 1\nwait 2", movie, reason)) << reason;
    ASSERT_EQ(movie.steps.size(), 2u);
    EXPECT_EQ(movie.steps[1].op, MovieStep::END);
    EXPECT_EQ(movie.width, 0) << "no size: the control's rectangle";
}

TEST(Timeline, RefusesWhatDoesNotParseOrIsOutOfBounds)
{
    struct Case
    {
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {"lanternmoor-movie 2\n", "unknown signature"},
        {"lanternmoor-movie 1 extra\n", "not a timeline"},
        {"hello\n", "unknown signature"},
        {"", "unknown signature"},
        {"lanternmoor-movie 1\njump 3\n", "line 2: unknown command \"jump\""},
        {"lanternmoor-movie 1\n\nwait\n", "line 3: wait wants seconds"},
        {"lanternmoor-movie 1\nwait -1\n", "line 2: wait wants seconds"},
        {"lanternmoor-movie 1\nwait 1.5s\n", "line 2: wait wants seconds"},
        {"lanternmoor-movie 1\nwait 0.0000001\n", "line 2: wait wants seconds"},
        {"lanternmoor-movie 1\nwait 3601\n", "line 2: wait longer than 3600 seconds"},
        {"lanternmoor-movie 1\npaint red\n", "line 2: paint wants a colour RRGGBB"},
        {"lanternmoor-movie 1\npaint ff0000 1 2 3\n", "line 2: paint wants a colour and optionally X Y W H"},
        {"lanternmoor-movie 1\npaint ff0000 0 0 16385 1\n", "line 2: rectangle out of bounds"},
        {"lanternmoor-movie 1\npaint ff0000 0 0 -1 1\n", "line 2: rectangle out of bounds"},
        {"lanternmoor-movie 1\nsize 0 10\n", "line 2: picture size out of bounds"},
        {"lanternmoor-movie 1\nsize 10 10\nsize 20 20\n", "line 3: size given twice"},
        {"lanternmoor-movie 1\nset myPlay\n", "line 2: set wants a name and a value"},
        {"lanternmoor-movie 1\nuntil\n", "line 2: until wants a name and a value"},
        {"lanternmoor-movie 1\nfscommand\n", "line 2: fscommand wants a command"},
        {"lanternmoor-movie 1\nend now\n", "line 2: end takes nothing"},
        {"lanternmoor-movie 1\n" + std::string(1025, '#') + "\n", "line 2: longer than 1024 bytes"},
        {std::string("lanternmoor-movie 1\nset a \0\n", 28), "line 2: holds a NUL byte"},
    };
    for (const Case& c : cases) {
        Movie movie;
        std::string reason;
        // Each case gets a fresh movie and reason, so no case sees state left by an earlier one.
        EXPECT_FALSE(ReadText(c.text, movie, reason)) << c.text;
        EXPECT_EQ(reason, c.reason) << c.text;
    }
}

TEST(Timeline, RefusesTooManyLinesAndTooManyBytes)
{
    std::string many = "lanternmoor-movie 1\n";
    // Together with the signature line, this makes more lines than kMaxTimelineLines.
    for (size_t i = 0; i < kMaxTimelineLines; ++i)
        many += "\n";
    Movie movie;
    std::string reason;
    EXPECT_FALSE(ReadText(many, movie, reason));
    EXPECT_EQ(reason, "more than 65536 lines");

    std::string big = "lanternmoor-movie 1\n";
    // Each added line is a 1003-byte comment ("# ", 1000 x's and a newline), so the text grows
    // past kMaxTimelineBytes using comment lines only.
    while (big.size() <= kMaxTimelineBytes)
        big += "# " + std::string(1000, 'x') + "\n";
    EXPECT_FALSE(ReadText(big, movie, reason));
    EXPECT_EQ(reason, "timeline larger than 1048576 bytes");
}

TEST_F(SwfFiles, UncompressedAndCompressedGiveTheSameMovie)
{
    // The same header is written plain and zlib-compressed, and both files must read alike.
    const std::string fws = Write("plain.swf", "--version 9 --size 320 240 --rate 12.5 --frames 50 --background 336699");
    const std::string cws =
        Write("packed.swf", "--compressed --version 9 --size 320 240 --rate 12.5 --frames 50 --background 336699");
    Movie plain, packed;
    std::string reason;
    ASSERT_TRUE(LoadMovieFile(fws, plain, reason)) << reason;
    ASSERT_TRUE(LoadMovieFile(cws, packed, reason)) << reason;
    for (const Movie* m : {&plain, &packed}) {
        EXPECT_TRUE(m->isSwf);
        EXPECT_EQ(m->swf.version, 9);
        EXPECT_EQ(m->swf.frameWidth, 320);
        EXPECT_EQ(m->swf.frameHeight, 240);
        // The frame rate is kept in 8.8 fixed point: 12.5 is 12 * 256 + 128 = 3200.
        EXPECT_EQ(m->swf.frameRate, 12 * 256 + 128);
        EXPECT_EQ(m->swf.frameCount, 50);
        EXPECT_TRUE(m->swf.hasBackground);
        EXPECT_EQ(m->swf.background, 0x336699u);
        // 50 frames at 12.5 per second: 4 seconds, painting the background, then "end".
        ASSERT_EQ(m->steps.size(), 4u);
        EXPECT_EQ(m->steps[0].op, MovieStep::PAINT);
        EXPECT_EQ(m->steps[0].color, 0x336699u);
        EXPECT_EQ(m->steps[1].micros, 4000000);
        EXPECT_EQ(m->steps[2].op, MovieStep::FSCOMMAND);
        EXPECT_EQ(m->steps[2].name, "end");
        EXPECT_EQ(m->steps[3].op, MovieStep::END);
    }
    EXPECT_FALSE(plain.swf.compressed);
    EXPECT_TRUE(packed.swf.compressed);
    // The header's length is the uncompressed size, so both files declare the same value.
    EXPECT_EQ(plain.swf.fileLength, packed.swf.fileLength);
}

TEST_F(SwfFiles, HeaderAgreesWithTheFileCommand)
{
    struct Case
    {
        std::string arguments;
        int version;
        bool compressed;
    };
    const Case cases[] = {{"--version 6", 6, false}, {"--version 10 --compressed", 10, true}, {"--version 8", 8, false}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = Write("f" + std::to_string(n++) + ".swf", c.arguments);
        // -b prints the description without the file name, so the path cannot supply a matching
        // word.
        const std::string description = RunCommand("file -b " + path);
        // The file command reads the same bytes: "... Flash data, version N" or "(compressed)".
        EXPECT_NE(description.find("version " + std::to_string(c.version)), std::string::npos) << description;
        // Only the compressed file may mention compression in its description.
        EXPECT_EQ(description.find("compressed") != std::string::npos, c.compressed) << description;
        Movie movie;
        std::string reason;
        ASSERT_TRUE(LoadMovieFile(path, movie, reason)) << reason;
        EXPECT_EQ(movie.swf.version, c.version);
        EXPECT_EQ(movie.swf.compressed, c.compressed);
    }
}

TEST_F(SwfFiles, WithoutBackgroundTagPaintsBlack)
{
    Movie movie;
    std::string reason;
    ASSERT_TRUE(LoadMovieFile(Write("b.swf", "--rate 10 --frames 5"), movie, reason)) << reason;
    EXPECT_FALSE(movie.swf.hasBackground);
    // With no background tag, the first paint step is black; 5 frames at 10 per second give a wait
    // of 500000 microseconds.
    EXPECT_EQ(movie.steps[0].color, 0u);
    EXPECT_EQ(movie.steps[1].micros, 500000);
}

TEST_F(SwfFiles, RefusesBrokenFiles)
{
    const std::vector<uint8_t> good = Bytes(Write("good.swf", "--background 102030 --frames 24"));
    const std::vector<uint8_t> goodPacked = Bytes(Write("good-c.swf", "--compressed --background 102030"));
    // The file must be longer than 20 bytes, so the cuts below, at 10 bytes and at 2 bytes short
    // of the end, leave partial files that differ.
    ASSERT_GT(good.size(), 20u);
    struct Case
    {
        std::string label;
        std::vector<uint8_t> bytes;
        std::string reason;
    };
    std::vector<Case> cases;
    // Ten bytes keep the 8-byte signature, version and length but cut into the data after them.
    cases.push_back({"cut after the header", std::vector<uint8_t>(good.begin(), good.begin() + 10), "truncated file"});
    cases.push_back({"cut at the last tag", std::vector<uint8_t>(good.begin(), good.end() - 2), "truncated file"});
    cases.push_back(
        {"compressed, cut", std::vector<uint8_t>(goodPacked.begin(), goodPacked.end() - 6), "truncated file"});
    std::vector<uint8_t> zws = good;
    // Changing the first signature byte gives ZWS, which is named and refused rather than reported
    // as an unknown signature.
    zws[0] = 'Z';
    cases.push_back({"ZWS", zws, "LZMA-compressed SWF (ZWS) is not supported"});
    // Seven bytes fall short of the 8-byte header itself.
    cases.push_back({"seven bytes", std::vector<uint8_t>(good.begin(), good.begin() + 7), "truncated file"});
    std::vector<uint8_t> huge = good;
    // Bytes 4 to 7 hold the little-endian file length. Byte 7 is its top byte, zero in a small
    // file, so setting it to 0x10 adds 0x10000000 to the declared length.
    huge[7] = 0x10; // declares 256 MiB
    cases.push_back({"huge length", huge, "declared length " + std::to_string(0x10000000u + good.size()) +
                                              " out of bounds"});
    std::vector<uint8_t> damaged = goodPacked;
    // Byte 8 is the first byte after the header, where the zlib stream of a compressed file
    // starts; inverting it breaks that stream's header.
    damaged[8] ^= 0xFF; // the zlib header
    cases.push_back({"damaged zlib", damaged, "damaged compressed data"});
    for (const Case& c : cases) {
        Movie movie;
        std::string reason;
        EXPECT_FALSE(ReadMovie(c.bytes.data(), c.bytes.size(), movie, reason)) << c.label;
        EXPECT_EQ(reason, c.reason) << c.label;
    }
}

TEST_F(SwfFiles, RefusesZeroRatesCountsAndSizes)
{
    struct Case
    {
        std::string arguments;
        std::string reason;
    };
    // The last case asks for 1000 frames at a hundredth of a frame per second, about 100000
    // seconds, far beyond the 3600-second limit.
    const Case cases[] = {
        {"--rate 0", "frame rate 0"},
        {"--frames 0", "frame count 0"},
        {"--size 0 100", "bad header: frame size 0 x 100"},
        {"--size 20000 100", "bad header: frame size 20000 x 100"},
        {"--rate 0.01 --frames 1000", "duration longer than 3600 seconds"},
    };
    int n = 0;
    for (const Case& c : cases) {
        Movie movie;
        std::string reason;
        EXPECT_FALSE(LoadMovieFile(Write("z" + std::to_string(n++) + ".swf", c.arguments), movie, reason))
            << c.arguments;
        EXPECT_EQ(reason, c.reason) << c.arguments;
    }
}

TEST(MovieFiles, MissingFileAndUnknownSignature)
{
    Movie movie;
    std::string reason;
    // A missing file fails before any signature check, with its own reason.
    EXPECT_FALSE(LoadMovieFile("/nonexistent/flash/movie.dat", movie, reason));
    EXPECT_EQ(reason, "cannot open the file");
    // The same reason string is reused, so this check shows that the second failure overwrites it.
    EXPECT_FALSE(ReadText("GIF89a", movie, reason));
    EXPECT_EQ(reason, "unknown signature");
}
