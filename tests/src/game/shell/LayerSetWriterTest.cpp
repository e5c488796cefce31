// The content generator's layer-set writer, run as the build runs it.
#include "ShellTestSupport.h"

#include "src/game/ground/GuiLayout.h"

#include <fstream>
#include <iterator>
#include <set>
#include <sys/wait.h>

using namespace Pavo;
using namespace ShellTest;

namespace {

// A missing file leaves the stream unopened, so the iterator range is empty and the result is "",
// not an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LayerSetWriterTest : public ShellFixture
{
protected:
    // Runs the writer on the description; its exit code, stderr kept in mErrors.
    int Write(const std::string& description, const std::string& folder)
    {
        // The description always goes to the same set.layers under mRoot, so each call overwrites
        // the last, and every error message below names set.layers.
        std::ofstream(mRoot + "/set.layers", std::ios::binary) << description;
        // Each path is single-quoted so the shell keeps spaces in it, and stderr is redirected
        // into errors.txt so mErrors can be read after the run.
        const std::string command = std::string("'") + PAVO_CONTENTGEN + "' layerset '" + mRoot +
                                    "/set.layers' '" + folder + "' 2>'" + mRoot + "/errors.txt'";
        const int status = std::system(command.c_str());
        mErrors = ReadFile(mRoot + "/errors.txt");
        // A writer ended by a signal returns -1, which no test expects as an exit code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string mErrors;
};

} // namespace

TEST_F(LayerSetWriterTest, SameDescriptionSameBytes)
{
    const std::string built = LayerSet("painted");
    // Regenerating the build's own description into a fresh folder must give the same bytes file
    // by file, so the writer's output depends only on its input.
    ASSERT_EQ(Write(ReadFile(PAVO_TEST_DATA "/painted.layers"), mRoot + "/again"), 0) << mErrors;
    for (const char* file :
         {"layers.ini", "board.png", "border.png", "buttons/go_in.png", "buttons/go_ac.png"}) {
        SCOPED_TRACE(file);
        const std::string bytes = ReadFile(built + file);
        // Without this, two missing files would both read as "" and pass the equality check.
        EXPECT_FALSE(bytes.empty());
        EXPECT_TRUE(bytes == ReadFile(mRoot + "/again/" + file));
    }
    // The index keeps description order under a [painted] section with CRLF line ends; the two
    // button states differ only in their sixth value.
    EXPECT_EQ(ReadFile(built + "layers.ini"), "[painted]\r\n"
                                              "board=0 0 120 90 0 255 0\r\n"
                                              "border=0 0 120 90 0 255 1\r\n"
                                              "buttons/go_in=30 30 60 24 0 255 2\r\n"
                                              "buttons/go_ac=30 30 60 24 0 200 2\r\n");
}

TEST_F(LayerSetWriterTest, PaintedLooksReadBackAsPictures)
{
    RecordingApp app;
    GuiLayout layout(LayerSet("painted"), true);
    auto pixels = [&](const char* name) {
        // Only a MemoryImage exposes pixels; a failed cast is reported here, and the ASSERT in the
        // loop then stops that case.
        auto* image = dynamic_cast<MemoryImage*>(layout.FindLayer(name)->mImage);
        EXPECT_NE(image, nullptr);
        return image;
    };
    // Painted, not flat: gradients and grain give many colours; shadows and rounded corners leave
    // the corners clear.
    for (const char* name : {"board", "buttons/go_in", "border"}) {
        SCOPED_TRACE(name);
        MemoryImage* image = pixels(name);
        ASSERT_NE(image, nullptr);
        std::set<uint32_t> colours;
        for (int y = 0; y < image->mHeight; ++y)
            for (int x = 0; x < image->mWidth; ++x)
                colours.insert(image->GetPixelAt(x, y));
        EXPECT_GT(colours.size(), 50u);
        // The top byte of a pixel is alpha, so 0 means a fully clear corner.
        EXPECT_EQ(image->GetPixelAt(0, 0) >> 24, 0u);
    }
    // The frame is hollow, the board is not.
    EXPECT_EQ(pixels("border")->GetPixelAt(60, 45) >> 24, 0u);
    // At the same centre point (60, 45) the board is fully opaque while the border is clear.
    EXPECT_EQ(pixels("board")->GetPixelAt(60, 45) >> 24, 255u);
    EXPECT_EQ(pixels("buttons/go_in")->mWidth, 60);
    EXPECT_EQ(pixels("buttons/go_in")->mHeight, 24);
}

TEST_F(LayerSetWriterTest, MalformedDescriptionsFail)
{
    struct Case
    {
        const char* description;
        const char* message;
    };
    const Case cases[] = {
        {"a 1 2 3 solid 4\n", "set.layers:1: expected: layer x y depth look"},
        {"[s]\n# fine\na 1 2 3 solid 0 4\n", "set.layers:3: expected"},
        {"a 1 2 3 glitter 4 4\n", "unknown look \"glitter\" of layer a"},
        {"a 1 2 3 solid 4 4 red\n", "set.layers:1: bad colour"},
        {"a 1 2 3 solid 4 4 #000000 #ffffff #ff0000\n", "set.layers:1: bad colour"},
        {"raw\n", "set.layers:1: raw needs a layer name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Each malformed description must end with exit code 1, not a crash.
        EXPECT_EQ(Write(c.description, mRoot + "/bad"), 1);
        EXPECT_NE(mErrors.find(c.message), std::string::npos) << mErrors;
    }
    // An empty description is not an error: it succeeds and writes an empty layers.ini.
    EXPECT_EQ(Write("", mRoot + "/nothing"), 0) << mErrors;
    EXPECT_EQ(ReadFile(mRoot + "/nothing/layers.ini"), "");
}
