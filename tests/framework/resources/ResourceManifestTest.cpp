// The manifest reader: records, groups, ids and defaults, animation completion, and every error
// with its line and file.
#include "framework/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace Pavo;

namespace {

// Joins the PAVO_TEST_DATA prefix with the manifest fixture folder and the given name. Error texts
// quote this same string, so the tests can rebuild the expected message from it.
std::string ManifestFixture(const std::string& name)
{
    return std::string(PAVO_TEST_DATA) + "/manifest/" + name;
}

// A manifest written to a scratch file; removed with the object.
class ScratchManifest
{
public:
    // mkstemp creates a uniquely named empty file. The descriptor is closed at once, and the file
    // is written again through an ofstream in binary mode. That way the text lands byte for byte,
    // with no newline translation that could shift the line numbers the tests expect.
    explicit ScratchManifest(const std::string& text)
    {
        // mkstemp replaces the six trailing X characters in place. data() hands it a writable
        // buffer, so afterwards pattern holds the real file name.
        std::string pattern = (std::filesystem::temp_directory_path() / "pavo-manifest-XXXXXX").string();
        int fd = mkstemp(pattern.data());
        // Only the descriptor is closed; the file stays on disk so the stream below can reopen it
        // by name.
        if (fd >= 0)
            close(fd);
        mPath = pattern;
        // The temporary ofstream flushes and closes at the end of this statement, so the text is
        // complete before any manager reads the file.
        std::ofstream(mPath, std::ios::binary) << text;
    }
    // The file is deleted when the object leaves scope. In the loops each case's file therefore
    // lives only for its own iteration.
    ~ScratchManifest() { std::filesystem::remove(mPath); }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

std::string Manifest(const std::string& groups)
{
    return "<ResourceManifest>\n" + groups + "</ResourceManifest>\n";
}

// Reads mImageMap directly and returns null for an unknown id, so callers can ASSERT_NE before
// dereferencing. The static_cast treats every entry in the image map as an ImageRes.
ResourceManager::ImageRes* ImageOf(ResourceManager& manager, const std::string& id)
{
    auto it = manager.mImageMap.find(id);
    return it == manager.mImageMap.end() ? nullptr : static_cast<ResourceManager::ImageRes*>(it->second);
}

} // namespace

TEST(ResourceManifest, BadManifestsReportTheirFirstErrorWithLineAndFile)
{
    struct Case
    {
        const char* file;
        const char* text;
        int line; // 0: no line suffix
    };
    // Some distinct faults share one message. TooManyFrames reads as BadAnim does, and a missing
    // or zero SysFont size give the same text.
    const Case cases[] = {
        {"DuplicateOtherGroup.xml", "Resource already defined.", 6},
        {"MissingPath.xml", "No path specified.", 3},
        {"EmptyPath.xml", "No path specified.", 3},
        {"NoGroupId.xml", "No id specified.", 2},
        {"UnknownElement.xml", "Invalid Section 'Music'", 3},
        {"UnknownSection.xml", "Invalid Section 'Group'", 2},
        {"TextInGroup.xml", "Element Not Expected 'stray words'", 4},
        {"TextInManifest.xml", "Element Not Expected 'loose text'", 3},
        {"NotEmpty.xml", "Unexpected element found.", 4},
        {"BadAnim.xml", "Invalid animation type.", 3},
        {"SysFontNoSize.xml", "SysFont needs point size", 3},
        {"SysFontZeroSize.xml", "SysFont needs point size", 3},
        {"TooManyFrames.xml", "Invalid animation type.", 3},
        {"NoStartElement.xml", "Expecting ResourceManifest tag", 3},
        {"WrongRoot.xml", "Expecting ResourceManifest tag", 2},
    };
    for (const Case& c : cases) {
        // Every case hits the same assertions, so the trace names the fixture that failed.
        SCOPED_TRACE(c.file);
        // A fresh manager per case keeps one fixture's error text and partial maps out of the
        // next.
        ResourceManager manager(nullptr);
        EXPECT_FALSE(manager.ReadManifestFile(ManifestFixture(c.file)));
        std::string expected = c.text;
        // Every case in the table has a line above 0, so each expected message includes the line
        // suffix.
        if (c.line > 0)
            expected += " on Line " + std::to_string(c.line);
        expected += " in File '" + ManifestFixture(c.file) + "'";
        EXPECT_EQ(manager.GetErrorText(), expected);
    }
}

// rfind(prefix, 0) returns 0 only when the text starts with prefix. These checks therefore pin the
// start of the message and ignore any line or file suffix after it.
TEST(ResourceManifest, EmptyAndMissingFilesFail)
{
    ResourceManager empty(nullptr);
    EXPECT_FALSE(empty.ReadManifestFile(ManifestFixture("Empty.xml")));
    EXPECT_EQ(empty.GetErrorText().rfind("Expecting ResourceManifest tag", 0), 0u) << empty.GetErrorText();

    ResourceManager missing(nullptr);
    std::string path = ManifestFixture("NoSuchManifest.xml");
    // A nonexistent path must fail with a message that starts with that exact path.
    EXPECT_FALSE(missing.ReadManifestFile(path));
    EXPECT_EQ(missing.GetErrorText().rfind("Resource file not found: " + path, 0), 0u) << missing.GetErrorText();
}

// Ids are kept per kind, so the image "A" and the sound "A" do not collide. A group id that
// appears twice feeds records into one shared list.
TEST(ResourceManifest, ImageAndSoundMayShareAnIdAndGroupsContinue)
{
    ResourceManager manager(nullptr);
    ASSERT_TRUE(manager.ReadManifestFile(ManifestFixture("ImageAndSoundShareId.xml"))) << manager.GetErrorText();
    EXPECT_EQ(manager.mImageMap.count("A"), 1u);
    EXPECT_EQ(manager.mSoundMap.count("A"), 1u);
    // The group named twice is one list, in manifest order.
    ASSERT_EQ(manager.mResGroupMap.size(), 1u);
    // operator[] would insert an empty list for a missing key, but the size check above has
    // already fixed the map at exactly one group.
    const auto& list = manager.mResGroupMap["Common"];
    ASSERT_EQ(list.size(), 2u);
    // Front and back show that records are appended in the order they appear in the manifest,
    // across both group blocks.
    EXPECT_EQ(list.front()->mType, ResourceManager::ResType_Image);
    EXPECT_EQ(list.back()->mType, ResourceManager::ResType_Sound);
    EXPECT_EQ(list.back()->mResGroup, "Common");
}

// The second "A" is refused; it must be neither registered nor left in a group list.
TEST(ResourceManifest, RefusedRecordsLeaveNoTrace)
{
    ResourceManager manager(nullptr);
    EXPECT_FALSE(manager.ReadManifestFile(ManifestFixture("DuplicateOtherGroup.xml")));
    // The first "A" stays; the refused one is in no map and no list (LeakSanitizer checks it is freed).
    ASSERT_EQ(manager.mImageMap.size(), 1u);
    // The path "a" identifies the first definition as the one that was kept.
    EXPECT_EQ(manager.mImageMap["A"]->mPath, "a");
    EXPECT_EQ(manager.mResGroupMap["Common"].size(), 1u);
    // operator[] would create an empty "Game" list if none exists. empty() passes in both cases,
    // so this checks only that the refused record went nowhere.
    EXPECT_TRUE(manager.mResGroupMap["Game"].empty());
}

// SetDefaults gives a path prefix and an id prefix. Later records take them, across group
// boundaries, until another SetDefaults replaces them.
TEST(ResourceManifest, DefaultsGivePathsAndIdsAcrossGroups)
{
    ScratchManifest file(Manifest("<Resources id=\"one\">\n"
                                  "  <SetDefaults path=\"images\\\" idprefix=\"IMG_\"/>\n"
                                  "  <Image path=\"a/b/c.png\"/>\n"
                                  "  <Image id=\"X\" path=\"d.png\" alphaimage=\"d_a\" alphagrid=\"g\"/>\n"
                                  "  <Font id=\"sys\" path=\"!sys:Arial\" size=\"12\"/>\n"
                                  "</Resources>\n"
                                  "<Resources id=\"two\">\n"
                                  "  <Sound path=\"snd/click.wav\"/>\n"
                                  "  <SetDefaults path=\"\" idprefix=\"P/\"/>\n"
                                  "  <Image path=\"e.png\"/>\n"
                                  "  <Image path=\"!program\" id=\"made\"/>\n"
                                  "</Resources>\n"));
    ResourceManager manager(nullptr);
    ASSERT_TRUE(manager.ReadManifestFile(file.Path())) << manager.GetErrorText();

    ASSERT_NE(ImageOf(manager, "IMG_c"), nullptr);
    EXPECT_EQ(ImageOf(manager, "IMG_c")->mPath, "images/a/b/c.png");
    // An explicit id also gets the prefix: "X" becomes "IMG_X".
    ResourceManager::ImageRes* x = ImageOf(manager, "IMG_X");
    ASSERT_NE(x, nullptr);
    // The alpha image and alpha grid names take the default path just as the main path does.
    EXPECT_EQ(x->mAlphaImage, "images/d_a");
    EXPECT_EQ(x->mAlphaGridImage, "images/g");
    // "!" paths stay as they are.
    EXPECT_EQ(manager.mFontMap.at("IMG_sys")->mPath, "Arial");
    // The defaults carry into the next group until changed.
    ASSERT_EQ(manager.mSoundMap.count("IMG_click"), 1u);
    // Written in group "two", snd/click.wav becomes id IMG_click with path images/snd/click.wav,
    // because the first group's defaults still apply.
    EXPECT_EQ(manager.mSoundMap.at("IMG_click")->mPath, "images/snd/click.wav");
    EXPECT_EQ(manager.mSoundMap.at("IMG_click")->mResGroup, "two");
    // An empty default path clears it rather than naming the root folder.
    ASSERT_NE(ImageOf(manager, "Pe"), nullptr);
    // The id prefix "P/" is used verbatim, not as a folder, which gives "Pe" from e.png.
    EXPECT_EQ(ImageOf(manager, "Pe")->mPath, "e.png");
    ASSERT_NE(ImageOf(manager, "Pmade"), nullptr);
    // "!program" plus id "made" gives "Pmade", flagged as made by the program rather than loaded
    // from a path.
    EXPECT_TRUE(ImageOf(manager, "Pmade")->mFromProgram);
    EXPECT_FALSE(ImageOf(manager, "Pe")->mFromProgram);
}

TEST(ResourceManifest, AttributesOfEachKind)
{
    ScratchManifest file(Manifest(
        "<Resources id=\"g\">\n"
        "  <Image id=\"plain\" path=\"p\"/>\n"
        "  <Image id=\"all\" path=\"q\" nopal=\"no\" a4r4g4b4=\"\" a8r8g8b8=\"0\" ddsurface=\"x\" minsubdivide=\"\"\n"
        "         alphacolor=\"0x00ff8040\" variant=\"v1\" rows=\"3px\" cols=\"junk\"/>\n"
        "  <Image id=\"nb\" path=\"r\" nobits=\"false\"/>\n"
        "  <Image id=\"nb3\" path=\"s\" nobits3d=\"\"/>\n"
        "  <Image id=\"nb2\" path=\"t\" nobits2d=\"\"/>\n"
        "  <Sound id=\"s1\" path=\"snd\" volume=\"0.25\" pan=\"-300\"/>\n"
        "  <Sound id=\"s2\" path=\"snd2\"/>\n"
        "  <Font id=\"f1\" path=\"!sys:Tahoma\" size=\"14\" bold=\"\" italic=\"0\"/>\n"
        "  <Font id=\"f2\" path=\"fonts/text.txt\" image=\"fonts/text.png\"/>\n"
        "</Resources>\n"));
    ResourceManager manager(nullptr);
    ASSERT_TRUE(manager.ReadManifestFile(file.Path())) << manager.GetErrorText();

    ResourceManager::ImageRes* plain = ImageOf(manager, "plain");
    // Without nopal an image is palletized by default, and the four format flags default to off.
    EXPECT_TRUE(plain->mPalletize);
    EXPECT_FALSE(plain->mA4R4G4B4 || plain->mA8R8G8B8 || plain->mDDSurface || plain->mMinimizeSubdivisions);
    // An image with no alphacolor, rows or cols gets 0xFFFFFF, one row and one column, and no
    // animation.
    EXPECT_EQ(plain->mAlphaColor, 0xFFFFFFu);
    EXPECT_EQ(plain->mRows, 1);
    EXPECT_EQ(plain->mCols, 1);
    EXPECT_EQ(plain->mAnimInfo.mType, ImageAnimation::ANIM_NONE);

    ResourceManager::ImageRes* all = ImageOf(manager, "all");
    // Presence is what counts, whatever the value says.
    EXPECT_FALSE(all->mPalletize);
    EXPECT_TRUE(all->mA4R4G4B4 && all->mA8R8G8B8 && all->mDDSurface && all->mMinimizeSubdivisions);
    // The hex text 0x00ff8040 is read as a number, upper byte zero included.
    EXPECT_EQ(all->mAlphaColor, 0x00FF8040u);
    EXPECT_EQ(all->mVariant, "v1");
    // rows="3px" yields 3: leading digits are read and the trailing text is ignored.
    EXPECT_EQ(all->mRows, 3);
    // No number reads as 0, and a grid never has fewer than one column.
    EXPECT_EQ(all->mCols, 1);

    // Without a display the program draws in 2-D.
    EXPECT_TRUE(ImageOf(manager, "nb")->mPurgeBits);
    // nobits3d leaves the bits kept, while nobits and nobits2d purge them. nobits="false" still
    // purges, because only presence counts.
    EXPECT_FALSE(ImageOf(manager, "nb3")->mPurgeBits);
    EXPECT_TRUE(ImageOf(manager, "nb2")->mPurgeBits);

    auto* s1 = static_cast<ResourceManager::SoundRes*>(manager.mSoundMap.at("s1"));
    EXPECT_DOUBLE_EQ(s1->mVolume, 0.25);
    EXPECT_EQ(s1->mPanning, -300);
    // The sound id is still -1 after the manifest is read.
    EXPECT_EQ(s1->mSoundId, -1);
    auto* s2 = static_cast<ResourceManager::SoundRes*>(manager.mSoundMap.at("s2"));
    // With no volume attribute the volume is -1.0 and the pan is 0. The sample-manifest test below
    // relies on this when it counts volume >= 0 as "given".
    EXPECT_DOUBLE_EQ(s2->mVolume, -1.0);
    EXPECT_EQ(s2->mPanning, 0);

    auto* f1 = static_cast<ResourceManager::FontRes*>(manager.mFontMap.at("f1"));
    // The "!sys:" prefix sets the system-font flag and is cut from the path. italic="0" still sets
    // italic, and an absent underline stays false.
    EXPECT_TRUE(f1->mSysFont);
    EXPECT_EQ(f1->mPath, "Tahoma");
    EXPECT_EQ(f1->mSize, 14);
    EXPECT_TRUE(f1->mBold);
    EXPECT_TRUE(f1->mItalic);
    EXPECT_FALSE(f1->mUnderline);
    auto* f2 = static_cast<ResourceManager::FontRes*>(manager.mFontMap.at("f2"));
    EXPECT_FALSE(f2->mSysFont);
    // A non-system font keeps its image path exactly as written, since this manifest has no
    // SetDefaults.
    EXPECT_EQ(f2->mImagePath, "fonts/text.png");
}

// Values the sound layer cannot take, and a manifest that stops inside a group, fail the
// manifest with the line they were met on.
TEST(ResourceManifest, CutGroupsAndUnusableSoundValuesAreRefused)
{
    const std::string group = "<ResourceManifest>\n<Resources id=\"g\">\n"
                              "  <Image id=\"a\" path=\"a\"/>\n";
    struct Case
    {
        std::string text;
        const char* error;
        int line;
    };
    // Volume 1e999 overflows to infinity and "nan" is not a number, and both are refused. Pan
    // 10001 is one past 10000, and -99999999999 is outside the int range.
    const Case cases[] = {
        {group, "Unexpected End of File", 4},
        {group + "  <Image id=\"b\" path=\"b\">", "Unexpected End of File", 4},
        {group + "  <Image id=\"b\" path=\"b\"/", "Unexpected End of File", 4}, // the parser's own
        {group + "  <Sound id=\"s\" path=\"s\" volume=\"1e999\"/>\n</Resources></ResourceManifest>",
         "Invalid volume", 4},
        {group + "  <Sound id=\"s\" path=\"s\" volume=\"nan\"/>\n</Resources></ResourceManifest>", "Invalid volume",
         4},
        {group + "  <Sound id=\"s\" path=\"s\" pan=\"10001\"/>\n</Resources></ResourceManifest>", "Invalid pan", 4},
        {group + "  <Sound id=\"s\" path=\"s\" pan=\"-99999999999\"/>\n</Resources></ResourceManifest>",
         "Invalid pan", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScratchManifest file(c.text);
        ResourceManager manager(nullptr);
        EXPECT_FALSE(manager.ReadManifestFile(file.Path()));
        // The whole message must match, line suffix and scratch path included.
        EXPECT_EQ(manager.GetErrorText(), std::string(c.error) + " on Line " + std::to_string(c.line) +
                                              " in File '" + file.Path() + "'");
    }

    // The edges of the ranges are fine.
    ScratchManifest edges(Manifest("<Resources id=\"g\">\n"
                                   "  <Sound id=\"lo\" path=\"a\" pan=\"-10000\" volume=\"0\"/>\n"
                                   "  <Sound id=\"hi\" path=\"b\" pan=\"10000\" volume=\"1.5\"/>\n"
                                   "</Resources>\n"));
    // Pans of exactly -10000 and 10000 pass, and volumes 0 and 1.5 pass, so volume is not capped
    // at 1.
    ResourceManager manager(nullptr);
    ASSERT_TRUE(manager.ReadManifestFile(edges.Path())) << manager.GetErrorText();
    EXPECT_EQ(static_cast<ResourceManager::SoundRes*>(manager.mSoundMap.at("lo"))->mPanning, -10000);
    EXPECT_EQ(static_cast<ResourceManager::SoundRes*>(manager.mSoundMap.at("hi"))->mPanning, 10000);
}

// Loop with cols 4, framedelay 100 and begindelay 500 gives per-frame delays {500,100,100,100},
// summing to 800. Ping-pong with 3 columns gives 4 frames mapped {0,1,2,1}. There begindelay
// replaces the first frame's delay and enddelay the last's: 20+5+5+30 = 60.
TEST(ResourceManifest, AnimationsAreCompleted)
{
    struct Case
    {
        const char* attributes;
        int type;
        int frameCount;
        int frameDelay;
        std::vector<int32_t> perFrame;
        std::vector<int32_t> frameMap;
        int total;
    };
    // Saturation cases: framedelay 99999999999 clamps to 2147483647. Two per-frame delays of
    // 2000000000 add up past the int range, so the total clamps to 2147483647 instead of going
    // negative.
    const Case cases[] = {
        // Ping-pong over max(rows, cols) frames; the written case does not matter.
        {"rows=\"3\" cols=\"2\" anim=\"PingPong\"", ImageAnimation::ANIM_PINGPONG, 4, 1, {}, {0, 1, 2, 1}, 4},
        {"cols=\"4\" anim=\"loop\" framedelay=\"100\" begindelay=\"500\"", ImageAnimation::ANIM_LOOP, 4, 100,
         {500, 100, 100, 100}, {}, 800},
        {"cols=\"3\" anim=\"ONCE\" framedelay=\"10\" enddelay=\"70\"", ImageAnimation::ANIM_ONCE, 3, 10,
         {10, 10, 70}, {}, 90},
        {"cols=\"3\" anim=\"pingpong\" framedelay=\"5\" begindelay=\"20\" enddelay=\"30\"",
         ImageAnimation::ANIM_PINGPONG, 4, 5, {20, 5, 5, 30}, {0, 1, 2, 1}, 60},
        // A frame map sets the frame count; empty items read as 0.
        {"cols=\"4\" anim=\"loop\" framemap=\"1,2,,3,0\" framedelay=\"2\"", ImageAnimation::ANIM_LOOP, 5, 2, {},
         {1, 2, 0, 3, 0}, 10},
        // Per-frame delays are fitted to the frame count; gaps take the frame delay.
        {"cols=\"3\" anim=\"loop\" framedelay=\"7\" perframedelay=\"1,,4,9,9\"", ImageAnimation::ANIM_LOOP, 3, 7,
         {1, 7, 4}, {}, 12},
        // A frame delay below 1 counts as 1; a single-frame ping-pong has no map.
        {"anim=\"pingpong\" framedelay=\"-5\"", ImageAnimation::ANIM_PINGPONG, 1, 1, {}, {}, 1},
        // Huge delays saturate instead of wrapping.
        {"cols=\"3\" anim=\"loop\" framedelay=\"99999999999\"", ImageAnimation::ANIM_LOOP, 3, 2147483647, {}, {},
         2147483647},
        {"cols=\"2\" anim=\"loop\" perframedelay=\"2000000000,2000000000\"", ImageAnimation::ANIM_LOOP, 2, 1,
         {2000000000, 2000000000}, {}, 2147483647},
        // "none" keeps the record plain whatever else is given.
        {"cols=\"3\" anim=\"None\" framedelay=\"9\"", ImageAnimation::ANIM_NONE, 1, 1, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        ScratchManifest file(
            Manifest(std::string("<Resources id=\"g\"><Image id=\"a\" path=\"a\" ") + c.attributes + "/></Resources>"));
        ResourceManager manager(nullptr);
        ASSERT_TRUE(manager.ReadManifestFile(file.Path())) << manager.GetErrorText();
        // Taken by reference, so each field is checked on the stored record itself.
        const ImageAnimation& anim = ImageOf(manager, "a")->mAnimInfo;
        EXPECT_EQ(anim.mType, c.type);
        EXPECT_EQ(anim.mFrameCount, c.frameCount);
        EXPECT_EQ(anim.mFrameDelay, c.frameDelay);
        EXPECT_EQ(anim.mPerFrameDelay, c.perFrame);
        EXPECT_EQ(anim.mFrameMap, c.frameMap);
        EXPECT_EQ(anim.mTotalDuration, c.total);
    }
}

TEST(ResourceManifest, OversizedAnimationsAreRefused)
{
    // 5001 items: one "0" followed by 5000 ",1". That is over the limit that cols="4097" also
    // exceeds, and is checked here for both frame maps and per-frame delays.
    std::string longList = "0";
    for (int i = 0; i < 5000; ++i)
        longList += ",1";
    const std::string cases[] = {"cols=\"4097\" anim=\"loop\"", "anim=\"loop\" framemap=\"" + longList + "\"",
                                 "anim=\"loop\" perframedelay=\"" + longList + "\""};
    for (const std::string& attributes : cases) {
        SCOPED_TRACE(attributes.substr(0, 40));
        ScratchManifest file(
            Manifest("<Resources id=\"g\"><Image id=\"a\" path=\"a\" " + attributes + "/></Resources>"));
        ResourceManager manager(nullptr);
        EXPECT_FALSE(manager.ReadManifestFile(file.Path()));
        EXPECT_EQ(manager.GetErrorText().rfind("Invalid animation type. on Line 2", 0), 0u) << manager.GetErrorText();
    }
}

// Reads the real content manifest four folders above the test data, so a broken or renamed id in
// it fails this test.
TEST(ResourceManifest, TheSampleManifestDeclaresEveryBoundId)
{
    ResourceManager manager(nullptr);
    const std::string path = std::string(PAVO_TEST_DATA) + "/../../../../content/data/properties/resources.xml";
    ASSERT_TRUE(manager.ReadManifestFile(path)) << manager.GetErrorText();
    // The manifest must declare exactly two groups, Common and Game.
    ASSERT_EQ(manager.mResGroupMap.size(), 2u);
    ASSERT_EQ(manager.mResGroupMap.count("Common"), 1u);
    ASSERT_EQ(manager.mResGroupMap.count("Game"), 1u);
    for (const char* id : {"FONT_BUTTON", "FONT_CORBEL", "FONT_DEFAULT", "FONT_HEAD", "FONT_TEXT", "FONT_TEXT_BOLD"}) {
        ASSERT_EQ(manager.mFontMap.count(id), 1u) << id;
        EXPECT_EQ(manager.mFontMap.at(id)->mResGroup, "Common") << id;
    }
    for (const char* id :
         {"IMAGE_BUTTON_CROSS", "IMAGE_BUTTON_SKIP", "IMAGE_BUTTON_SKIP_OVER", "IMAGE_CURSOR_AIM",
          "IMAGE_CURSOR_AIM_HIT", "IMAGE_CURSOR_AIM_MISS", "IMAGE_CURSOR_ARROW", "IMAGE_CURSOR_ARROW_RED",
          "IMAGE_CURSOR_DOOR", "IMAGE_CURSOR_HAND", "IMAGE_CURSOR_HAND2", "IMAGE_CURSOR_ITEM", "IMAGE_CURSOR_MAGNIFIER",
          "IMAGE_DARK_BACK", "IMAGE_FIELD_BORDER", "IMAGE_HINT", "IMAGE_HINT_CIRCLE", "IMAGE_HINT_RECH", "IMAGE_LINE",
          "IMAGE_LOOP", "IMAGE_PARTS"}) {
        ASSERT_NE(ImageOf(manager, id), nullptr) << id;
        EXPECT_EQ(ImageOf(manager, id)->mResGroup, "Common") << id;
    }
    // Every kind the manifest can state appears at least once.
    EXPECT_FALSE(ImageOf(manager, "IMAGE_CURSOR_ARROW")->mAlphaImage.empty());
    EXPECT_FALSE(ImageOf(manager, "IMAGE_CURSOR_AIM")->mAlphaGridImage.empty());
    EXPECT_EQ(ImageOf(manager, "IMAGE_CURSOR_AIM")->mAnimInfo.mType, ImageAnimation::ANIM_PINGPONG);
    EXPECT_EQ(ImageOf(manager, "IMAGE_HINT")->mAnimInfo.mType, ImageAnimation::ANIM_LOOP);
    EXPECT_FALSE(ImageOf(manager, "IMAGE_BUTTON_SKIP")->mPalletize);
    EXPECT_TRUE(ImageOf(manager, "IMAGE_CURSOR_ARROW")->mA4R4G4B4);
    EXPECT_TRUE(ImageOf(manager, "IMAGE_DARK_BACK")->mDDSurface);
    EXPECT_EQ(ImageOf(manager, "IMAGE_CURSOR_ARROW_RED")->mAlphaColor, 0xFF4040u);
    // The variant attribute is read as written.
    EXPECT_EQ(ImageOf(manager, "IMAGE_GAME_LANTERN_DIM")->mVariant, "dim");
    auto font = [&](const char* id) { return static_cast<ResourceManager::FontRes*>(manager.mFontMap.at(id)); };
    EXPECT_TRUE(font("FONT_TEXT_BOLD")->mSysFont);
    // "!ref:" paths, unlike "!sys:", are stored whole and do not set the system-font flag.
    EXPECT_EQ(font("FONT_TEXT")->mPath, "!ref:FONT_DEFAULT");
    EXPECT_FALSE(font("FONT_DEFAULT")->mSysFont);
    // Scans every sound for at least one with a volume given (unset is -1) and at least one with a
    // nonzero pan.
    bool volume = false, pan = false;
    for (const auto& [id, res] : manager.mSoundMap) {
        volume |= static_cast<ResourceManager::SoundRes*>(res)->mVolume >= 0.0;
        pan |= static_cast<ResourceManager::SoundRes*>(res)->mPanning != 0;
    }
    EXPECT_TRUE(volume && pan);
}
