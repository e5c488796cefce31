/*
 * Loads the content build's library picture from a scratch copy and checks that its scenery,
 * hidden objects, find-list rows and list placement match what the content defines. Before each
 * test, SetUp copies the picture folder, the game ini and the language table into the scratch
 * directory. A TPicture built there then reads the real data, while anything the game writes lands
 * in the copy. TearDown puts the merged game ini's picture rectangle back to none and clears the
 * pending frame images, so later fixtures start empty. UseLanguage swaps the language table
 * mid-test, and RowText finds a row by a piece of its text.
 */
#include "HogPictureSupport.h"

#include "framework/graphics/BMFont.h"
#include "framework/resources/ResourceManager.h"
#include "platform/win32/WinRand.h"
#include "src/game/ground/GuiLayout.h"

#include <set>

using namespace HogTest;
using Pavo::TPaintElement;
using Pavo::TPicture;

namespace {

// The sample picture as the content build wrote it, copied (the game writes into its folder), with
// the content's game ini and language table.
class SamplePictureTest : public HogFixture
{
protected:
    void SetUp() override
    {
        HogFixture::SetUp();
        const std::string from = std::string(PAVO_GAME_DIR) + "/data/hog/library";
        mFolder = ScratchDir() + "/data/hog/library";
        // A copy left by an earlier test is removed first, so the copy starts fresh and
        // std::filesystem::copy does not fail on files already there.
        std::filesystem::remove_all(mFolder);
        // Only the parent is made: a recursive copy creates the library folder itself when it is
        // missing.
        std::filesystem::create_directories(ScratchDir() + "/data/hog");
        std::filesystem::copy(from, mFolder, std::filesystem::copy_options::recursive);
        // The game ini from the content is merged in, which is where the picture rectangle checked
        // below comes from.
        WriteGameIni(ReadFile(std::string(PAVO_GAME_DIR) + "/res/game.ini"));
        UseLanguage("lang.ini");
    }
    void TearDown() override
    {
        // The game ini keeps what it merged: the picture rectangle goes back to none.
        WriteGameIni("[Game]\r\nPicture=0,0,0,0\r\n");
        Pavo::PendingFrameImages().clear();
        HogFixture::TearDown();
    }
    static void UseLanguage(const std::string& file)
    {
        // overwrite_existing lets a later call replace the table an earlier one put in place; the
        // reload then makes the language singleton read the new file.
        std::filesystem::copy_file(std::string(PAVO_GAME_DIR) + "/res/" + file, ScratchDir() + "/res/lang.ini",
                                   std::filesystem::copy_options::overwrite_existing);
        Lang::Instance()->Reload();
    }
    // Returns the first row whose text contains stem, or (none) when no row does, so a failed
    // expectation shows that nothing matched.
    static std::wstring RowText(const TPicture& picture, const std::wstring& stem)
    {
        for (const auto& row : picture.mNotepad.mRows)
            if (row.mText.find(stem) != std::wstring::npos)
                return row.mText;
        return L"(none)";
    }

    std::string mFolder;
};

} // namespace

TEST_F(SamplePictureTest, EveryKindOfElementIsThereAndPicIniIsComplete)
{
    // Read before construction, so the check below can prove that building the picture leaves a
    // complete pic.ini byte for byte as it was.
    const std::string before = ReadFile(mFolder + "/pic.ini");
    TPicture picture("library", nullptr, true);
    EXPECT_EQ(ReadFile(mFolder + "/pic.ini"), before) << "a complete pic.ini is not rewritten";
    EXPECT_EQ(picture.mPictureRect.mX, 12);
    EXPECT_EQ(picture.mPictureRect.mWidth, 1000);
    EXPECT_EQ(picture.mPictureRect.mHeight, 576);

    // Each entry is a scenery element's name, its expected mode and its frame count as the sample
    // content defines them.
    const struct
    {
        const char* name;
        int mode;
        size_t frames;
    } scenery[] = {{"clock", 0, 3}, {"pendulum", 1, 3}, {"candle", 2, 2}, {"clouds", 4, 1}, {"fireplace", 0, 2}};
    for (const auto& s : scenery) {
        const TPaintElement* element = picture.FindPaintElement(s.name);
        ASSERT_NE(element, nullptr) << s.name;
        EXPECT_EQ(element->mMode, s.mode) << s.name;
        EXPECT_EQ(element->mFrames.size(), s.frames) << s.name;
    }
    // The fireplace is both a scenery element in mode 0 and an effect, so it has frames and an
    // effect object at once.
    EXPECT_NE(picture.FindPaintElement("fireplace")->mEffect, nullptr);
    EXPECT_TRUE(picture.FindPaintElement("fireplace")->mIsEffect);
    EXPECT_TRUE(picture.FindPaintElement("dust_fx")->mIsEffect);
    EXPECT_EQ(picture.FindPaintElement("back")->mDepth, 0);
    // Eight hidden objects in all; trash/key has two frames and trash/goblet answers to two names.
    EXPECT_EQ(picture.mObjects.size(), 8u);
    EXPECT_EQ(picture.FindObject("trash/key")->mFrames.size(), 2u);
    EXPECT_EQ(picture.FindObject("trash/goblet")->mNames, (std::vector<std::string>{"goblet", "cup"}));
    // Each frame of each object must have its image loaded, not only a path; the path is printed
    // when one is missing.
    for (const TPaintElement* object : picture.mObjects)
        for (const Pavo::ElementFrame& frame : object->mFrames)
            EXPECT_NE(frame.mSprite->mImage, nullptr) << frame.mPath;
}

TEST_F(SamplePictureTest, EveryObjectIsListedFindableAndHitAtItsCentre)
{
    // Confirms the content asks for seven objects, the same count each picture below is given
    // directly.
    EXPECT_NE(ReadFile(std::string(PAVO_GAME_DIR) + "/res/game.ini").find("ItemsInHog=7"), std::string::npos);
    // Four seeds give four different random hunts, so the check covers several object choices and
    // placements.
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        pavo_srand(seed);
        TPicture picture("library", nullptr, true);
        picture.mObjectCount = 7;
        // Reset builds the hunt after the count is set, which is why the list has exactly seven
        // rows.
        picture.Reset();
        ASSERT_EQ(picture.mNotepad.mRows.size(), 7u) << seed;
        for (TPaintElement* object : picture.mObjects) {
            EXPECT_FALSE(object->mDisplayName.empty()) << object->mName << " seed " << seed;
            EXPECT_FALSE(object->mInactive) << object->mName << " seed " << seed;
            const Pavo::LayerSprite& sprite = *object->mCurrent;
            // The centre in screen coordinates is the picture's offset plus the sprite's position
            // plus half its source size; for example mX 12, sprite x 100 and width 40 give x 132.
            const int x = picture.mPictureRect.mX + static_cast<int>(sprite.mX) + sprite.mSource.mWidth / 2;
            const int y = picture.mPictureRect.mY + static_cast<int>(sprite.mY) + sprite.mSource.mHeight / 2;
            // HitTest must return this very object, so its centre must not be covered by another
            // object.
            EXPECT_EQ(picture.HitTest(x, y), object) << object->mName << " at " << x << "," << y;
        }
    }
}

TEST_F(SamplePictureTest, RowsReadInEnglishAndRussian)
{
    // Per language: its table file, the books row's full text and a stem that finds it, and the
    // key row's text and its stem; key and keyStem match, so the key row shows the bare name.
    const struct
    {
        const char* file;
        const wchar_t* books;
        const wchar_t* bookStem;
        const wchar_t* key;
        const wchar_t* keyStem;
    } languages[] = {{"lang.ini", L"two books", L"book", L"key", L"key"},
                     {"lang_ru.ini", L"\u0434\u0432\u0435 \u043a\u043d\u0438\u0433\u0438", L"\u043a\u043d\u0438\u0433",
                      L"\u043a\u043b\u044e\u0447", L"\u043a\u043b\u044e\u0447"}};
    // One picture is reused; each Reset rebuilds the rows with whatever table UseLanguage has just
    // loaded.
    TPicture picture("library", nullptr, false);
    picture.mObjectCount = 7;
    for (const auto& language : languages) {
        UseLanguage(language.file);
        // Reseeding before each Reset starts both languages from the same generator state.
        pavo_srand(1);
        picture.Reset();
        EXPECT_EQ(RowText(picture, language.books), language.books) << language.file;
        EXPECT_EQ(RowText(picture, language.keyStem), language.key) << language.file;
        for (const auto& row : picture.mNotepad.mRows)
            EXPECT_EQ(row.mText.find(L"???"), std::wstring::npos) << language.file;
    }
}

// The find list's header is written with its baseline on the list's top edge: the list's place in
// the game ini leaves it room on the parchment, below the bench's rail and above the first row.
TEST_F(SamplePictureTest, TheFindListsHeaderLiesOnItsParchmentAboveTheRows)
{
    // Larger than the game's list font, so the room it asks for is the stricter.
    Pavo::BMFont font(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
    // The global list font is swapped for the larger test font and put back at the end.
    Pavo::Font* saved = Pavo::FONT_CORBEL;
    Pavo::FONT_CORBEL = &font;
    // The notepad layer is the parchment and the interface layer is the bench's rail.
    Pavo::GuiLayout board(std::string(PAVO_GAME_DIR) + "/data/gui/hog_interface/", false);
    const Pavo::GuiLayer* parchment = board.FindLayer("notepad");
    const Pavo::GuiLayer* rail = board.FindLayer("interface");
    ASSERT_TRUE(parchment && rail);
    // The layer gives only the rail's position; its image height gives where the rail ends.
    std::unique_ptr<ImageLib::Image> railPicture(ImageLib::ReadPng((board.mFolder + "interface.png").c_str()));
    ASSERT_TRUE(railPicture);
    TPicture picture("library", nullptr, true);
    picture.mObjectCount = 7;
    picture.Reset();
    const Pavo::Rect list = picture.mNotepad.mRect;
    // With the baseline on the list's top edge, the header spans from the top minus the ascent
    // down to the top plus the descent; a top of 500 and an ascent of 16 put its top at 484.
    const int headerTop = list.mY - font.Ascent();
    const int headerBottom = list.mY + font.Descent();
    EXPECT_GE(headerTop, rail->mY + railPicture->GetHeight()) << "under the bench's rail";
    // The header must also start at least 2 px inside the parchment's top.
    EXPECT_GE(headerTop, parchment->mY + 2) << "above the parchment";
    ASSERT_FALSE(picture.mNotepad.mRows.empty());
    // Each visible row's glyph top (its baseline minus the ascent) must lie at or below the
    // header's bottom.
    for (const auto& row : picture.mNotepad.mRows)
        if (row.mVisible)
            EXPECT_LE(headerBottom, row.mY - font.Ascent()) << "on the first rows";
    Pavo::FONT_CORBEL = saved;
}
