// The ".ptc" reader through the library's open call: what opens, what is refused, the walk of
// folders with one cursor per level, and loading emitters by name.
#include "MagicTestSupport.h"

#include "platform/magic/Magic.h"
#include "platform/magic/MagicCounters.h"
#include "platform/magic/PtcDefinition.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A root emitter "top" whose type has one disc texture, then folder "outer" holding "a", "inner"
// (with "b") and "c", then an empty folder. The whole-line and trailing "#" comments must be
// skipped, or the open in the tests below would fail.
const char* kNested = R"(PTC1
# a comment line
emitter top   # trailing comment
  type t
    texture disc 8 FFFFFF
  end
end
folder outer
  emitter a
  end
  folder inner
    emitter b
    end
  end
  emitter c
  end
end
folder empty
end
)";

// EXPECT rather than ASSERT: a failed open is recorded and the test goes on with the zero handle
// instead of returning from this helper.
HM_FILE Open(const std::string& path)
{
    HM_FILE file = 0;
    EXPECT_EQ(Magic_OpenFile(path.c_str(), &file), MAGIC_SUCCESS) << path;
    return file;
}

// Restarts the walk of the current folder with FindFirst and follows FindNext until it gives null.
// Entries without the MAGIC_FIND_EMITTER bit are folders and get a trailing "/", e.g. "outer/".
std::vector<std::string> Names(HM_FILE file)
{
    std::vector<std::string> names;
    MAGIC_FIND_DATA data;
    for (const char* name = Magic_FindFirst(file, &data, MAGIC_FIND_ALL); name; name = Magic_FindNext(file, &data))
        names.push_back(std::string(name) + ((data.type & MAGIC_FIND_EMITTER) ? "" : "/"));
    return names;
}

// Writes a width-by-height BGRA picture whose every pixel is a function of its index alone, so a
// test can recompute the expected pixel at any place.
void WritePng(const std::string& path, int width, int height)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    // The int index is converted to unsigned, so the product wraps modulo 2^32; the shift by 8
    // leaves 24 bits for the colour under the opaque alpha byte.
    for (int i = 0; i < width * height; ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;
    // Row stride 0 tells libpng the rows are packed, width pixels each; no colormap is needed for
    // BGRA.
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr));
}

} // namespace

TEST(PtcFile, RefusesBadFiles)
{
    PtcScratch scratch;
    // Nine nested folders, each closed in turn, which the reader must refuse as too deep;
    // kNested's two levels open fine.
    const std::string deep = [] {
        std::string s = "PTC1\n";
        for (int i = 0; i < 9; ++i)
            s += "folder f" + std::to_string(i) + "\n";
        for (int i = 0; i < 9; ++i)
            s += "end\n";
        return s;
    }();
    const std::string manyTypes = [] {
        std::string s = "PTC1\nemitter e\n";
        for (int i = 0; i < 17; ++i)
            s += "type t\nend\n";
        return s + "end\n";
    }();
    const std::string manyTextures = [] {
        std::string s = "PTC1\nemitter e\ntype t\n";
        for (int i = 0; i < 51; ++i)
            s += "texture disc 2 FFFFFF\n";
        return s + "end\nend\n";
    }();
    // Worked limits: "sheet wider than 2048" is 4 × 512 + 1 = 2049 pixels. "NUL byte" passes
    // length 20 so the string keeps the \0 and the "\nend\n" after it. "file over 1 MiB" is 5 +
    // 1048576 bytes.
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"no magic line", "emitter e\nend\n"},
        {"other version", "PTC2\n"},
        {"unknown keyword", "PTC1\nsparkle x\n"},
        {"block not closed", "PTC1\nfolder f\n"},
        {"end without block", "PTC1\nend\n"},
        {"folders too deep", deep},
        {"name of 64 bytes", "PTC1\nemitter " + std::string(64, 'n') + "\nend\n"},
        {"type outside an emitter", "PTC1\ntype t\nend\n"},
        {"17 types", manyTypes},
        {"51 textures", manyTextures},
        {"frame larger than 512", "PTC1\nemitter e\ntype t\ntexture disc 513 FFFFFF\nend\nend\n"},
        {"sheet wider than 2048", "PTC1\nemitter e\ntype t\ntexture disc 512 FFFFFF\ntexture disc 512 FF0000\n"
                                  "texture disc 512 00FF00\ntexture disc 512 0000FF\ntexture disc 1 FFFFFF\nend\nend\n"},
        {"png name with a separator", "PTC1\nemitter e\ntype t\ntexture png ../x.png\nend\nend\n"},
        {"png name with a colon", "PTC1\nemitter e\ntype t\ntexture png c:x.png\nend\nend\n"},
        {"missing png", "PTC1\nemitter e\ntype t\ntexture png none.png\nend\nend\n"},
        {"bad number", "PTC1\nemitter e\nlength 1x\nend\n"},
        {"infinite number", "PTC1\nemitter e\nlength inf\nend\n"},
        {"life upside down", "PTC1\nemitter e\ntype t\nlife 2 1\nend\nend\n"},
        {"bad colour", "PTC1\nemitter e\ntype t\ncolor FFF 000000\nend\nend\n"},
        {"NUL byte", std::string("PTC1\nemitter e\0\nend\n", 20)},
        {"file over 1 MiB", "PTC1\n" + std::string(1 << 20, '#')},
    };
    // Every case overwrites the same bad.ptc. The handle starts at 77, so the check for 0 proves a
    // refused open clears it rather than leaving it untouched.
    for (const auto& c : cases) {
        HM_FILE file = 77;
        EXPECT_NE(Magic_OpenFile(scratch.Write("bad.ptc", c.text).c_str(), &file), MAGIC_SUCCESS) << c.name;
        EXPECT_EQ(file, 0) << c.name;
    }
    HM_FILE file = 77;
    // A file that is not there must give MAGIC_ERROR itself, where the cases above only have to
    // differ from success.
    EXPECT_EQ(Magic_OpenFile((scratch.Root() + "/absent.ptc").c_str(), &file), MAGIC_ERROR);
    EXPECT_EQ(file, 0);
}

TEST(PtcFile, WalksFoldersWithOneCursorPerLevel)
{
    PtcScratch scratch;
    HM_FILE file = Open(scratch.Write("nested.ptc", kNested));
    // Only the root's entries are listed; "a", "b" and "c" stay inside their folders.
    EXPECT_EQ(Names(file), (std::vector<std::string>{"top", "outer/", "empty/"}));

    // A nested walk leaves the parent's place: after "outer" the next entry is "empty".
    MAGIC_FIND_DATA data;
    ASSERT_STREQ(Magic_FindFirst(file, &data, MAGIC_FIND_ALL), "top");
    ASSERT_STREQ(Magic_FindNext(file, &data), "outer");
    EXPECT_EQ(data.type & MAGIC_FIND_EMITTER, 0);
    ASSERT_EQ(Magic_SetCurrentFolder(file, "outer"), MAGIC_SUCCESS);
    EXPECT_EQ(Names(file), (std::vector<std::string>{"a", "inner/", "c"}));
    // Going back up restores the root's own cursor, still on "outer", so the next FindNext
    // continues with "empty" rather than starting over.
    ASSERT_EQ(Magic_SetCurrentFolder(file, ".."), MAGIC_SUCCESS);
    ASSERT_STREQ(Magic_FindNext(file, &data), "empty");
    EXPECT_EQ(Magic_FindNext(file, &data), nullptr);

    // ".." at the root stays at the root; an unknown folder changes nothing.
    EXPECT_EQ(Magic_SetCurrentFolder(file, ".."), MAGIC_SUCCESS);
    EXPECT_EQ(Magic_SetCurrentFolder(file, "nowhere"), MAGIC_ERROR);
    // The failed change left the current folder at the root, whose walk still begins with "top".
    EXPECT_EQ(Names(file).front(), "top");
    // Only mode 3 enumerates.
    EXPECT_EQ(Magic_FindFirst(file, &data, 1), nullptr);
    EXPECT_EQ(Magic_CloseFile(file), MAGIC_SUCCESS);
    // Once closed, the handle is stale and enumerates nothing.
    EXPECT_EQ(Magic_FindFirst(file, &data, MAGIC_FIND_ALL), nullptr);
}

TEST(PtcFile, LoadsEmittersOfTheCurrentFolderByExactName)
{
    PtcScratch scratch;
    HM_FILE file = Open(scratch.Write("nested.ptc", kNested));
    // 99 is a sentinel: the failed load must reset it to 0. "a" lives in "outer", and the current
    // folder is still the root.
    HM_EMITTER e = 99;
    EXPECT_EQ(Magic_LoadEmitter(file, "a", &e), MAGIC_ERROR); // inside "outer" only
    EXPECT_EQ(e, 0);
    // Names match case-sensitively: "TOP" does not find "top".
    EXPECT_EQ(Magic_LoadEmitter(file, "TOP", &e), MAGIC_ERROR);
    ASSERT_EQ(Magic_LoadEmitter(file, "top", &e), MAGIC_SUCCESS);
    HM_EMITTER second = 0;
    ASSERT_EQ(Magic_LoadEmitter(file, "top", &second), MAGIC_SUCCESS);
    EXPECT_GT(e, 0);
    EXPECT_NE(second, e); // a new instance each time
    ASSERT_EQ(Magic_SetCurrentFolder(file, "outer"), MAGIC_SUCCESS);
    HM_EMITTER a = 0;
    EXPECT_EQ(Magic_LoadEmitter(file, "a", &a), MAGIC_SUCCESS);
    // Three emitters came from this file: "top" twice and "a" once, so closing must lower the
    // count by exactly three.
    const int32_t before = MagicEmitterCount();
    // Closing frees every emitter the file made; their handles go stale and are not reused.
    EXPECT_EQ(Magic_CloseFile(file), MAGIC_SUCCESS);
    EXPECT_EQ(MagicEmitterCount(), before - 3);
    // The stale handle reports no types and does not update.
    EXPECT_EQ(Magic_GetParticlesTypeCount(e), 0);
    EXPECT_FALSE(Magic_Update(e, 10));
    HM_FILE again = Open(scratch.Write("nested.ptc", kNested));
    HM_EMITTER fresh = 0;
    ASSERT_EQ(Magic_LoadEmitter(again, "top", &fresh), MAGIC_SUCCESS);
    // Handles only grow after a close: the new emitter and file both get larger numbers than the
    // freed ones.
    EXPECT_GT(fresh, a);
    EXPECT_GT(again, file);
    Magic_CloseFile(again);
}

TEST(PtcFile, SheetFractionsGiveEveryFrameItsExactPlace)
{
    PtcScratch scratch;
    // 39 × 22 pixels, cut by "3 2" into three columns of 13 and two rows of 11, giving six frames;
    // the star adds a seventh, so type 0 has seven textures.
    WritePng(scratch.Root() + "/cells.png", 3 * 13, 2 * 11);
    HM_FILE file = Open(scratch.Write("sheet.ptc", "PTC1\nemitter e\n"
                                                   "type many\ntexture png cells.png 3 2\ntexture star 7 FFFF00\nend\n"
                                                   "type one\ntexture ring 20 80FF0000\nend\n"
                                                   "end\n"));
    HM_EMITTER e = 0;
    ASSERT_EQ(Magic_LoadEmitter(file, "e", &e), MAGIC_SUCCESS);
    ASSERT_EQ(Magic_LockParticlesType(e, 0), MAGIC_SUCCESS);
    ASSERT_EQ(Magic_GetTextureCount(), 7);
    int x = 0;
    // Frames sit side by side in one row: left edges 0, 13, 26, …, 65, and 78 for the 7-pixel
    // star. The height 11 pads to 16.
    for (int i = 0; i < 7; ++i) {
        const MAGIC_TEXTURE* t = Magic_GetTexture(i);
        ASSERT_NE(t, nullptr);
        const int w = i < 6 ? 13 : 7;
        EXPECT_EQ(t->frameWidth, w);
        EXPECT_EQ(t->frameHeight, i < 6 ? 11 : 7);
        EXPECT_EQ(t->sheetWidth, 128); // 6 x 13 + 7 = 85, padded to a power of two
        EXPECT_EQ(t->sheetHeight, 16);
        // The sheet sizes are powers of two, so x/128 and 11/16 are exact binary fractions and the
        // truncating casts land on whole pixels, not one below.
        EXPECT_EQ(static_cast<int>(static_cast<float>(t->sheetWidth) * t->left), x) << i;
        EXPECT_EQ(static_cast<int>(static_cast<float>(t->sheetHeight) * t->top), 0);
        EXPECT_EQ(static_cast<int>((t->right - t->left) * static_cast<float>(t->sheetWidth)), w) << i;
        EXPECT_EQ(static_cast<int>((t->bottom - t->top) * static_cast<float>(t->sheetHeight)), t->frameHeight);
        x += w;
    }
    // The PNG's cells are read left to right, top to bottom: cell 4 is row 1, column 1.
    const uint32_t* cell4 = reinterpret_cast<const uint32_t*>(Magic_GetTexture(4)->data + MAGIC_TEXTURE_HEADER_BYTES);
    // With three columns, cell 4 is row 4 / 3 = 1, column 4 % 3 = 1. Its first pixel is at y 11, x
    // 13 of the 39-wide picture: index 442.
    const int source = (11 + 0) * 39 + 13; // first pixel of that cell in the whole picture
    EXPECT_EQ(cell4[0], 0xFF000000u | static_cast<uint32_t>(source * 2654435761u >> 8));
    EXPECT_EQ(Magic_GetTexture(7), nullptr);
    Magic_UnlockParticlesType();

    // One frame: the sheet is the frame.
    ASSERT_EQ(Magic_LockParticlesType(e, 1), MAGIC_SUCCESS);
    // A single 20-pixel frame keeps a 20 × 20 sheet, not padded to 32, and spans it fully, so
    // right is exactly 1.
    const MAGIC_TEXTURE* ring = Magic_GetTexture(0);
    EXPECT_EQ(ring->sheetWidth, 20);
    EXPECT_EQ(ring->sheetHeight, 20);
    EXPECT_EQ(ring->right, 1.0f);
    const uint32_t* px = reinterpret_cast<const uint32_t*>(ring->data + MAGIC_TEXTURE_HEADER_BYTES);
    // The check expects the corner pixel's low 24 bits to be FF0000, and the centre alpha to be at
    // most 0x80.
    EXPECT_EQ(px[0] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_LE(px[10 * 20 + 10] >> 24, 0x80u);
    Magic_UnlockParticlesType();
    // Nothing locked: nothing to read.
    EXPECT_EQ(Magic_GetTextureCount(), 0);
    EXPECT_EQ(Magic_GetTexture(0), nullptr);
    EXPECT_EQ(Magic_GetNextParticle(), nullptr);
    Magic_CloseFile(file);
}

TEST(PtcFile, SameFramesHaveOneIdentityAcrossEmittersAndFiles)
{
    PtcScratch scratch;
    const std::string text = "PTC1\nemitter e\ntype t\ntexture disc 8 FFFFFF\ntexture star 8 FFFFFF\nend\nend\n"
                             "emitter f\ntype u\ntexture disc 8 FFFFFF\ntexture disc 9 FFFFFF\nend\nend\n";
    HM_FILE one = Open(scratch.Write("one.ptc", text));
    HM_FILE two = Open(scratch.Write("two.ptc", text));
    // Loads a new emitter each call, locks its type 0 and collects each texture's identity in
    // order; return codes are ignored, so a failed load shows up as an empty or wrong list.
    auto ids = [](HM_FILE file, const char* name) {
        HM_EMITTER e = 0;
        Magic_LoadEmitter(file, name, &e);
        Magic_LockParticlesType(e, 0);
        std::vector<int> out;
        for (int i = 0; i < Magic_GetTextureCount(); ++i)
            out.push_back(Magic_GetTexture(i)->identity);
        Magic_UnlockParticlesType();
        return out;
    };
    const auto e1 = ids(one, "e");
    const auto f1 = ids(one, "f");
    EXPECT_EQ(ids(two, "e"), e1);
    // "disc 8 FFFFFF" appears in both emitters and shares one identity. The star and "disc 9" are
    // different frames, so their identities differ from each other and from the disc.
    EXPECT_EQ(e1[0], f1[0]);
    EXPECT_NE(e1[1], f1[1]);
    EXPECT_NE(f1[0], f1[1]);
    Magic_CloseFile(one);
    Magic_CloseFile(two);
}

TEST(PtcFile, TexturesOfAFileAreBoundedAndAFileOverIsRefusedWithOneLine)
{
    PtcScratch scratch;
    const size_t limit = Pavo::Magic::kMaxTextureBytesPerFile;
    // One 512 × 512 frame at 4 bytes per pixel is 1 MiB.
    const size_t full = 512 * 512 * 4;
    // Full-size frames of distinct colours, four to a type (the widest sheet).
    auto discs = [](int count, int first) {
        std::string s;
        for (int i = 0; i < count; ++i) {
            if (i % 4 == 0)
                s += "type t" + std::to_string(first + i) + "\n";
            char colour[8];
            std::snprintf(colour, sizeof colour, "%06X", first + i);
            s += "texture disc 512 " + std::string(colour) + "\n";
            if (i % 4 == 3 || i == count - 1)
                s += "end\n";
        }
        return s;
    };
    // With the 16 MiB limit that the messages name, fit is 16 full-size frames.
    const int fit = static_cast<int>(limit / full);
    // Up to the limit, and lines that repeat a frame already made count once.
    const std::string upTo = "PTC1\nemitter e\n" + discs(fit, 0) + "type again\ntexture disc 512 000000\nend\nend\n";
    HM_FILE file = Open(scratch.Write("full.ptc", upTo));
    Magic_CloseFile(file);

    struct Case
    {
        const char* name;
        std::string text;
        std::string reason;
    };
    WritePng(scratch.Root() + "/big.png", 1024, 1024);
    const int lines = 2 + fit + (fit + 3) / 4 * 2;
    const Case cases[] = {
        {"one pixel more", "PTC1\nemitter e\n" + discs(fit, 0) + "type more\ntexture ring 1 FFFFFF\nend\nend\n",
         "line " + std::to_string(lines + 2) + ": textures of the file over 16 MiB"},
        {"64 full-size frames", "PTC1\nemitter e\n" + discs(64, 100) + "end\n",
         "line " + std::to_string(lines + 2) + ": textures of the file over 16 MiB"},
        {"a PNG that decodes past it", "PTC1\nemitter e\n" + discs(fit - 3, 0) + "type p\ntexture png big.png 2 2\nend\nend\n",
         "line " + std::to_string(2 + (fit - 3) + (fit - 3 + 3) / 4 * 2 + 2) +
             ": textures of the file over 16 MiB at PNG " + scratch.Root() + "/big.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.Write("over.ptc", c.text);
        ::testing::internal::CaptureStderr();
        HM_FILE over = 77;
        EXPECT_EQ(Magic_OpenFile(path.c_str(), &over), MAGIC_ERROR);
        EXPECT_EQ(over, 0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "magic: cannot open " + path + ": " + c.reason + "\n");
    }
    // Neither the closed file nor any refused open leaves an emitter behind.
    EXPECT_EQ(MagicEmitterCount(), 0);
}
