// The resource manager's loaders with real parts: the application and its display in a headless
// window (images are surface images), the sound manager over the DirectSound stand-in with sounds
// made by sox, system fonts and a bitmap font made by the font generator.
#include "framework/resources/ResourceManager.h"

#include "framework/app/PavoAppBase.h"
#include "framework/base/Profiler.h"
#include "framework/audio/DSoundManager.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Font.h"
#include "framework/images/DDImage.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ImageLib.h"
#include "platform/dsound/DSound.h"
#include "platform/win32/Win32.h"
#include "platform/win32/WinTime.h"
#include "tests/framework/app/AppTestSupport.h"

#include "tests/support/AppDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

using namespace Pavo;

namespace {

// A bare file name has an empty parent, so there is nothing to create for it.
void MakeParent(const std::string& path)
{
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent);
}

// A picture whose pixel (x, y) is fill(x, y), written as PNG by the image writer.
template <typename Fill>
void WritePng(const std::string& path, int width, int height, Fill fill)
{
    // Pixels are stored row-major at y * width + x as 32-bit values, with alpha in the top byte as
    // the tests read them. An ASSERT inside this helper returns only from the helper, so the
    // calling test goes on after a failed save.
    ImageLib::Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.mBits[y * width + x] = fill(x, y);
    MakeParent(path);
    ASSERT_TRUE(ImageLib::SavePng(&image, path.c_str())) << path;
}

// Makes a 0.05 s, 440 Hz sine at 22050 Hz, mono, 16-bit, without dither. sox must be on the PATH,
// since a non-zero exit status fails the helper.
void WriteWav(const std::string& path)
{
    MakeParent(path);
    std::string command = "sox -D -n -r 22050 -c 1 -b 16 '" + path + "' synth 0.05 sine 440";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The real sound manager, noting the defaults it is given.
class NotingSoundManager : public DSoundManager
{
public:
    using DSoundManager::DSoundManager;
    // Records each id's volume before forwarding, so a test can see exactly which defaults the
    // resource manager sets. Ids it never sets stay absent from the map.
    bool SetDefaultVolume(int id, double volume) override
    {
        mDefaultVolumes[id] = volume;
        return DSoundManager::SetDefaultVolume(id, volume);
    }
    bool SetDefaultPan(int id, int pan) override
    {
        mDefaultPans[id] = pan;
        return DSoundManager::SetDefaultPan(id, pan);
    }
    std::map<int, double> mDefaultVolumes;
    std::map<int, int> mDefaultPans;
};

class ResourceManagerTest : public ::testing::Test
{
protected:
    // The clock is manual so that timing does not vary. The DirectSound module is registered
    // before dsound.dll is loaded so the sound manager has it to work with. The resource manager
    // gets the sound manager explicitly, because it is built apart from the application's own.
    void SetUp() override
    {
        PavoClockSetManual(true);
        ASSERT_TRUE(PavoTest::OpenAppDisplay(L"ResourceManagerTestWindow", hwnd, app, display));

        RegisterDSoundModule();
        dsound = LoadLibraryA("dsound.dll");
        ASSERT_NE(dsound, nullptr);
        sounds = std::make_unique<NotingSoundManager>(hwnd, false);
        ASSERT_TRUE(sounds->IsInitialized());

        manager = std::make_unique<ResourceManager>(app.get());
        manager->SetSoundManager(sounds.get());
    }
    // Teardown runs in reverse of setup. The manager goes first, because destroying it frees its
    // sound slots, and the sound manager goes before its library is unloaded. Shared images are
    // purged and the application's display pointer is cleared before this fixture destroys the
    // display it owns.
    void TearDown() override
    {
        manager.reset();
        sounds.reset();
        if (dsound)
            FreeLibrary(dsound);
        if (app) {
            app->PurgeSharedImages();
            app->mDDInterface = nullptr;
        }
        display.reset();
        app.reset();
        DestroyWindow(hwnd);
    }

    void WriteManifest(const std::string& text) { scratch.Write("resources.xml", text); }
    // Wraps the groups in the manifest's root element, writes the result to the scratch folder and
    // reads it back. It returns false when the manifest is not accepted.
    bool ReadManifest(const std::string& groups)
    {
        WriteManifest("<ResourceManifest>\n" + groups + "</ResourceManifest>\n");
        return manager->ReadManifestFile("resources.xml");
    }
    // at() throws for an unknown id, which fails the test rather than handing back null.
    ResourceManager::ImageRes* ImageRecord(const std::string& id)
    {
        return static_cast<ResourceManager::ImageRes*>(manager->mImageMap.at(id));
    }
    static std::string BitmapFont() { return std::string(PAVO_BINARY_DIR) + "/testdata/fonts/dejavu20.txt"; }

    AppScratch scratch;
    HWND hwnd = nullptr;
    std::unique_ptr<PavoAppBase> app;
    std::unique_ptr<DDInterface> display;
    HMODULE dsound = nullptr;
    std::unique_ptr<NotingSoundManager> sounds;
    std::unique_ptr<ResourceManager> manager;
};

} // namespace

// The alpha companion's red 0xAA is ignored; only its blue byte becomes alpha. For example at
// (3,1), the blue byte is 3*60+1 = 181 = 0xB5, and the base gives red 0x30 and green 0x20, so the
// pixel is 0xB5302000.
TEST_F(ResourceManagerTest, AlphaImageAndAlphaGridGoIntoTheAlphaByte)
{
    // Opaque colour rows; the alpha companion's blue channel carries the alpha.
    WritePng("img/base.png", 4, 2, [](int x, int y) { return 0xFF000000u | ((x * 0x10u) << 16) | ((y * 0x20u) << 8); });
    WritePng("img/base_a.png", 4, 2, [](int x, int y) { return 0xFF000000u | 0x00AA0000u | (x * 60u + y); });
    // Two cells of 2 x 2 side by side; one grid cell applies to both.
    WritePng("img/strip.png", 4, 2, [](int, int) { return 0xFF336699u; });
    // With cols="2", the 4 x 2 strip is two 2 x 2 cells, and the 2 x 2 grid is applied to each of
    // them. Pixel (3,1) therefore takes grid (1,1): 0x80 + 1 = 0x81, giving 0x81336699.
    WritePng("img/grid.png", 2, 2, [](int x, int y) { return 0xFF000000u | ((x ? 0x80u : 0x10u) + y); });
    ASSERT_TRUE(ReadManifest("<Resources id=\"g\">\n"
                             "  <Image id=\"A\" path=\"img/base.png\" alphaimage=\"img/base_a.png\" nopal=\"\"/>\n"
                             "  <Image id=\"G\" path=\"img/strip.png\" alphagrid=\"img/grid.png\" cols=\"2\" "
                             "nopal=\"\"/>\n"
                             "</Resources>\n"))
        << manager->GetErrorText();
    ASSERT_TRUE(manager->LoadGroup("g")) << manager->GetErrorText();

    auto* a = dynamic_cast<MemoryImage*>(manager->RequireImage("A").GetImage());
    ASSERT_NE(a, nullptr);
    // With nopal, the loaded image is a DDImage, and reading its pixels goes through its
    // MemoryImage side.
    EXPECT_NE(dynamic_cast<DDImage*>(a), nullptr);
    uint32_t* bits = a->GetPixels();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bits[y * 4 + x], ((x * 60u + y) << 24) | ((x * 0x10u) << 16) | ((y * 0x20u) << 8))
                << x << "," << y;

    auto* g = dynamic_cast<MemoryImage*>(manager->RequireImage("G").GetImage());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->mNumCols, 2);
    EXPECT_EQ(g->mNumRows, 1);
    bits = g->GetPixels();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bits[y * 4 + x], (((x % 2 ? 0x80u : 0x10u) + y) << 24) | 0x336699u) << x << "," << y;
}

// The strip has fully opaque and fully clear pixels only, so no pixel is partly transparent.
// half.png is all alpha 0x80.
TEST_F(ResourceManagerTest, ImageFlagsHintsAndAnimationReachTheImage)
{
    WritePng("strip.png", 6, 2, [](int x, int) { return x < 3 ? 0xFF112233u : 0x00000000u; });
    WritePng("half.png", 2, 2, [](int, int) { return 0x80FFFFFFu; });
    ASSERT_TRUE(ReadManifest("<Resources id=\"g\">\n"
                             "  <Image id=\"S\" path=\"strip.png\" cols=\"3\" anim=\"loop\" framedelay=\"4\" "
                             "a4r4g4b4=\"\" minsubdivide=\"\"/>\n"
                             "  <Image id=\"P\" path=\"strip.png\" variant=\"pal\" a8r8g8b8=\"\"/>\n"
                             "  <Image id=\"D\" path=\"strip.png\" variant=\"dd\" ddsurface=\"\" nopal=\"\"/>\n"
                             "  <Image id=\"H\" path=\"half.png\" ddsurface=\"\" nopal=\"\"/>\n"
                             "</Resources>\n"))
        << manager->GetErrorText();
    ASSERT_TRUE(manager->LoadGroup("g")) << manager->GetErrorText();

    Image* s = manager->RequireImage("S").GetImage();
    auto* sm = dynamic_cast<MemoryImage*>(s);
    ASSERT_NE(sm, nullptr);
    // S's a4r4g4b4 and minsubdivide attributes together give hint bits 4 and 1; P's a8r8g8b8 gives
    // 8 (checked below).
    EXPECT_EQ(sm->mTextureHints, 4u | 1u);
    ASSERT_NE(s->mAnimation, nullptr);
    // The image gets its own animation object rather than a pointer to the record's mAnimInfo.
    // Three columns at a frame delay of 4 give the total duration of 12.
    EXPECT_NE(s->mAnimation, &ImageRecord("S")->mAnimInfo);
    EXPECT_EQ(s->mAnimation->mType, ImageAnimation::ANIM_LOOP);
    EXPECT_EQ(s->mAnimation->mTotalDuration, 12);
    EXPECT_EQ(s->mNumCols, 3);

    // A variant is a separate shared image of the same file.
    auto* p = dynamic_cast<MemoryImage*>(manager->RequireImage("P").GetImage());
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<Image*>(p), s);
    EXPECT_EQ(p->mTextureHints, 8u);
    EXPECT_EQ(p->mAnimation, nullptr);

    // No partly transparent pixel: the surface is wanted and the memory pixels go.
    auto* d = dynamic_cast<DDImage*>(manager->RequireImage("D").GetImage());
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->mWantDDSurface);
    EXPECT_TRUE(d->mDiscardPixels);
    EXPECT_FALSE(d->IsPalettized());
    // Partly transparent pixels keep their memory copy.
    auto* h = dynamic_cast<DDImage*>(manager->RequireImage("H").GetImage());
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(h->mWantDDSurface);
    EXPECT_FALSE(h->mDiscardPixels);
}

// Both records name base.png with no variant, so they get one shared image. Only the first
// record's alpha is merged: the pixel carries alpha1's 0x40, not alpha2's 0xC0.
TEST_F(ResourceManagerTest, RecordsOfOnePathAndVariantShareOneImageAndItsAlpha)
{
    WritePng("base.png", 2, 1, [](int, int) { return 0xFF0000FFu; });
    WritePng("alpha1.png", 2, 1, [](int, int) { return 0xFF000040u; });
    WritePng("alpha2.png", 2, 1, [](int, int) { return 0xFF0000C0u; });
    ASSERT_TRUE(ReadManifest("<Resources id=\"g\">\n"
                             "  <Image id=\"one\" path=\"base.png\" alphaimage=\"alpha1.png\" nopal=\"\"/>\n"
                             "  <Image id=\"two\" path=\"base.png\" alphaimage=\"alpha2.png\" nopal=\"\"/>\n"
                             "</Resources>\n"))
        << manager->GetErrorText();
    ASSERT_TRUE(manager->LoadGroup("g")) << manager->GetErrorText();
    Image* one = manager->RequireImage("one").GetImage();
    EXPECT_EQ(one, manager->RequireImage("two").GetImage());
    EXPECT_EQ(dynamic_cast<MemoryImage*>(one)->GetPixels()[0], 0x400000FFu);
}

TEST_F(ResourceManagerTest, LoadFailuresNameTheFile)
{
    WritePng("four.png", 4, 4, [](int, int) { return 0xFF000000u; });
    WritePng("three.png", 3, 3, [](int, int) { return 0xFF000000u; });
    struct Case
    {
        const char* element;
        const char* error;
    };
    const Case cases[] = {
        {"<Image id=\"x\" path=\"missing.png\"/>", "Failed to load image: missing.png"},
        {"<Image id=\"x\" path=\"four.png\" alphaimage=\"nothing.png\"/>", "Failed to load image: nothing.png"},
        {"<Image id=\"x\" path=\"four.png\" alphaimage=\"three.png\"/>",
         "AlphaImage size mismatch between four.png and three.png"},
        {"<Image id=\"x\" path=\"four.png\" alphagrid=\"nothing.png\" rows=\"2\"/>", "Failed to load image: nothing.png"},
        {"<Image id=\"x\" path=\"four.png\" alphagrid=\"four.png\" rows=\"2\" cols=\"2\"/>",
         "GridAlphaImage size mismatch between four.png and four.png"},
        {"<Sound id=\"x\" path=\"sounds/none\"/>", "Failed to load sound: sounds/none"},
        {"<Font id=\"x\" path=\"!ref:LATER\"/><Font id=\"LATER\" path=\"!sys:Tahoma\" size=\"9\"/>",
         "Ref font not found: LATER"},
        {"<Font id=\"x\" path=\"fonts/none.txt\"/>", "Failed to load font: fonts/none.txt"},
        {"<Font id=\"x\" path=\"fonts/none.txt\" image=\"fonts/none.png\"/>", "Failed to load font: fonts/none.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // Each case starts from fresh shared images, so every alpha merge runs.
        manager = std::make_unique<ResourceManager>(app.get());
        app->PurgeSharedImages();
        manager->SetSoundManager(sounds.get());
        ASSERT_TRUE(ReadManifest(std::string("<Resources id=\"g\">") + c.element + "</Resources>\n"))
            << manager->GetErrorText();
        EXPECT_FALSE(manager->LoadGroup("g"));
        // Group loads run after the manifest is read: no line or file suffix.
        EXPECT_EQ(manager->GetErrorText(), c.error);
        // A group with a failed record is not marked loaded.
        EXPECT_FALSE(manager->IsGroupLoaded("g"));
    }
}

// Slots are handed out from 0 in manifest order, so CLICK gets 0 and PLAIN gets 1. PLAIN gives
// neither volume nor pan, so no default is recorded for slot 1.
TEST_F(ResourceManagerTest, SoundsTakeSlotsWithTheirDefaultsUntilNoneIsLeft)
{
    WriteWav("sounds/click.wav");
    ASSERT_TRUE(ReadManifest("<Resources id=\"g\">\n"
                             "  <Sound id=\"CLICK\" path=\"sounds/click\" volume=\"0.5\" pan=\"-200\"/>\n"
                             "  <Sound id=\"PLAIN\" path=\"sounds/click\"/>\n"
                             "</Resources>\n"))
        << manager->GetErrorText();
    ASSERT_TRUE(manager->LoadGroup("g")) << manager->GetErrorText();
    int click = manager->RequireSound("CLICK");
    int plain = manager->RequireSound("PLAIN");
    EXPECT_EQ(click, 0);
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(sounds->CountLoadedSounds(), 2);
    // Only the values the manifest gives become the slot's defaults.
    EXPECT_EQ(sounds->mDefaultVolumes, (std::map<int, double>{{click, 0.5}}));
    EXPECT_EQ(sounds->mDefaultPans, (std::map<int, int>{{click, -200}}));

    // Freeing the group empties its slots, and its sound ids are no longer known to RequireSound.
    manager->FreeGroup("g");
    EXPECT_EQ(sounds->CountLoadedSounds(), 0);
    EXPECT_THROW(manager->RequireSound("CLICK"), ResourceManagerException);

    // Every slot taken elsewhere: the manager says so.
    for (int id = 0; id < 256; ++id)
        ASSERT_TRUE(sounds->LoadSoundAt(id, "sounds/click"));
    // With slots 0 to 255 all filled directly through the sound manager, the group's first sound
    // finds no free id.
    EXPECT_FALSE(manager->LoadGroup("g"));
    EXPECT_EQ(manager->GetErrorText(), "Out of free sound ids");
}

// "!sys:" names a system font, a plain path names a bitmap font file, and "!ref:" names another
// font id in the manifest.
TEST_F(ResourceManagerTest, FontsOfEveryKind)
{
    ASSERT_TRUE(ReadManifest("<Resources id=\"g\">\n"
                             "  <Font id=\"SYS\" path=\"!sys:Tahoma\" size=\"12\" bold=\"\" italic=\"\"/>\n"
                             "  <Font id=\"BM\" path=\"" +
                             BitmapFont() +
                             "\"/>\n"
                             "  <Font id=\"REF\" path=\"!ref:BM\"/>\n"
                             "</Resources>\n"))
        << manager->GetErrorText();
    ASSERT_TRUE(manager->LoadGroup("g")) << manager->GetErrorText();
    Font* sys = manager->RequireFont("SYS");
    Font* bm = manager->RequireFont("BM");
    Font* ref = manager->RequireFont("REF");
    EXPECT_TRUE(sys->IsLoaded() && bm->IsLoaded() && ref->IsLoaded());
    // The ref font is a separate Font object that measures exactly like the font it refers to.
    EXPECT_NE(ref, bm);
    EXPECT_EQ(ref->Height(), bm->Height());
    EXPECT_EQ(ref->WideTextWidth(L"Lantern", 1.0f, 1.0f, 0), bm->WideTextWidth(L"Lantern", 1.0f, 1.0f, 0));
    EXPECT_EQ(manager->GetFont("SYS"), sys);
    EXPECT_EQ(manager->GetFont("NONE"), nullptr);
    // GetFont returns null for an unknown id without setting the error text, unlike RequireFont.
    EXPECT_EQ(manager->GetErrorText(), "");
}

// C fails on a missing file. A and B stay loaded, but the group is not marked loaded until a later
// load succeeds in full.
TEST_F(ResourceManagerTest, AFailedGroupKeepsWhatLoadedAndRetriesOnlyTheRest)
{
    WritePng("a.png", 2, 2, [](int, int) { return 0xFF101010u; });
    WritePng("b.png", 2, 2, [](int, int) { return 0xFF202020u; });
    ASSERT_TRUE(ReadManifest("<Resources id=\"g\">\n"
                             "  <Image id=\"A\" path=\"a.png\"/>\n"
                             "  <Image id=\"B\" path=\"b.png\"/>\n"
                             "  <Image id=\"C\" path=\"c.png\"/>\n"
                             "  <Image id=\"MADE\" path=\"!program\"/>\n"
                             "</Resources>\n"))
        << manager->GetErrorText();
    // Known ids throw before their group loads.
    EXPECT_THROW(manager->RequireImage("A"), ResourceManagerException);
    EXPECT_FALSE(manager->LoadGroup("g"));
    EXPECT_EQ(manager->GetErrorText(), "Failed to load image: c.png");
    EXPECT_FALSE(manager->IsGroupLoaded("g"));
    Image* a = manager->RequireImage("A").GetImage();
    Image* b = manager->RequireImage("B").GetImage();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    WritePng("c.png", 2, 2, [](int, int) { return 0xFF303030u; });
    // The failed lookup's empty shared entry goes with the update step's purge.
    app->PurgeSharedImages();
    ASSERT_TRUE(manager->LoadGroup("g")) << manager->GetErrorText();
    EXPECT_TRUE(manager->IsGroupLoaded("g"));
    // The first two were not loaded again; the made-by-program record was never loaded.
    EXPECT_EQ(manager->RequireImage("A").GetImage(), a);
    EXPECT_EQ(manager->RequireImage("B").GetImage(), b);
    EXPECT_NE(manager->RequireImage("C").GetImage(), nullptr);
    EXPECT_THROW(manager->RequireImage("MADE"), ResourceManagerException);
}

// An image whose alpha could not be merged is not left behind as loaded: the retry fails the
// same way, and once the alpha is right it loads whole.
TEST_F(ResourceManagerTest, ARetryAfterAFailedAlphaMergeFailsAgainOrLoadsWhole)
{
    // base.png is 2 x 2 against a 3 x 3 alpha. strip.png with cols="2" has 2 x 2 cells against a 1
    // x 1 grid.
    WritePng("base.png", 2, 2, [](int, int) { return 0xFF0000FFu; });
    WritePng("alpha.png", 3, 3, [](int, int) { return 0xFF000040u; });
    WritePng("strip.png", 4, 2, [](int, int) { return 0xFF00FF00u; });
    WritePng("grid.png", 1, 1, [](int, int) { return 0xFF000080u; });
    ASSERT_TRUE(ReadManifest("<Resources id=\"g\">\n"
                             "  <Image id=\"A\" path=\"base.png\" alphaimage=\"alpha.png\" nopal=\"\"/>\n"
                             "</Resources>\n"
                             "<Resources id=\"h\">\n"
                             "  <Image id=\"G\" path=\"strip.png\" alphagrid=\"grid.png\" cols=\"2\" nopal=\"\"/>\n"
                             "</Resources>\n"))
        << manager->GetErrorText();
    // The second attempt fails with the same message, which shows the first did not leave either
    // image recorded as loaded.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(manager->LoadGroup("g")) << attempt;
        EXPECT_EQ(manager->GetErrorText(), "AlphaImage size mismatch between base.png and alpha.png") << attempt;
        EXPECT_FALSE(manager->LoadGroup("h")) << attempt;
        EXPECT_EQ(manager->GetErrorText(), "GridAlphaImage size mismatch between strip.png and grid.png") << attempt;
    }
    WritePng("alpha.png", 2, 2, [](int, int) { return 0xFF000040u; });
    WritePng("grid.png", 2, 2, [](int, int) { return 0xFF000080u; });
    ASSERT_TRUE(manager->LoadGroup("g")) << manager->GetErrorText();
    ASSERT_TRUE(manager->LoadGroup("h")) << manager->GetErrorText();
    // Pixel 3 is (1,1) of the 2 x 2 base: alpha 0x40 over blue 0xFF. Pixel 7 is (3,1) of the
    // strip: grid alpha 0x80 over green.
    EXPECT_EQ(dynamic_cast<MemoryImage*>(manager->RequireImage("A").GetImage())->GetPixels()[3], 0x400000FFu);
    EXPECT_EQ(dynamic_cast<MemoryImage*>(manager->RequireImage("G").GetImage())->GetPixels()[7], 0x8000FF00u);
}

TEST_F(ResourceManagerTest, IncrementalLoadingStepsThroughTheGroup)
{
    WritePng("a.png", 2, 2, [](int, int) { return 0xFF101010u; });
    ASSERT_TRUE(ReadManifest("<Resources id=\"g\"><Image id=\"A\" path=\"a.png\"/>"
                             "<Image id=\"B\" path=\"a.png\" variant=\"v\"/></Resources>\n"));
    // Each LoadNextInGroup call loads one record in manifest order and returns true. The third
    // call finds nothing left and returns false, setting no error.
    manager->BeginGroupLoad("g");
    EXPECT_TRUE(manager->LoadNextInGroup());
    EXPECT_NE(ImageRecord("A")->mImage.GetImage(), nullptr);
    EXPECT_EQ(ImageRecord("B")->mImage.GetImage(), nullptr);
    EXPECT_TRUE(manager->LoadNextInGroup());
    EXPECT_FALSE(manager->LoadNextInGroup());
    EXPECT_EQ(manager->GetErrorText(), "");
    // Only LoadGroup marks a group loaded.
    EXPECT_FALSE(manager->IsGroupLoaded("g"));
}

TEST_F(ResourceManagerTest, TheApplicationOwnsAManagerThatBindsTheIds)
{
    // The application creates its own manager, which points back at it.
    ASSERT_NE(app->mResourceManager, nullptr);
    EXPECT_EQ(app->mResourceManager->mApp, app.get());
    // Its sound manager is the application's.
    EXPECT_EQ(app->mResourceManager->GetSoundManager(), nullptr);
    app->mSoundManager = sounds.get();
    EXPECT_EQ(app->mResourceManager->GetSoundManager(), sounds.get());
    app->mSoundManager = nullptr;
    // Nothing loaded: the first font stops the binding.
    EXPECT_FALSE(BindResourceIds());
    // Fonts are bound before images, so with nothing loaded FONT_BUTTON, the first font, is the
    // one reported.
    EXPECT_EQ(app->mResourceManager->GetErrorText(), "Font resource not found: FONT_BUTTON");
}

// After a failed RequireFont, a failed RequireImage still reports the font's message: the first
// error is kept until it is reset. After a successful LoadGroup, the sound's own message is the
// one reported.
TEST_F(ResourceManagerTest, GetterErrorsStayBehindTheFirstUnresetError)
{
    ASSERT_TRUE(ReadManifest("<Resources id=\"g\"></Resources>\n"));
    try {
        manager->RequireFont("F1");
        FAIL() << "no exception";
    } catch (const ResourceManagerException& e) {
        EXPECT_STREQ(e.what(), "Font resource not found: F1");
    }
    try {
        manager->RequireImage("I1");
        FAIL() << "no exception";
    } catch (const ResourceManagerException& e) {
        EXPECT_STREQ(e.what(), "Font resource not found: F1");
    }
    EXPECT_TRUE(manager->LoadGroup("g"));
    EXPECT_THROW(manager->RequireSound("S1"), ResourceManagerException);
    EXPECT_EQ(manager->GetErrorText(), "Sound resource not found: S1");
}

TEST_F(ResourceManagerTest, FreeGroupReleasesImagesSlotsAndFonts)
{
    WritePng("a.png", 8, 8, [](int x, int y) { return 0xFF000000u | x << 4 | y; });
    WriteWav("s.wav");
    ASSERT_TRUE(ReadManifest("<Resources id=\"one\"><Image id=\"A\" path=\"a.png\"/><Sound id=\"S\" path=\"s\"/>"
                             "<Font id=\"F\" path=\"!sys:Tahoma\" size=\"10\"/></Resources>\n"
                             "<Resources id=\"two\"><Image id=\"B\" path=\"a.png\" variant=\"b\"/></Resources>\n"));
    // The application may already hold shared images, so counts are taken relative to this
    // baseline.
    const size_t baseImages = app->mImageSet.size();
    // Two rounds show that a freed group loads again cleanly. A and the "b" variant of the same
    // file are two shared images, and a freed image leaves mImageSet only when PurgeSharedImages
    // runs.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(manager->LoadGroup("one")) << manager->GetErrorText();
        ASSERT_TRUE(manager->LoadGroup("two")) << manager->GetErrorText();
        EXPECT_EQ(app->mImageSet.size(), baseImages + 2);
        EXPECT_EQ(sounds->CountLoadedSounds(), 1);

        manager->FreeGroup("one");
        app->PurgeSharedImages();
        EXPECT_EQ(app->mImageSet.size(), baseImages + 1);
        EXPECT_EQ(sounds->CountLoadedSounds(), 0);
        EXPECT_EQ(manager->GetFont("F"), nullptr);
        EXPECT_FALSE(manager->IsGroupLoaded("one"));
        EXPECT_TRUE(manager->IsGroupLoaded("two"));
        EXPECT_THROW(manager->RequireImage("A"), ResourceManagerException);
        EXPECT_NE(manager->RequireImage("B").GetImage(), nullptr);
        manager->FreeGroup("two");
        app->PurgeSharedImages();
        EXPECT_EQ(app->mImageSet.size(), baseImages);
    }
    // Destruction frees whatever is still loaded.
    ASSERT_TRUE(manager->LoadGroup("one"));
    // Destroying the manager frees group one, its image and its sound slot, with no FreeGroup
    // call.
    manager.reset();
    app->PurgeSharedImages();
    EXPECT_EQ(app->mImageSet.size(), baseImages);
    EXPECT_EQ(sounds->CountLoadedSounds(), 0);
}

TEST_F(ResourceManagerTest, BindResourceIdsSetsTheGlobalsInOrderAndStopsAtTheFirstMissing)
{
    WritePng("i.png", 2, 2, [](int, int) { return 0xFFFFFFFFu; });
    const char* fonts[] = {"FONT_BUTTON", "FONT_CORBEL", "FONT_DEFAULT", "FONT_HEAD", "FONT_TEXT", "FONT_TEXT_BOLD"};
    // Every image except IMAGE_PARTS gets its own variant, so each becomes a distinct shared
    // image. IMAGE_PARTS sits in the unloaded "Late" group to make the binding stop there.
    const char* images[] = {"IMAGE_BUTTON_CROSS", "IMAGE_BUTTON_SKIP", "IMAGE_BUTTON_SKIP_OVER", "IMAGE_CURSOR_AIM",
                            "IMAGE_CURSOR_AIM_HIT", "IMAGE_CURSOR_AIM_MISS", "IMAGE_CURSOR_ARROW",
                            "IMAGE_CURSOR_ARROW_RED", "IMAGE_CURSOR_DOOR", "IMAGE_CURSOR_HAND", "IMAGE_CURSOR_HAND2",
                            "IMAGE_CURSOR_ITEM", "IMAGE_CURSOR_MAGNIFIER", "IMAGE_DARK_BACK", "IMAGE_FIELD_BORDER",
                            "IMAGE_HINT", "IMAGE_HINT_CIRCLE", "IMAGE_HINT_RECH", "IMAGE_LINE", "IMAGE_LOOP",
                            "IMAGE_PARTS"};
    std::string common = "<Resources id=\"Common\">";
    for (const char* id : fonts)
        common += std::string("<Font id=\"") + id + "\" path=\"!sys:Tahoma\" size=\"10\"/>";
    // Every image but the last, each its own shared image.
    for (const char* id : images)
        if (std::string(id) != "IMAGE_PARTS")
            common += std::string("<Image id=\"") + id + "\" path=\"i.png\" variant=\"" + id + "\"/>";
    ASSERT_TRUE(ReadManifest(common + "</Resources>\n<Resources id=\"Late\">"
                                      "<Image id=\"IMAGE_PARTS\" path=\"i.png\"/></Resources>\n"))
        << manager->GetErrorText();
    ASSERT_TRUE(manager->LoadGroup("Common")) << manager->GetErrorText();

    // Clearing the two globals first shows that this call set IMAGE_LOOP, the id just before
    // IMAGE_PARTS, and left IMAGE_PARTS untouched.
    IMAGE_PARTS = nullptr;
    IMAGE_LOOP = nullptr;
    EXPECT_FALSE(BindResourceIds(manager.get()));
    EXPECT_EQ(manager->GetErrorText(), "Image resource not found: IMAGE_PARTS");
    EXPECT_EQ(FONT_TEXT_BOLD, manager->GetFont("FONT_TEXT_BOLD"));
    EXPECT_EQ(IMAGE_LOOP, ImageRecord("IMAGE_LOOP")->mImage.GetImage());
    EXPECT_EQ(IMAGE_PARTS, nullptr);

    ASSERT_TRUE(manager->LoadGroup("Late"));
    EXPECT_TRUE(BindResourceIds(manager.get()));
    Font* const boundFonts[] = {FONT_BUTTON, FONT_CORBEL, FONT_DEFAULT, FONT_HEAD, FONT_TEXT, FONT_TEXT_BOLD};
    for (size_t i = 0; i < std::size(fonts); ++i)
        EXPECT_EQ(boundFonts[i], manager->GetFont(fonts[i])) << fonts[i];
    Image* const boundImages[] = {IMAGE_BUTTON_CROSS, IMAGE_BUTTON_SKIP, IMAGE_BUTTON_SKIP_OVER, IMAGE_CURSOR_AIM,
                                  IMAGE_CURSOR_AIM_HIT, IMAGE_CURSOR_AIM_MISS, IMAGE_CURSOR_ARROW,
                                  IMAGE_CURSOR_ARROW_RED, IMAGE_CURSOR_DOOR, IMAGE_CURSOR_HAND, IMAGE_CURSOR_HAND2,
                                  IMAGE_CURSOR_ITEM, IMAGE_CURSOR_MAGNIFIER, IMAGE_DARK_BACK, IMAGE_FIELD_BORDER,
                                  IMAGE_HINT, IMAGE_HINT_CIRCLE, IMAGE_HINT_RECH, IMAGE_LINE, IMAGE_LOOP, IMAGE_PARTS};
    for (size_t i = 0; i < std::size(images); ++i) {
        EXPECT_NE(boundImages[i], nullptr) << images[i];
        EXPECT_EQ(boundImages[i], ImageRecord(images[i])->mImage.GetImage()) << images[i];
    }
    // The globals hold no reference of their own: the record's keeps the image alive.
    manager->FreeGroup("");
    app->PurgeSharedImages();
    for (const char* id : images)
        EXPECT_EQ(ImageRecord(id)->mImage.GetImage(), nullptr);
}

// The program folder's own content, as the build generates it, read and loaded the way start-up does.
TEST_F(ResourceManagerTest, TheGeneratedSampleContentLoadsAndBindsEveryId)
{
    // The generated data folder is copied into the scratch current folder, then loaded in start-up
    // order: Common, the bindings, then Game.
    const std::filesystem::path game = std::filesystem::path(PAVO_BINARY_DIR) / "game";
    std::filesystem::copy(game / "data", "data", std::filesystem::copy_options::recursive);
    ASSERT_TRUE(manager->ReadManifestFile("data\\properties\\resources.xml")) << manager->GetErrorText();
    ASSERT_TRUE(manager->LoadGroup("Common")) << manager->GetErrorText();
    ASSERT_TRUE(BindResourceIds(manager.get())) << manager->GetErrorText();
    ASSERT_TRUE(manager->LoadGroup("Game")) << manager->GetErrorText();

    for (Font* font : {FONT_BUTTON, FONT_CORBEL, FONT_DEFAULT, FONT_HEAD, FONT_TEXT, FONT_TEXT_BOLD}) {
        ASSERT_NE(font, nullptr);
        EXPECT_TRUE(font->IsLoaded());
    }
    // The bitmap fonts hold Cyrillic as well as Latin.
    EXPECT_GT(FONT_DEFAULT->WideTextWidth(L"\x0424\x043E\x043D\x0430\x0440\x044C", 1.0f, 1.0f, 0), 30);
    EXPECT_GT(FONT_HEAD->Height(), FONT_DEFAULT->Height());
    for (Image* image : {IMAGE_BUTTON_CROSS, IMAGE_BUTTON_SKIP, IMAGE_BUTTON_SKIP_OVER, IMAGE_CURSOR_AIM,
                         IMAGE_CURSOR_AIM_HIT, IMAGE_CURSOR_AIM_MISS, IMAGE_CURSOR_ARROW, IMAGE_CURSOR_ARROW_RED,
                         IMAGE_CURSOR_DOOR, IMAGE_CURSOR_HAND, IMAGE_CURSOR_HAND2, IMAGE_CURSOR_ITEM,
                         IMAGE_CURSOR_MAGNIFIER, IMAGE_DARK_BACK, IMAGE_FIELD_BORDER, IMAGE_HINT, IMAGE_HINT_CIRCLE,
                         IMAGE_HINT_RECH, IMAGE_LINE, IMAGE_LOOP, IMAGE_PARTS}) {
        ASSERT_NE(image, nullptr);
        EXPECT_GT(image->mWidth, 0);
    }
    EXPECT_EQ(IMAGE_DARK_BACK->mWidth, 1024);
    EXPECT_EQ(IMAGE_DARK_BACK->mHeight, 768);
    // Three sounds are loaded by the two groups together, and SOUND_HOVER's slot received the
    // manifest's pan of -150.
    EXPECT_EQ(sounds->CountLoadedSounds(), 3);
    EXPECT_EQ(sounds->mDefaultPans.at(manager->RequireSound("SOUND_HOVER")), -150);

    // The colour picture takes its alpha from the companion's blue channel.
    std::unique_ptr<ImageLib::Image> colour(ImageLib::ReadImage("data/images/cursors/arrow.png", false));
    std::unique_ptr<ImageLib::Image> alpha(ImageLib::ReadImage("data/images/cursors/arrow_alpha.png", false));
    ASSERT_TRUE(colour && alpha);
    auto* arrow = dynamic_cast<MemoryImage*>(IMAGE_CURSOR_ARROW);
    ASSERT_NE(arrow, nullptr);
    ASSERT_EQ(arrow->mWidth, colour->mWidth);
    int opaque = 0;
    for (int i = 0; i < colour->mWidth * colour->mHeight; ++i) {
        // Shifting a 32-bit pixel left by 24 keeps only its low byte, the blue channel, as alpha.
        // The colour keeps its low 24 bits.
        const uint32_t expected = (alpha->mBits[i] << 24) | (colour->mBits[i] & 0xFFFFFF);
        ASSERT_EQ(arrow->GetPixels()[i], expected) << i;
        opaque += (expected >> 24) == 0xFF;
    }
    // Requiring more than 50 fully opaque pixels keeps an all-clear picture from passing the
    // comparison above.
    EXPECT_GT(opaque, 50);
    // The display and the cursor widget centre a cursor picture on the pointer: what points (the
    // arrow's tip, the finger's top: the topmost solid pixel) is at the picture's middle, so a click
    // lands where the cursor points.
    for (const auto& [what, image] : {std::pair<const char*, Image*>{"arrow", IMAGE_CURSOR_ARROW},
                                      {"red arrow", IMAGE_CURSOR_ARROW_RED},
                                      {"hand", IMAGE_CURSOR_HAND}}) {
        auto* pixels = dynamic_cast<MemoryImage*>(image);
        ASSERT_NE(pixels, nullptr) << what;
        int tipX = -1;
        int tipY = -1;
        // Scans rows from the top for the first pixel with alpha of 128 or more. The break ends
        // the row, and tipY >= 0 ends the outer loop.
        for (int y = 0; y < pixels->mHeight && tipY < 0; ++y)
            for (int x = 0; x < pixels->mWidth; ++x)
                if ((pixels->GetPixelAt(x, y) >> 24) >= 128) {
                    tipX = x;
                    tipY = y;
                    break;
                }
        // The tip may be up to 3 pixels off the middle across and 2 pixels off down.
        EXPECT_NEAR(tipX, pixels->mWidth / 2, 3) << what;
        EXPECT_NEAR(tipY, pixels->mHeight / 2, 2) << what;
    }
    // The red arrow exists only as an alpha picture: every pixel is the manifest's colour.
    auto* red = dynamic_cast<MemoryImage*>(IMAGE_CURSOR_ARROW_RED);
    ASSERT_NE(red, nullptr);
    std::unique_ptr<ImageLib::Image> silhouette(ImageLib::ReadImage("data/images/cursors/_arrow_red.png", false));
    ASSERT_TRUE(silhouette);
    // The same low-byte shift gives the alpha; the colour bytes must all be 0xFF4040.
    for (int i = 0; i < silhouette->mWidth * silhouette->mHeight; ++i)
        ASSERT_EQ(red->GetPixels()[i], (silhouette->mBits[i] << 24) | 0xFF4040u) << i;
    // One reticle mask over each of the aim strip's four frames.
    auto* aim = dynamic_cast<MemoryImage*>(IMAGE_CURSOR_AIM);
    ASSERT_NE(aim, nullptr);
    std::unique_ptr<ImageLib::Image> grid(ImageLib::ReadImage("data/images/cursors/aim_grid.png", false));
    ASSERT_TRUE(grid);
    // The aim strip is four grid widths wide. At column x the alpha comes from the grid's low byte
    // at x modulo the grid width.
    ASSERT_EQ(aim->mWidth, grid->mWidth * 4);
    for (int y = 0; y < aim->mHeight; ++y)
        for (int x = 0; x < aim->mWidth; ++x)
            ASSERT_EQ(aim->GetPixels()[y * aim->mWidth + x] >> 24,
                      grid->mBits[y * grid->mWidth + x % grid->mWidth] & 0xFF)
                << x << "," << y;
    // The reticle's shadow, down and right of its ring, is dark and half see-through in every frame.
    for (int frame = 0; frame < 4; ++frame) {
        // The sample is row 31, column 31 within each frame, at frame * gridWidth + 31. Its alpha
        // must be between 80 and 160 and its red below 0x40.
        const uint32_t shadow = aim->GetPixels()[31 * aim->mWidth + frame * grid->mWidth + 31];
        SCOPED_TRACE(frame);
        EXPECT_GT(shadow >> 24, 80u);
        EXPECT_LT(shadow >> 24, 160u);
        EXPECT_LT((shadow >> 16) & 0xFF, 0x40u);
    }
    ASSERT_NE(aim->mAnimation, nullptr);
    // Frames play forward and back: 0, 1, 2, 3, 2, 1.
    EXPECT_EQ(aim->mAnimation->mFrameMap, (std::vector<int32_t>{0, 1, 2, 3, 2, 1}));

    Image* lantern = manager->RequireImage("IMAGE_GAME_LANTERN").GetImage();
    // The lantern and its dim record are different images, and the lantern strip has five columns.
    EXPECT_NE(manager->RequireImage("IMAGE_GAME_LANTERN_DIM").GetImage(), lantern);
    EXPECT_EQ(lantern->mNumCols, 5);
    EXPECT_THROW(manager->RequireImage("IMAGE_GAME_SNAPSHOT"), ResourceManagerException);
}

TEST_F(ResourceManagerTest, EachLoaderIsAProfilerSection)
{
    WritePng("p.png", 2, 2, [](int, int) { return 0xFF204060u; });
    WritePng("p_a.png", 2, 2, [](int, int) { return 0xFF0000FFu; });
    WriteWav("s.wav");
    ASSERT_TRUE(ReadManifest("<Resources id=\"g\"><Image id=\"P\" path=\"p.png\" alphaimage=\"p_a.png\" "
                             "ddsurface=\"\"/><Sound id=\"S\" path=\"s\"/>"
                             "<Font id=\"F\" path=\"!sys:Tahoma\" size=\"10\"/></Resources>\n"));
    StartProfiling();
    ASSERT_TRUE(manager->LoadGroup("g")) << manager->GetErrorText();
    StopProfiling();
    const std::string report = GetProfileReport();
    // The alpha picture's read has a section of its own, spelt with two colons.
    for (const char* name : {"ResourceManager:GetImage (1 calls", "ResourceManager::GetImage (1 calls",
                             "ResourceManager:DDSurface (1 calls", "ResourceManager:Palletize (1 calls",
                             "ResourceManager:LoadSound (1 calls", "ResourceManager:DoLoadFont (1 calls"})
        EXPECT_NE(report.find(name), std::string::npos) << name << " in\n" << report;
}
