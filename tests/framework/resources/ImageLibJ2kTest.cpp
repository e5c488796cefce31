// JPEG 2000 files through the codec module reached by name: files made by opj_compress read
// back exactly; a hidden, incomplete or too old module makes them unreadable.
#include "ImageLibTestUtil.h"

#include "framework/resources/ImageLibCodecs.h"
#include "platform/j2k/J2kCodec.h"
#include "platform/win32/WinModule.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace ImageLibTest;

namespace {

class ImageLibJ2kTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        unsetenv("PAVO_ABSENT_MODULES");
        ImageLib::FreeJ2KCodec();
        ASSERT_TRUE(ImageLib::LoadJ2KCodec());
    }
    void TearDown() override
    {
        unsetenv("PAVO_ABSENT_MODULES");
        ImageLib::FreeJ2KCodec();
        TempDirTest::TearDown();
    }

    // The picture saved as PPM (opaque) or PAM (with alpha), encoded losslessly by opj_compress.
    fs::path Encode(const Picture& p, const std::string& name, bool alpha)
    {
        std::string header = alpha ? "P7\nWIDTH " + std::to_string(p.w) + "\nHEIGHT " + std::to_string(p.h) +
                                         "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"
                                   : "P6\n" + std::to_string(p.w) + " " + std::to_string(p.h) + "\n255\n";
        std::vector<uint8_t> bytes(header.begin(), header.end());
        for (uint32_t c : p.px) {
            bytes.push_back(static_cast<uint8_t>(c >> 16));
            bytes.push_back(static_cast<uint8_t>(c >> 8));
            bytes.push_back(static_cast<uint8_t>(c));
            if (alpha)
                bytes.push_back(static_cast<uint8_t>(c >> 24));
        }
        fs::path in = dir / (name + (alpha ? ".pam" : ".ppm"));
        WriteBytes(in, bytes);
        fs::path out = dir / name;
        EXPECT_TRUE(RunTool("opj_compress -n 3 -i '" + in.string() + "' -o '" + out.string() + "'"));
        return out;
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
};

Picture Opaque(Picture p)
{
    for (uint32_t& c : p.px)
        c |= 0xFF000000u;
    return p;
}

TEST_F(ImageLibJ2kTest, FilesFromOpenJpegDecodeExactly)
{
    Picture p = MakePicture(33, 18, 1);
    Encode(p, "pic.jp2", false);
    Encode(p, "raw.j2k", false);
    Encode(p, "alpha.jp2", true);
    std::unique_ptr<ImageLib::Image> jp2(ImageLib::ReadImage(Path("pic").c_str(), false));
    EXPECT_TRUE(SamePixels(jp2.get(), Opaque(p)));
    std::unique_ptr<ImageLib::Image> j2k(ImageLib::ReadImage(Path("raw.J2K").c_str(), false));
    EXPECT_TRUE(SamePixels(j2k.get(), Opaque(p)));
    // The file's own alpha is replaced: every pixel comes out opaque.
    std::unique_ptr<ImageLib::Image> alpha(ImageLib::ReadJpeg2000(Path("alpha.jp2").c_str()));
    EXPECT_TRUE(SamePixels(alpha.get(), Opaque(p)));
    // A companion supplies alpha as for every other format.
    Picture mask = MakePicture(33, 18, 0);
    Convert(mask, "_pic.png", "PNG24:");
    std::unique_ptr<ImageLib::Image> merged(ImageLib::ReadImage(Path("pic").c_str(), true));
    ASSERT_NE(merged, nullptr);
    for (size_t i = 0; i < p.px.size(); ++i)
        ASSERT_EQ(merged->mBits[i], (p.px[i] & 0xFFFFFF) | (mask.px[i] << 24)) << i;
}

TEST_F(ImageLibJ2kTest, FilesComeFromAMountedArchive)
{
    Picture p = MakePicture(21, 17, 0);
    fs::path pak = dir / "j2k.pak";
    WriteBytes(pak, BuildPak({{"PACKED\\PHOTO.JP2", ReadBytes(Encode(p, "photo.jp2", false))}}));
    fs::remove(dir / "photo.jp2");
    PakTest::ScopedPakInterface layer;
    ASSERT_TRUE(layer->MountArchive(pak.string()));
    std::unique_ptr<ImageLib::Image> image(ImageLib::ReadImage("packed/photo", false));
    EXPECT_TRUE(SamePixels(image.get(), p));
}

TEST_F(ImageLibJ2kTest, BrokenFilesGiveNoImage)
{
    Picture p = MakePicture(16, 16, 0);
    std::vector<uint8_t> good = ReadBytes(Encode(p, "g.jp2", false));
    for (size_t cut : {size_t(0), size_t(10), size_t(60), good.size() / 2}) {
        WriteBytes(dir / "cut.jp2",
                  std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
        std::unique_ptr<ImageLib::Image> image(ImageLib::ReadJpeg2000(Path("cut.jp2").c_str()));
        if (cut < 100) {
            EXPECT_EQ(image, nullptr) << cut;
        }
    }
    WriteBytes(dir / "text.jp2", std::vector<uint8_t>(300, 'x'));
    EXPECT_EQ(ImageLib::ReadJpeg2000(Path("text.jp2").c_str()), nullptr);
    EXPECT_EQ(ImageLib::ReadJpeg2000(Path("missing.jp2").c_str()), nullptr);
    // The codec stays usable after failures.
    std::unique_ptr<ImageLib::Image> image(ImageLib::ReadJpeg2000(Path("g.jp2").c_str()));
    EXPECT_TRUE(SamePixels(image.get(), p));
}

TEST_F(ImageLibJ2kTest, WithoutTheModuleNothingReads)
{
    Picture p = MakePicture(8, 8, 0);
    Encode(p, "only.j2k", false);
    Encode(p, "only2.jp2", false);
    ImageLib::FreeJ2KCodec();
    EXPECT_EQ(ImageLib::ReadImage(Path("only").c_str(), false), nullptr);
    EXPECT_EQ(ImageLib::ReadImage(Path("only.j2k").c_str(), false), nullptr);
    EXPECT_EQ(ImageLib::ReadImage(Path("only2.jp2").c_str(), false), nullptr);

    setenv("PAVO_ABSENT_MODULES", "ddraw.dll, J2K-Codec.dll", 1);
    EXPECT_FALSE(ImageLib::LoadJ2KCodec());
    EXPECT_EQ(ImageLib::ReadImage(Path("only").c_str(), false), nullptr);
    unsetenv("PAVO_ABSENT_MODULES");
    ASSERT_TRUE(ImageLib::LoadJ2KCodec());
    std::unique_ptr<ImageLib::Image> image(ImageLib::ReadImage(Path("only").c_str(), false));
    EXPECT_TRUE(SamePixels(image.get(), p));
}

int OldVersion()
{
    return 0x11FFFF;
}

TEST_F(ImageLibJ2kTest, IncompleteOrOldModulesAreUnloaded)
{
    Picture p = MakePicture(8, 8, 0);
    Encode(p, "x.jp2", false);
    // Same functions, but one export missing (J2K_OpenFile, which the reader never calls).
    PavoRegisterModule("partial-j2k.dll",
                       {
                           {"_J2K_getVersion@0", J2K_getVersion},
                           {"_J2K_OpenCustom@8", J2K_OpenCustom},
                           {"_J2K_Close@4", J2K_Close},
                           {"_J2K_GetInfo@16", J2K_GetInfo},
                           {"_J2K_GetResolutionDimensions@16", J2K_GetResolutionDimensions},
                           {"_J2K_Decode@20", J2K_Decode},
                           {"_J2K_getLastError@0", J2K_getLastError},
                           {"_J2K_getErrorStr@4", J2K_getErrorStr},
                       });
    PavoRegisterModule("old-j2k.dll", {
                                          {"_J2K_getVersion@0", OldVersion},
                                          {"_J2K_OpenCustom@8", J2K_OpenCustom},
                                          {"_J2K_OpenFile@4", J2K_OpenFile},
                                          {"_J2K_Close@4", J2K_Close},
                                          {"_J2K_GetInfo@16", J2K_GetInfo},
                                          {"_J2K_GetResolutionDimensions@16", J2K_GetResolutionDimensions},
                                          {"_J2K_Decode@20", J2K_Decode},
                                          {"_J2K_getLastError@0", J2K_getLastError},
                                          {"_J2K_getErrorStr@4", J2K_getErrorStr},
                                      });
    for (const char* module : {"partial-j2k.dll", "old-j2k.dll"}) {
        SCOPED_TRACE(module);
        ImageLib::FreeJ2KCodec();
        ASSERT_TRUE(ImageLib::LoadJ2KCodecModule(module));
        EXPECT_NE(GetModuleHandleA(module), nullptr);
        EXPECT_EQ(ImageLib::ReadJpeg2000(Path("x.jp2").c_str()), nullptr);
        // Unloaded at the first use: the module is gone and later reads stop at once.
        EXPECT_EQ(GetModuleHandleA(module), nullptr);
        EXPECT_EQ(ImageLib::ReadJpeg2000(Path("x.jp2").c_str()), nullptr);
    }
    // The real module passes the same checks.
    ImageLib::FreeJ2KCodec();
    ASSERT_TRUE(ImageLib::LoadJ2KCodec());
    std::unique_ptr<ImageLib::Image> image(ImageLib::ReadJpeg2000(Path("x.jp2").c_str()));
    EXPECT_TRUE(SamePixels(image.get(), p));
}

// How far the process's peak resident memory rose, in kB.
long PeakRiseSince(long before)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss - before;
}

long PeakNow()
{
    return PeakRiseSince(0);
}

// The argument a parent test handed to this process, after "--j2k-peak=", or "".
std::string PeakProbeArgument()
{
    for (const std::string& arg : testing::internal::GetArgvs())
        if (arg.rfind("--j2k-peak=", 0) == 0)
            return arg.substr(11);
    return "";
}

// Run in a fresh process by the test below: prints how far the peak memory rose while either
// reading a file ("file:<path>") or filling a picture of the same size ("fill:<w>x<h>").
TEST(ImageLibJ2kPeak, ProbeChild)
{
    const std::string what = PeakProbeArgument();
    if (what.empty())
        GTEST_SKIP()
            << "only run as the child of ImageLibJ2kTest.SmallFileClaimingAHugePictureStaysNearTheOutput";
    ASSERT_TRUE(ImageLib::LoadJ2KCodec());
    // A quarter of the usual budget for a quarter of the largest picture.
    Pavo::SetJ2KDecodeBudget(16u << 20);
    const long before = PeakNow();
    std::unique_ptr<ImageLib::Image> image;
    if (what.rfind("file:", 0) == 0) {
        image.reset(ImageLib::ReadJpeg2000(what.substr(5).c_str()));
    } else {
        int w = 0, h = 0;
        ASSERT_EQ(std::sscanf(what.c_str(), "fill:%dx%d", &w, &h), 2);
        image.reset(new ImageLib::Image(w, h));
        std::memset(image->mBits, 0x55, static_cast<size_t>(w) * h * 4);
    }
    ASSERT_NE(image, nullptr);
    std::printf("PEAK %ld %dx%d\n", PeakRiseSince(before), image->mWidth, image->mHeight);
}

TEST_F(ImageLibJ2kTest, SmallFileClaimingAHugePictureStaysNearTheOutput)
{
    // A small codestream whose size marker is patched to 8192 x 2048 (the tile size with it, so
    // the picture is one tile): 16 KB of file for a 64 MB picture, decoded under a working
    // budget lowered in the same proportion from the one the largest picture meets.
    Picture p = MakePicture(128, 128, 0);
    std::vector<uint8_t> bytes = ReadBytes(Encode(p, "small.j2k", false));
    ASSERT_GT(bytes.size(), 40u);
    ASSERT_EQ(bytes[2], 0xFF);
    ASSERT_EQ(bytes[3], 0x51); // the size marker follows the start of the codestream
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    put32(8, 8192);
    put32(12, 2048);
    put32(24, 8192);
    put32(28, 2048);
    WriteBytes(dir / "huge.j2k", bytes);

    // Each measurement in a fresh process, without the address sanitizer's quarantine (which
    // would keep freed memory resident); the fill gives this build's cost of the output alone.
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    auto peak = [&](const std::string& what) {
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string cmd = "ASAN_OPTIONS='" + std::string(asan ? asan : "") +
                                ":quarantine_size_mb=0:detect_leaks=0' '" + std::string(self) +
                                "' --gtest_filter=ImageLibJ2kPeak.ProbeChild '--j2k-peak=" + what + "'";
        const std::string out = ToolOutput(cmd);
        const size_t at = out.find("PEAK ");
        EXPECT_NE(at, std::string::npos) << out;
        long kb = -1;
        int w = 0, h = 0;
        if (at != std::string::npos)
            std::sscanf(out.c_str() + at, "PEAK %ld %dx%d", &kb, &w, &h);
        EXPECT_EQ(w, 8192);
        EXPECT_EQ(h, 2048);
        return kb;
    };
    const long output = peak("fill:8192x2048");
    const long decode = peak("file:" + Path("huge.j2k"));
    ASSERT_GT(output, 0);
    ASSERT_GT(decode, 0);
    std::printf("output %ld kB, decode %ld kB (%.2fx)\n", output, decode, double(decode) / output);
    // Twice the output plus a margin of a quarter of it.
    EXPECT_LE(decode, output * 9 / 4);
}

} // namespace
