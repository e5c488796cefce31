// Shared helpers of the image-file tests: a temp folder, ImageMagick as the outside oracle,
// and pictures to feed it.
#pragma once

#include "framework/resources/ImageLib.h"
#include "framework/resources/PakInterface.h"

#include "PakTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ImageLibTest {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
inline std::vector<uint8_t> ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates or truncates the file and writes the bytes as they are.
inline void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Pixels 0xAARRGGBB, as ImageLib::Image holds them.
struct Picture
{
    // px holds w * h pixels row by row, the pixel at (x, y) at index y * w + x.
    int w = 0, h = 0;
    std::vector<uint32_t> px;
};

// A picture with gradients and noise; alphaMode 0: opaque, 1: varied alpha with some fully
// transparent pixels. colours > 0 limits the picture to that many distinct colours.
inline Picture MakePicture(int w, int h, int alphaMode, int colours = 0)
{
    Picture p{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h)};
    // The seed is fixed, so the same arguments always give the same picture, and a file converted
    // twice from it holds the same pixels.
    uint32_t seed = 99;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            // Noise runs from 0 to 31 and shifts red by that much and green by twice that much.
            uint32_t noise = (seed >> 16) & 31;
            uint32_t r = (x * 7 + noise) & 255, g = (y * 9 + noise * 2) & 255, b = (x * y + 40) & 255;
            if (colours > 0) {
                // k picks one of `colours` palette entries, so the picture has at most that many
                // colours; with colours 5, x 4, y 3 and noise 0, k is (1 + 5 + 0) % 5 = 1.
                uint32_t k = ((x / 3) + (y / 2) * 5 + noise) % static_cast<uint32_t>(colours);
                r = (k * 37) & 255;
                g = (k * 91 + 17) & 255;
                b = (k * 53 + 101) & 255;
            }
            uint32_t a = 255;
            if (alphaMode == 1)
                a = ((x + y) % 5 == 0) ? 0 : (x * 13 + y * 3) & 255;
            p.px[static_cast<size_t>(y) * w + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    return p;
}

// Reorders 0xAARRGGBB into the R, G, B, A bytes of ImageMagick's raw rgba input.
inline std::vector<uint8_t> ToRgba(const Picture& p)
{
    std::vector<uint8_t> out;
    out.reserve(p.px.size() * 4);
    for (uint32_t c : p.px) {
        out.push_back(static_cast<uint8_t>(c >> 16));
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 24));
    }
    return out;
}

inline Picture FromRgba(int w, int h, const std::vector<uint8_t>& rgba)
{
    Picture p{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h)};
    // Stops at whichever runs out first, so input that is too short leaves the remaining pixels
    // zero.
    for (size_t i = 0; i < p.px.size() && i * 4 + 3 < rgba.size(); ++i)
        p.px[i] = (uint32_t(rgba[i * 4 + 3]) << 24) | (uint32_t(rgba[i * 4]) << 16) |
                  (uint32_t(rgba[i * 4 + 1]) << 8) | rgba[i * 4 + 2];
    return p;
}

inline bool RunTool(const std::string& cmd)
{
    // Output is discarded, and only an exit status of 0 counts as success.
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

// What a command prints on its standard output.
inline std::string ToolOutput(const std::string& cmd)
{
    std::string out;
    // If the pipe cannot be opened the result is empty, and error output is discarded either way.
    if (FILE* pipe = popen((cmd + " 2>/dev/null").c_str(), "r")) {
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), pipe)) > 0)
            out.append(buf, n);
        pclose(pipe);
    }
    return out;
}

// Builds an archive of the file layer from (stored name, bytes) pairs.
inline std::vector<uint8_t> BuildPak(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files)
{
    std::vector<PakTest::Entry> entries;
    for (const auto& [name, bytes] : files)
        entries.push_back({name, std::string(bytes.begin(), bytes.end())});
    std::string archive = PakTest::Scramble(PakTest::PlainArchive(entries));
    return std::vector<uint8_t>(archive.begin(), archive.end());
}

class TempDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp fills in the X's in place; if it fails, the ASSERT ends SetUp and the test does
        // not run.
        char tmpl[] = "/tmp/imagelib-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Saves the picture with ImageMagick: `options` go between the raw input and the output.
    fs::path Convert(const Picture& p, const std::string& name, const std::string& options, int depth = 8)
    {
        fs::path raw = dir / (name + ".in.rgba");
        std::vector<uint8_t> rgba = ToRgba(p);
        // Doubling each byte turns an 8-bit sample v into the 16-bit sample v * 257 (0x80 becomes
        // 0x8080), and it reads the same in either byte order.
        if (depth == 16) {
            std::vector<uint8_t> wide;
            for (uint8_t v : rgba) {
                wide.push_back(v);
                wide.push_back(v);
            }
            rgba.swap(wide);
        }
        WriteBytes(raw, rgba);
        fs::path out = dir / name;
        // A trailing "FORMAT:" token names the output coder and goes right before the file.
        std::string prefix, opts = options;
        // For options "-quality 80 PNG8:", prefix becomes "PNG8:" and opts "-quality 80"; a lone
        // "PNG8:" leaves opts empty.
        if (!opts.empty() && opts.back() == ':') {
            size_t space = opts.find_last_of(' ');
            prefix = space == std::string::npos ? opts : opts.substr(space + 1);
            opts = space == std::string::npos ? "" : opts.substr(0, space);
        }
        std::string cmd = "convert -size " + std::to_string(p.w) + "x" + std::to_string(p.h) + " -depth " +
                          std::to_string(depth) + " rgba:'" + raw.string() + "' " + opts + " " + prefix +
                          "'" + out.string() + "'";
        // EXPECT rather than ASSERT, so the path is still returned and the test goes on after a
        // failed conversion.
        EXPECT_TRUE(RunTool(cmd)) << cmd;
        return out;
    }

    // The pixels ImageMagick reports for a file.
    Picture Oracle(const fs::path& file, int w, int h)
    {
        // Every call overwrites the same raw file.
        fs::path raw = dir / "oracle.rgba";
        std::string cmd = "convert '" + file.string() + "' -depth 8 rgba:'" + raw.string() + "'";
        EXPECT_TRUE(RunTool(cmd)) << cmd;
        std::vector<uint8_t> bytes = ReadBytes(raw);
        // A size mismatch is recorded here; FromRgba still returns a picture of w x h.
        EXPECT_EQ(bytes.size(), static_cast<size_t>(w) * h * 4);
        return FromRgba(w, h, bytes);
    }

    fs::path dir;
};

// Every channel of every pixel within tolerance.
inline ::testing::AssertionResult SamePixels(const ImageLib::Image* image, const Picture& expect,
                                             int tolerance = 0)
{
    if (!image)
        return ::testing::AssertionFailure() << "no image";
    if (image->mWidth != expect.w || image->mHeight != expect.h)
        return ::testing::AssertionFailure() << "size " << image->mWidth << "x" << image->mHeight << " want "
                                             << expect.w << "x" << expect.h;
    // Compares all four bytes of each pixel, alpha included, and reports only the first pixel out
    // of tolerance, with its x and y.
    for (size_t i = 0; i < expect.px.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8) {
            int a = (image->mBits[i] >> shift) & 255, b = (expect.px[i] >> shift) & 255;
            if (std::abs(a - b) > tolerance)
                return ::testing::AssertionFailure()
                       << "pixel " << i << " (" << i % expect.w << "," << i / expect.w << "): " << std::hex
                       << image->mBits[i] << " want " << expect.px[i];
        }
    return ::testing::AssertionSuccess();
}

} // namespace ImageLibTest
