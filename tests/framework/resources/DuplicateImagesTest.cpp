// The duplicate-image tool over a "data" tree of ImageMagick-made images: which files go, which
// stay, the redirect file, and the next start reading the removed names as the kept files.
#include "framework/resources/DuplicateImages.h"

#include "framework/resources/CommonFiles.h"
#include "ImageLibTestUtil.h"
#include "PakTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace ImageLibTest;

namespace {

// Writes the picture with ImageMagick; extra options make files of equal pixels differ in bytes.
void Make(const Picture& p, const std::string& path, const std::string& options = "")
{
    fs::create_directories(fs::path(path).parent_path());
    const std::string raw = path + ".rgba";
    WriteBytes(raw, ToRgba(p));
    std::string cmd = "convert -size " + std::to_string(p.w) + "x" + std::to_string(p.h) + " -depth 8 rgba:'" + raw +
                      "' " + options + " '" + path + "'";
    ASSERT_TRUE(RunTool(cmd)) << cmd;
    fs::remove(raw);
}

std::string Bytes(const std::string& path)
{
    return PakTest::ReadFile(path);
}

class DuplicateImagesTest : public ::testing::Test
{
protected:
    PakTest::TempFolder mFolder;
    PakTest::ScopedPakInterface mPak;
};

TEST_F(DuplicateImagesTest, RemovesExactDuplicatesAndRedirectsThem)
{
    const Picture base = MakePicture(24, 16, 1);
    Picture oneByteOff = base;
    oneByteOff.px[37] ^= 1;
    const Picture other = MakePicture(24, 16, 0, 12);
    const Picture third = MakePicture(10, 30, 0);

    Make(base, "data/a.png");
    Make(base, "data/b.png", "-define png:compression-level=1");
    Make(base, "data/sub/c.png", "-define png:compression-level=9");
    Make(oneByteOff, "data/d.png");
    Make(base, "data/up.PNG");
    // A JPEG and a PNG written from our own decode of it: same pixels, other bytes.
    Make(other, "data/e.jpg", "-quality 90");
    {
        std::unique_ptr<ImageLib::Image> decoded(ImageLib::ReadImage("data/e.jpg", false));
        ASSERT_TRUE(decoded);
        ASSERT_TRUE(ImageLib::SavePng(decoded.get(), "data/f.png"));
    }
    // h is redirected already, so nothing may be redirected to it: i stays.
    Make(third, "data/h.png");
    Make(third, "data/i.png", "-define png:compression-level=1");
    // k is the kept file of a loaded redirect: j, found first and equal, does not replace it.
    const Picture fourth = MakePicture(30, 10, 1);
    Make(fourth, "data/j.png");
    Make(fourth, "data/k.png", "-define png:compression-level=1");
    // A link to a folder outside "data" with a copy: nothing there is examined or touched.
    Make(base, "outside/copy.png");
    fs::create_directory_symlink(mFolder.Path() / "outside", mFolder.Path() / "data" / "link");
    PakTest::WriteFile("data/common.ini", "[common]\r\nDATA\\H.PNG=DATA\\A.PNG\r\nDATA\\GONE.PNG=DATA\\K.PNG\r\n");

    const std::string bytesA = Bytes("data/a.png");
    const std::string bytesE = Bytes("data/e.jpg");
    const uint64_t removedBytes = fs::file_size("data/b.png") + fs::file_size("data/sub/c.png") +
                                  fs::file_size("data/f.png");

    LoadCommonFiles();
    Pavo::DuplicateReport report = Pavo::RemoveDuplicateFiles("data");
    EXPECT_TRUE(report.mSaved);
    EXPECT_EQ(report.mCount, 3);
    EXPECT_EQ(report.mTotal, removedBytes);

    for (const char* gone : {"data/b.png", "data/sub/c.png", "data/f.png"})
        EXPECT_FALSE(fs::exists(gone)) << gone;
    for (const char* kept : {"data/a.png", "data/d.png", "data/up.PNG", "data/e.jpg", "data/h.png", "data/i.png",
                             "data/j.png", "data/k.png", "outside/copy.png"})
        EXPECT_TRUE(fs::exists(kept)) << kept;
    EXPECT_EQ(Bytes("data/common.ini"), "[common]\r\nDATA\\B.PNG=DATA\\A.PNG\r\nDATA\\F.PNG=DATA\\E.JPG\r\n"
                                        "DATA\\GONE.PNG=DATA\\K.PNG\r\nDATA\\H.PNG=DATA\\A.PNG\r\n"
                                        "DATA\\SUB\\C.PNG=DATA\\A.PNG\r\n");

    // The next start: the removed names read as the kept files.
    PakTest::ScopedPakInterface next;
    LoadCommonFiles();
    EXPECT_EQ(PakTest::OpenAndReadAll("data\\b.png"), bytesA);
    EXPECT_EQ(PakTest::OpenAndReadAll("data/sub/c.png"), bytesA);
    EXPECT_EQ(PakTest::OpenAndReadAll("DATA\\F.PNG"), bytesE);
}

TEST_F(DuplicateImagesTest, NothingDuplicatedReportsZeroAndKeepsLoadedRedirects)
{
    Make(MakePicture(8, 8, 0), "data/only.png");
    PakTest::WriteFile("data/common.ini", "[common]\nDATA\\OLD.PNG=DATA\\ONLY.PNG\n");
    LoadCommonFiles();
    Pavo::DuplicateReport report = Pavo::RemoveDuplicateFiles("data");
    EXPECT_EQ(report.mCount, 0);
    EXPECT_EQ(report.mTotal, 0u);
    EXPECT_EQ(Bytes("data/common.ini"), "[common]\r\nDATA\\OLD.PNG=DATA\\ONLY.PNG\r\n");
    // "Можно сэкономить 0.0mb (0 файлов)" in Windows-1251.
    EXPECT_EQ(Pavo::DuplicateReportText(report),
              "\xCC\xEE\xE6\xED\xEE \xF1\xFD\xEA\xEE\xED\xEE\xEC\xE8\xF2\xFC 0.0mb (0 \xF4\xE0\xE9\xEB\xEE\xE2)");
    report.mCount = 2;
    report.mTotal = 3 * 1048576 / 2;
    EXPECT_NE(Pavo::DuplicateReportText(report).find(" 1.5mb (2 "), std::string::npos);
}

TEST_F(DuplicateImagesTest, RedirectFileThatCannotBeWrittenDeletesNothing)
{
    const Picture base = MakePicture(8, 8, 0);
    Make(base, "data/a.png");
    Make(base, "data/b.png", "-define png:compression-level=1");
    // A folder where the redirect file should be: it cannot be replaced.
    fs::create_directories("data/common.ini/x");
    Pavo::DuplicateReport report = Pavo::RemoveDuplicateFiles("data");
    EXPECT_FALSE(report.mSaved);
    EXPECT_EQ(report.mCount, 0);
    EXPECT_TRUE(fs::exists("data/b.png"));
}

} // namespace
