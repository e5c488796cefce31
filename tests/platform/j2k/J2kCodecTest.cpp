// The JPEG 2000 module checked against OpenJPEG's command-line tools: pictures encoded by
// opj_compress must decode to the samples opj_decompress reports.
#include "platform/j2k/J2kCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads the whole file; a file that cannot be opened yields an empty vector, since both iterators
// are at end.
std::vector<uint8_t> ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes the text header and then the raw samples; binary mode keeps the bytes as given.
void WriteFile(const fs::path& p, const std::string& header, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out << header;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Interleaved 8-bit samples with smooth gradients and some noise.
std::vector<uint8_t> MakePicture(int w, int h, int n)
{
    // The seed starts at the same value and moves once per sample, so one size and sample count
    // always give the same picture. Each value is a gradient plus noise from 0 to 15, wrapped to 8
    // bits: x=40, y=28, c=2 gives 200 + 84 + 120 = 404, which becomes 148 plus noise.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * n);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < n; ++c) {
                seed = seed * 1103515245u + 12345u;
                px[(static_cast<size_t>(y) * w + x) * n + c] =
                    static_cast<uint8_t>(x * 5 + y * 3 + c * 60 + ((seed >> 16) & 15));
            }
    return px;
}

// Memory stream for J2K_OpenCustom that counts close calls.
struct MemFile
{
    // The whole encoded file, served through the callbacks.
    std::vector<uint8_t> bytes;
    // Offset of the next read; the seek callback sets it and the read callback moves it on.
    size_t pos = 0;
    // Counts calls to the close callback, so tests can check that J2K_Close calls it exactly once.
    int closes = 0;
};

const J2K_Callbacks kMemCallbacks = {
    [](void* u, int offset) {
        auto* m = static_cast<MemFile*>(u);
        // Seeking exactly to the end is allowed; a negative offset or one past the end returns -1
        // and leaves the position as it was.
        if (offset < 0 || static_cast<size_t>(offset) > m->bytes.size())
            return -1;
        m->pos = static_cast<size_t>(offset);
        return 0;
    },
    [](void* buf, int size, void* u) {
        auto* m = static_cast<MemFile*>(u);
        // A read near the end returns fewer bytes, and 0 at the end: asking for 100 at offset 95
        // of 100 bytes copies 5.
        size_t n = std::min(static_cast<size_t>(size), m->bytes.size() - m->pos);
        std::copy_n(m->bytes.begin() + static_cast<std::ptrdiff_t>(m->pos), n, static_cast<uint8_t*>(buf));
        m->pos += n;
        return static_cast<int>(n);
    },
    [](void* u) { ++static_cast<MemFile*>(u)->closes; },
};

class J2kCodecTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so tmpl then names the directory it made.
        char tmpl[] = "/tmp/j2ktest-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    // Removes the directory and every file the test wrote into it.
    void TearDown() override { fs::remove_all(dir); }

    // Encodes interleaved samples (1, 3 or 4 per pixel) with opj_compress.
    fs::path Encode(const std::vector<uint8_t>& px, int w, int h, int n, const std::string& name,
                    const std::string& extra = "")
    {
        // The extension tells opj_compress which Netpbm format to read: PGM for grey, PPM for RGB,
        // and PAM, which can carry alpha, for four samples.
        fs::path in = dir / (name + (n == 1 ? ".pgm" : n == 3 ? ".ppm" : ".pam"));
        std::string header;
        if (n == 4)
            header = "P7\nWIDTH " + std::to_string(w) + "\nHEIGHT " + std::to_string(h) +
                     "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
        else
            header = std::string(n == 1 ? "P5\n" : "P6\n") + std::to_string(w) + " " + std::to_string(h) +
                     "\n255\n";
        WriteFile(in, header, px);
        // The output name's extension (.j2k or .jp2) chooses a raw codestream or a JP2 file.
        fs::path out = dir / name;
        std::string cmd =
            "opj_compress -i '" + in.string() + "' -o '" + out.string() + "' " + extra + " >/dev/null 2>&1";
        // A failing command is recorded as a test failure, but the path is still returned.
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return out;
    }

    // opj_decompress's samples, interleaved.
    std::vector<uint8_t> Oracle(const fs::path& file, int w, int h, int n, const std::string& extra = "")
    {
        fs::path raw = dir / "oracle.raw";
        std::string cmd = "opj_decompress -i '" + file.string() + "' -o '" + raw.string() + "' " + extra +
                          " >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        // A .raw output holds the components as separate planes, all of component 0 first, then
        // component 1, and so on.
        std::vector<uint8_t> planar = ReadFile(raw);
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * n);
        EXPECT_EQ(planar.size(), px.size());
        // On a size mismatch an empty result makes ExpectPixels fail on the size check instead of
        // reading past the end.
        if (planar.size() != px.size())
            return {};
        size_t plane = static_cast<size_t>(w) * h;
        for (size_t i = 0; i < plane; ++i)
            for (int c = 0; c < n; ++c)
                px[i * n + c] = planar[c * plane + i];
        return px;
    }

    fs::path dir;
};

// Compares decoded BGRA pixels with interleaved samples (grey, RGB or RGBA).
void ExpectPixels(const std::vector<uint8_t>& bgra, const std::vector<uint8_t>& samples, int n)
{
    // Four bytes per decoded pixel must match n samples per pixel.
    ASSERT_EQ(bgra.size() / 4 * n, samples.size());
    for (size_t i = 0; i < bgra.size() / 4; ++i) {
        const uint8_t* s = &samples[i * n];
        // A grey sample is repeated into red, green and blue; alpha is 255 unless the picture has
        // four components. The decoded bytes are in B, G, R, A order.
        uint8_t r = s[0], g = n >= 3 ? s[1] : s[0], b = n >= 3 ? s[2] : s[0], a = n == 4 ? s[3] : 255;
        ASSERT_EQ(bgra[i * 4 + 0], b) << "pixel " << i;
        ASSERT_EQ(bgra[i * 4 + 1], g) << "pixel " << i;
        ASSERT_EQ(bgra[i * 4 + 2], r) << "pixel " << i;
        ASSERT_EQ(bgra[i * 4 + 3], a) << "pixel " << i;
    }
}

TEST_F(J2kCodecTest, VersionPassesTheLoaderCheck)
{
    EXPECT_GE(J2K_getVersion(), 0x120000);
}

TEST_F(J2kCodecTest, LosslessFilesDecodeExactly)
{
    // The name's extension picks codestream or JP2; extra holds opj_compress options: -n sets the
    // number of resolutions and -t the tile size. With no -r the encoding is lossless, so the
    // decode must match exactly.
    struct Case
    {
        const char* name;
        int n;
        const char* extra;
    } cases[] = {
        {"rgb.j2k", 3, "-n 4"},
        {"rgb.jp2", 3, "-n 4"},
        {"grey.jp2", 1, "-n 3"},
        {"rgba.jp2", 4, "-n 2"},
        {"tiled.j2k", 3, "-n 2 -t 16,16"},
    };
    // Odd sizes, so no dimension divides evenly into tiles or levels.
    const int w = 41, h = 29;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> px = MakePicture(w, h, c.n);
        MemFile file{ReadFile(Encode(px, w, h, c.n, c.name, c.extra))};
        void* handle = J2K_OpenCustom(&file, &kMemCallbacks);
        ASSERT_NE(handle, nullptr) << J2K_getErrorStr(J2K_getLastError());
        int iw = 0, ih = 0, comps = 0;
        ASSERT_EQ(J2K_GetInfo(handle, &iw, &ih, &comps), 0);
        EXPECT_EQ(comps, c.n);
        // Level 0 is the full size.
        ASSERT_EQ(J2K_GetResolutionDimensions(handle, 0, &iw, &ih), 0);
        EXPECT_EQ(iw, w);
        EXPECT_EQ(ih, h);
        std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
        // Four bytes per pixel at level 0, with the pitch equal to a packed row.
        ASSERT_EQ(J2K_Decode(handle, out.data(), static_cast<int>(out.size()), "bpp=4,rl=0", w * 4), 0);
        ExpectPixels(out, px, c.n);
        // The stream stays open until J2K_Close, which closes it once.
        EXPECT_EQ(file.closes, 0);
        J2K_Close(handle);
        EXPECT_EQ(file.closes, 1);
    }
}

TEST_F(J2kCodecTest, LossyAndReducedDecodesMatchOpenJpegTools)
{
    const int w = 53, h = 38;
    std::vector<uint8_t> px = MakePicture(w, h, 3);
    // -r 12 makes the encoding lossy, so the expected pixels come from opj_decompress, not from
    // the source picture.
    fs::path file = Encode(px, w, h, 3, "lossy.jp2", "-n 4 -r 12");
    MemFile mem{ReadFile(file)};
    void* handle = J2K_OpenCustom(&mem, &kMemCallbacks);
    ASSERT_NE(handle, nullptr);

    for (int level : {0, 1, 2}) {
        SCOPED_TRACE(level);
        int rw = 0, rh = 0;
        ASSERT_EQ(J2K_GetResolutionDimensions(handle, level, &rw, &rh), 0);
        // Each level halves the size, rounding up: a width of 53 becomes 27 at level 1 and 14 at
        // level 2, a height of 38 becomes 19 and 10.
        EXPECT_EQ(rw, (w + (1 << level) - 1) >> level);
        EXPECT_EQ(rh, (h + (1 << level) - 1) >> level);
        // opj_decompress's -r discards that many levels, the same as rl.
        std::vector<uint8_t> expect = Oracle(file, rw, rh, 3, "-r " + std::to_string(level));
        // A pitch wider than the row leaves the padding bytes alone.
        int pitch = rw * 4 + 8;
        // Filling with 0xEE shows any byte the decoder writes into the padding.
        std::vector<uint8_t> out(static_cast<size_t>(pitch) * rh, 0xEE);
        std::string options = "bpp=4,rl=" + std::to_string(level);
        ASSERT_EQ(J2K_Decode(handle, out.data(), static_cast<int>(out.size()), options.c_str(), pitch), 0);
        std::vector<uint8_t> packed;
        for (int y = 0; y < rh; ++y) {
            // Copies only the rw * 4 pixel bytes of each row, skipping the padding.
            packed.insert(packed.end(), out.begin() + y * pitch, out.begin() + y * pitch + rw * 4);
            for (int i = rw * 4; i < pitch; ++i)
                ASSERT_EQ(out[static_cast<size_t>(y) * pitch + i], 0xEE);
        }
        ExpectPixels(packed, expect, 3);
    }
    int rw, rh;
    // Four resolutions give levels 0 to 3, so level 4 is refused.
    EXPECT_NE(J2K_GetResolutionDimensions(handle, 4, &rw, &rh), 0);
    EXPECT_EQ(J2K_getLastError(), J2K_ERR_RESOLUTION);
    J2K_Close(handle);
}

TEST_F(J2kCodecTest, PicturesTooLargeToHoldWholeDecodeBandByBandAlike)
{
    // 1100 x 700 RGB under a 4 MB working budget: more 32-bit samples than the decoder holds at
    // once, so it decodes areas (bands of rows cut into columns, as a band alone costs a strip of
    // code-blocks at every level); a lossy file, so every area's edges meet the wavelet filters
    // of its neighbours; one tile, and tiles that the areas cut across; full and half size.
    Pavo::SetJ2KDecodeBudget(4u << 20);
    // The destructor sets the budget back to 0 even when an ASSERT leaves the test early, so later
    // tests are not held to 4 MB.
    struct Restore
    {
        ~Restore() { Pavo::SetJ2KDecodeBudget(0); }
    } restore;
    const int w = 1100, h = 700;
    std::vector<uint8_t> px = MakePicture(w, h, 3);
    // The second encoding uses 1000 x 300 tiles, which cut the picture into widths of 1000 and 100
    // and heights of 300, 300 and 100.
    for (const char* extra : {"-n 5 -r 20", "-n 3 -r 10 -t 1000,300"}) {
        SCOPED_TRACE(extra);
        fs::path file = Encode(px, w, h, 3, "big.j2k", extra);
        std::vector<uint8_t> expect = Oracle(file, w, h, 3);
        MemFile mem{ReadFile(file)};
        void* handle = J2K_OpenCustom(&mem, &kMemCallbacks);
        ASSERT_NE(handle, nullptr);
        std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
        ASSERT_EQ(J2K_Decode(handle, out.data(), static_cast<int>(out.size()), "bpp=4", w * 4), 0);
        ExpectPixels(out, expect, 3);
        // Half size holds fewer samples than the budget: a quarter of it keeps the areas.
        Pavo::SetJ2KDecodeBudget(1u << 20);
        // Half size rounds up: 550 x 350. At 4 bytes per sample that is 2.31 MB against 9.24 MB at
        // full size, so only the 1 MB budget still forces areas.
        const int hw = (w + 1) / 2, hh = (h + 1) / 2;
        std::vector<uint8_t> half(static_cast<size_t>(hw) * hh * 4);
        ASSERT_EQ(J2K_Decode(handle, half.data(), static_cast<int>(half.size()), "bpp=4,rl=1", hw * 4), 0);
        ExpectPixels(half, Oracle(file, hw, hh, 3, "-r 1"), 3);
        // The 4 MB budget goes back for the next encoding's full-size decode.
        Pavo::SetJ2KDecodeBudget(4u << 20);
        J2K_Close(handle);
    }
}

TEST_F(J2kCodecTest, ThreeBytePixels)
{
    const int w = 17, h = 9;
    std::vector<uint8_t> px = MakePicture(w, h, 3);
    MemFile mem{ReadFile(Encode(px, w, h, 3, "small.j2k", "-n 2"))};
    void* handle = J2K_OpenCustom(&mem, &kMemCallbacks);
    ASSERT_NE(handle, nullptr);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
    // bpp=3 gives three bytes per pixel with no alpha; the encoding is lossless, so only the red
    // and blue swap needs checking.
    ASSERT_EQ(J2K_Decode(handle, out.data(), static_cast<int>(out.size()), "bpp=3", w * 3), 0);
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
        ASSERT_EQ(out[i * 3 + 0], px[i * 3 + 2]);
        ASSERT_EQ(out[i * 3 + 2], px[i * 3 + 0]);
    }
    J2K_Close(handle);
}

TEST_F(J2kCodecTest, DecodeRefusesBadCalls)
{
    const int w = 16, h = 16;
    MemFile mem{ReadFile(Encode(MakePicture(w, h, 3), w, h, 3, "x.j2k", "-n 2"))};
    void* handle = J2K_OpenCustom(&mem, &kMemCallbacks);
    ASSERT_NE(handle, nullptr);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    int size = static_cast<int>(out.size());
    struct Case
    {
        int size;
        const char* options;
        int pitch;
        int error;
    } cases[] = {
        {size - 1, "bpp=4,rl=0", w * 4, J2K_ERR_BUFFER}, {size, "bpp=4,rl=0", w * 4 - 1, J2K_ERR_BUFFER},
        {size, "bpp=2", w * 4, J2K_ERR_OPTIONS},         {size, "bpp=4,zoom=2", w * 4, J2K_ERR_OPTIONS},
        {size, "bpp=", w * 4, J2K_ERR_OPTIONS},          {size, "bpp=4,rl=5", w * 4, J2K_ERR_RESOLUTION},
        {size, "bpp=4,rl=-1", w * 4, J2K_ERR_OPTIONS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(J2K_Decode(handle, out.data(), c.size, c.options, c.pitch), c.error);
        EXPECT_EQ(J2K_getLastError(), c.error);
        // Each code must have its own text, different from the one given for the unknown code
        // 12345.
        EXPECT_STRNE(J2K_getErrorStr(c.error), J2K_getErrorStr(12345));
    }
    // After refused calls the same handle still decodes.
    EXPECT_EQ(J2K_Decode(handle, out.data(), size, "bpp=4,rl=0", w * 4), 0);
    J2K_Close(handle);
}

TEST_F(J2kCodecTest, BrokenStreamsAreRefused)
{
    const int w = 32, h = 24;
    std::vector<uint8_t> good = ReadFile(Encode(MakePicture(w, h, 3), w, h, 3, "g.jp2", "-n 3"));
    // The file must be longer than the 20-byte cut used below.
    ASSERT_GT(good.size(), 200u);

    MemFile junk{std::vector<uint8_t>(100, 0x42)};
    EXPECT_EQ(J2K_OpenCustom(&junk, &kMemCallbacks), nullptr);
    EXPECT_EQ(J2K_getLastError(), J2K_ERR_FORMAT);
    MemFile empty{};
    EXPECT_EQ(J2K_OpenCustom(&empty, &kMemCallbacks), nullptr);
    MemFile headerOnly{std::vector<uint8_t>(good.begin(), good.begin() + 20)};
    EXPECT_EQ(J2K_OpenCustom(&headerOnly, &kMemCallbacks), nullptr);
    // Without callbacks the open fails with the argument error, even on a stream it could read.
    EXPECT_EQ(J2K_OpenCustom(&junk, nullptr), nullptr);
    EXPECT_EQ(J2K_getLastError(), J2K_ERR_ARGUMENT);

    // Every truncation either fails to open or decodes to an answer without running off its buffer.
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    // Cuts every 7 bytes from 0, the first being an empty stream.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        MemFile part{std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut))};
        if (void* handle = J2K_OpenCustom(&part, &kMemCallbacks)) {
            J2K_Decode(handle, out.data(), static_cast<int>(out.size()), "bpp=4,rl=0", w * 4);
            J2K_Close(handle);
        }
    }
    J2K_Close(nullptr); // harmless
}

TEST_F(J2kCodecTest, OpenFileReadsFromDisk)
{
    const int w = 20, h = 12;
    std::vector<uint8_t> px = MakePicture(w, h, 1);
    fs::path file = Encode(px, w, h, 1, "disk.j2k", "-n 2");
    // On POSIX, fs::path::c_str() gives a const char*, as J2K_OpenFile takes.
    void* handle = J2K_OpenFile(file.c_str());
    ASSERT_NE(handle, nullptr);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    ASSERT_EQ(J2K_Decode(handle, out.data(), static_cast<int>(out.size()), "bpp=4,rl=0", w * 4), 0);
    ExpectPixels(out, px, 1);
    J2K_Close(handle);
    // Names are Windows names: any case, backslashes.
    handle = J2K_OpenFile((dir.string() + "\\DISK.J2K").c_str());
    EXPECT_NE(handle, nullptr);
    J2K_Close(handle);
    EXPECT_EQ(J2K_OpenFile((dir / "missing.j2k").c_str()), nullptr);
    // A missing file is a read error, not a format error.
    EXPECT_EQ(J2K_getLastError(), J2K_ERR_READ);
}

} // namespace

#include "platform/win32/WinModule.h"

namespace {

TEST(J2kModuleTest, ExportsTheDecoratedNamesAndHonoursAbsentModules)
{
    Pavo::RegisterJ2KCodecModule();
    Pavo::RegisterJ2KCodecModule(); // idempotent
    // Clearing the variable keeps a value set outside the test from hiding the module.
    unsetenv("PAVO_ABSENT_MODULES");
    // The name is given in upper case, so module names are matched without regard to case.
    HMODULE module = LoadLibraryA("J2K-CODEC.DLL");
    ASSERT_NE(module, nullptr);
    const char* names[] = {"_J2K_getVersion@0", "_J2K_OpenCustom@8",   "_J2K_OpenFile@4",
                           "_J2K_Close@4",      "_J2K_GetInfo@16",     "_J2K_GetResolutionDimensions@16",
                           "_J2K_Decode@20",    "_J2K_getLastError@0", "_J2K_getErrorStr@4"};
    for (const char* name : names)
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    // Only decorated names are exported; the plain name is not found.
    EXPECT_EQ(GetProcAddress(module, "J2K_getVersion"), nullptr);
    auto version = reinterpret_cast<int (*)()>(GetProcAddress(module, "_J2K_getVersion@0"));
    EXPECT_GE(version(), 0x120000);
    FreeLibrary(module);

    // Once the module is listed as absent, LoadLibraryA refuses it even though it is registered.
    setenv("PAVO_ABSENT_MODULES", "j2k-codec.dll", 1);
    EXPECT_EQ(LoadLibraryA("j2k-codec.dll"), nullptr);
    // Cleared again so later tests can load the module.
    unsetenv("PAVO_ABSENT_MODULES");
}

} // namespace
