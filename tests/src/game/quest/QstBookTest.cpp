// The diary book: its pages built from the notes (headings and pictures on a note's first page only,
// pictures and text areas moved to the page's side, continuation pages), the folder and language
// section by cluster, the arrows over the spreads, the pop-in and pop-out with the backdrop, and
// the drawn spread read back from the screen.
#include "QstBookTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ScaleButton.h"
#include "src/game/ground/PopInAnimation.h"

#include <climits>

using namespace Pavo;
using namespace QuestTest;

namespace {

// Adds nothing; it gives the fixture's helpers (Open, SetDiary, Step, StepUntil, ScreenAt) the
// test name Book.
class Book : public BookFixture
{
};

// A comparable snapshot of one QstBookPage. The picture is named by its layer, so expectations can
// be written without image pointers.
struct PageView
{
    std::wstring heading;
    std::wstring text;
    Rect textRect;
    std::string picture; // the layer whose image it is, "" for none
    Point picturePos;
    bool operator==(const PageView&) const = default;
};

// Lets gtest print a mismatching PageView. The wide strings are narrowed one character at a time,
// which reads right for the ASCII test texts.
std::ostream& operator<<(std::ostream& out, const PageView& p)
{
    return out << "{" << std::string(p.heading.begin(), p.heading.end()) << " | "
               << std::string(p.text.begin(), p.text.end()) << " | " << p.textRect.mX << "," << p.textRect.mY << " "
               << p.textRect.mWidth << "x" << p.textRect.mHeight << " | " << p.picture << " @" << p.picturePos.mX
               << "," << p.picturePos.mY << "}";
}

} // namespace

// NoteNumber reads only the leading decimal digits and stops at the first other character, so
// "12abc" gives 12 and "4 2" gives 4. A leading sign or space gives 0, as does no digit at all.
// Values past INT32_MAX are clamped, so "99999999999" gives INT32_MAX.
TEST(QstBookNames, NoteNumbersAndFolders)
{
    const std::pair<const char*, int32_t> numbers[] = {{"12", 12}, {"7", 7},     {"03", 3},        {"12abc", 12},
                                                       {"abc", 0}, {"", 0},      {"-3", 0},        {" 5", 0},
                                                       {"4 2", 4}, {"2147483647", INT32_MAX}, {"99999999999", INT32_MAX}};
    for (const auto& [name, number] : numbers)
        EXPECT_EQ(QstBook::NoteNumber(name), number) << name;
    // FolderFor compares case-sensitively: only the exact "boat" picks the old book, and "Boat" or
    // "boats" fall to the new one.
    EXPECT_EQ(QstBook::FolderFor("boat"), "book_old");
    EXPECT_EQ(QstBook::FolderFor("manor"), "book_new");
    EXPECT_EQ(QstBook::FolderFor("Boat"), "book_new");
    EXPECT_EQ(QstBook::FolderFor("boats"), "book_new");
}

TEST_F(Book, LayoutPlacesEverythingRelativeToTheFrame)
{
    QstBook* book = Open("manor");
    // Bounds are in screen coordinates; every other position below is relative to their origin
    // (100,60).
    EXPECT_EQ(book->GetBounds(), Rect(100, 60, 440, 300));
    EXPECT_EQ(book->mFrameImage, mLayout->FindLayer("frame")->mImage);
    EXPECT_EQ(book->mBackImage, mLayout->FindLayer("book_new/_back")->mImage);
    EXPECT_EQ(book->mBackPos, Point(0, 0));
    EXPECT_EQ(book->mPageImages[1], mLayout->FindLayer("book_new/pages/1/2")->mImage);
    EXPECT_EQ(book->mPagePos[1], Point(220, 20));
    EXPECT_EQ(book->mPagePos[2], Point(20, 20));
    EXPECT_EQ(book->mDateLeft, Rect(30, 30, 180, 24));
    EXPECT_EQ(book->mTextRight, Rect(230, 60, 180, 190));
    EXPECT_EQ(book->mNumberRight, Rect(350, 226, 40, 24));

    // The buttons: over image first named, placed and zoomed about points of the book.
    ScaleButton* close = book->mButtons[QstBook::kCloseButton];
    // Asserted rather than expected, because the lines below dereference it.
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->mId, 0);
    // The book is the listener for its own buttons, so their releases reach OnButtonReleased with
    // ids 0 to 2.
    EXPECT_EQ(close->mListener, static_cast<ButtonListener*>(book));
    EXPECT_EQ(close->mOverImage, mLayout->FindLayer("buttons/close/close_ac")->mImage);
    EXPECT_EQ(close->mNormalImage, mLayout->FindLayer("buttons/close/close_in")->mImage);
    // The centre is in book coordinates: the layout point minus the bounds' origin, so 290-100+30
    // = 220 and 326-60+12 = 278.
    EXPECT_EQ(close->mCentreX, 290 - 100 + 30);
    EXPECT_EQ(close->mCentreY, 326 - 60 + 12);
    EXPECT_EQ(close->mLabel, L"Close");
    EXPECT_EQ(close->mLabelFont, FONT_BUTTON);
    EXPECT_EQ(close->GetColorAt(BUTTON_COLOR_LABEL), Color(43, 14, 0, 255));
    EXPECT_EQ(close->GetColorAt(BUTTON_COLOR_LABEL_HILITE), Color(43, 14, 0, 255));
    EXPECT_EQ(book->mButtons[1]->mId, 1);
    EXPECT_EQ(book->mButtons[1]->mOverImage, mLayout->FindLayer("buttons/arrow_left/arrow_left_ac")->mImage);
    EXPECT_EQ(book->mButtons[2]->mNormalImage, mLayout->FindLayer("buttons/arrow_right/arrow_right_in")->mImage);
    // Each button is a child of the book, so it is drawn, moved and removed with it.
    for (ScaleButton* button : book->mButtons)
        EXPECT_EQ(button->mParent, book);
}

TEST_F(Book, PagesFromNotes)
{
    struct Case
    {
        const char* what;
        const char* cluster;
        std::vector<std::string> records;
        std::vector<PageView> pages;
    };
    // The two areas differ by 200 in x, the same as the page images at x 20 and 220.
    const Rect textLeft(30, 60, 180, 190), textRight(230, 60, 180, 190);
    // Note 1 fills three pages. Its continuations take the plain area of whichever side they land
    // on. In the second case note 1 starts on the right page (index 1), so its picture and text
    // area shift by 200: 40 becomes 240 and 36 becomes 236. Its continuations then fall left, then
    // right. Note 02 has a picture but no text area of its own, so its text starts lower than the
    // plain area (105 instead of 60).
    const Case cases[] = {
        {"no notes", "manor", {}, {}},
        {"three parts: heading, picture and its own text area on the first page only",
         "manor",
         {"1"},
         {{L"The key", L"Found a key", Rect(36, 120, 170, 100), "book_new/records/note_01", Point(40, 70)},
          {L"", L"It is old", textRight, "", Point()},
          {L"", L"It fits the door", textLeft, "", Point()}}},
        {"a picture without text area, then one moved to the right page",
         "manor",
         {"02", "1"},
         {{L"The door", L"Locked", Rect(30, 105, 180, 145), "book_new/records/note_02", Point(50, 65)},
          {L"The key", L"Found a key", Rect(236, 120, 170, 100), "book_new/records/note_01", Point(240, 70)},
          {L"", L"It is old", textLeft, "", Point()},
          {L"", L"It fits the door", textRight, "", Point()}}},
        {"a note without picture", "manor", {"3"}, {{L"Rain", L"It rains", textLeft, "", Point()}}},
        {"boat reads the old book", "boat", {"1"}, {{L"Old key", L"An old note", Rect(30, 130, 180, 120),
                                                   "book_old/records/note_01", Point(40, 70)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetDiary clears the records first, so no case sees notes from the one before.
        SetDiary(c.cluster, c.records);
        QstBook* book = Open(c.cluster);
        std::vector<PageView> seen;
        for (const QstBookPage& page : book->mPages) {
            PageView view{page.mHeading, page.mText, page.mTextRect, "", page.mPicturePos};
            // Matches by image pointer; the name stays "" when the page has no picture.
            for (GuiLayer* layer : mLayout->mLayers)
                if (page.mPicture && layer->mImage == page.mPicture)
                    view.picture = layer->mName;
            seen.push_back(view);
        }
        // Compares the whole vector, so page order matters as much as content.
        EXPECT_EQ(seen, c.pages);
        EXPECT_EQ(book->mFolder, QstBook::FolderFor(c.cluster));
    }
}

TEST_F(Book, MissingTextsShowQuestionMarksAndJoinTheLanguageFile)
{
    QstBook* book = Open("manor");
    // "9x" gives 9 and "no digits" gives 0, so the keys looked up are zero-padded to two digits:
    // head09, rec09 and head00.
    book->BuildPages({QstBook::NoteNumber("9x"), QstBook::NoteNumber("no digits")});
    // Two pages, one per note, since neither has a continuation string.
    ASSERT_EQ(book->mPages.size(), 2u);
    EXPECT_EQ(book->mPages[0].mHeading, L"???");
    EXPECT_EQ(book->mPages[0].mText, L"???");
    EXPECT_EQ(book->mPages[1].mHeading, L"???");
    EXPECT_TRUE(Lang::Instance()->HasString("book_new", "head09"));
    EXPECT_TRUE(Lang::Instance()->HasString("book_new", "rec09"));
    EXPECT_TRUE(Lang::Instance()->HasString("book_new", "head00"));
    // The continuation probe only asks.
    EXPECT_FALSE(Lang::Instance()->HasString("book_new", "rec09_1"));
}

TEST_F(Book, ArrowsStopAtTheLastSpread)
{
    struct Case
    {
        size_t pages;
        std::vector<uint32_t> rightSteps; // current page after each right arrow from 0
    };
    // The right arrow moves two pages only while a later spread exists. With 5 pages, 0 goes to 2
    // and then 4; page 4 is the last spread, so further presses stay there. With 2 pages there is
    // only the spread at 0.
    const Case cases[] = {
        {0, {0, 0}}, {1, {0, 0}}, {2, {0, 0}}, {3, {2, 2}}, {4, {2, 2}}, {5, {2, 4, 4}}, {6, {2, 4, 4}}, {7, {2, 4, 6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        // Note 3 has one page and no picture, so n copies give exactly n pages.
        SetDiary("manor", std::vector<std::string>(c.pages, "3"));
        QstBook* book = Open("manor");
        ASSERT_EQ(book->mPages.size(), c.pages);
        std::vector<uint32_t> seen;
        for (size_t i = 0; i < c.rightSteps.size(); ++i) {
            book->OnButtonReleased(QstBook::kRightArrow, 0);
            seen.push_back(book->mCurrentPage);
        }
        EXPECT_EQ(seen, c.rightSteps);
    }
    // The left arrow: two back, never below 0.
    QstBook* book = Open("manor");
    // The left arrow subtracts two without realigning, so 3 goes to 1. It clamps at 0, so 1 also
    // goes to 0.
    const std::pair<uint32_t, uint32_t> left[] = {{6, 4}, {4, 2}, {3, 1}, {2, 0}, {1, 0}, {0, 0}};
    for (const auto& [from, to] : left) {
        // Set directly, because the arrows alone would only reach even pages.
        book->mCurrentPage = from;
        book->OnButtonReleased(QstBook::kLeftArrow, 0);
        EXPECT_EQ(book->mCurrentPage, to) << from;
    }
}

TEST_F(Book, PopsInThenClosesWithTheBackdropAndDeletesItself)
{
    SetDiary("manor", std::vector<std::string>(5, "3"));
    QstBook* book = Open("manor");
    ScaleButton* right = book->mButtons[QstBook::kRightArrow];
    Step();
    // One 10 ms step moves the appearance from 0 to 0.03. The buttons' scale and tint are read
    // from the same value.
    EXPECT_FLOAT_EQ(book->mAppear, 0.03f);
    EXPECT_EQ(right->mScale, PopInScale(book->mAppear));
    EXPECT_EQ(right->mScaleColour, PopInColor(book->mAppear));
    EXPECT_TRUE(StepUntil([&] { return book->mAppear == 1.0f; }));
    EXPECT_EQ(right->mScale, 1.0f);
    EXPECT_EQ(right->mScaleColour, Color(255, 255, 255, 255));
    EXPECT_EQ(mBackdrop->mShownFraction, 1.0f);

    // A real click on the right arrow leafs; one on the book's page does nothing.
    const Point arrow = right->GetScreenPosition();
    // The mouse is moved there before the press, as a real click would be. The offset of 15 lands
    // inside the arrow's image.
    mManager->OnMouseMove(arrow.mX + 15, arrow.mY + 15);
    mManager->OnMouseDown(arrow.mX + 15, arrow.mY + 15, CLICK_LEFT);
    mManager->OnMouseUp(arrow.mX + 15, arrow.mY + 15, CLICK_LEFT);
    // Five pages, so one press on the right arrow gives the spread at 2.
    EXPECT_EQ(book->mCurrentPage, 2u);

    // The close button pops the book out; the backdrop fades with it and both leave.
    book->OnButtonReleased(QstBook::kCloseButton, 0);
    EXPECT_EQ(book->mAppearTarget, 0.0f);
    EXPECT_EQ(mBackdrop->mTargetFraction, 0.0f);
    EXPECT_TRUE(mBackdrop->mRemoveWhenHidden);
    // The backdrop deletes itself once hidden. The loop keeps a copy to test, and the fixture's
    // pointer is then cleared so it is not left dangling.
    DarkBack* backdrop = mBackdrop;
    EXPECT_TRUE(StepUntil([&] { return !IsOpen(book) && !IsOpen(backdrop); }));
    mBackdrop = nullptr;
}

TEST_F(Book, ClickOnTheBackdropClosesOnce)
{
    QstBook* book = Open("manor");
    ASSERT_TRUE(StepUntil([&] { return book->mAppear == 1.0f && mBackdrop->mShownFraction == 1.0f; }));
    // (5,5) lies outside the book's bounds, so the press reaches the backdrop. Its close callback,
    // set in Open, calls Close.
    mManager->OnMouseDown(5, 5, CLICK_LEFT);
    mManager->OnMouseUp(5, 5, CLICK_LEFT);
    EXPECT_EQ(book->mAppearTarget, 0.0f);
    // A second close while both fade (the close button) touches nothing that may already be gone.
    Step(10);
    book->Close();
    DarkBack* backdrop = mBackdrop;
    EXPECT_TRUE(StepUntil([&] { return !IsOpen(book) && !IsOpen(backdrop); }));
}

TEST_F(Book, OpeningReadsTheEntryAndClearsItsNewRecordFlag)
{
    // No entry yet: the book makes an empty one.
    QstBook* empty = Open("garden");
    EXPECT_TRUE(empty->mPages.empty());
    ASSERT_EQ(Diary().count("garden"), 1u);
    // The new-record flag is set here; opening must clear it without dropping the records.
    SetDiary("manor", {"3", "2"}, 0, true);
    QstBook* book = Open("manor");
    EXPECT_EQ(book->mPages.size(), 2u);
    EXPECT_EQ(book->mPages[1].mHeading, L"The door");
    EXPECT_FALSE(Diary()["manor"].mNewRecord);
    EXPECT_EQ(Diary()["manor"].mRecords.size(), 2u) << "the records stay";
}

TEST_F(Book, ReopensAtTheSpreadItWasClosedAt)
{
    SetDiary("manor", std::vector<std::string>(7, "3"));
    QstBook* book = Open("manor");
    // Seven pages: two presses reach 4, the spread holding pages 4 and 5.
    book->OnButtonReleased(QstBook::kRightArrow, 0);
    book->OnButtonReleased(QstBook::kRightArrow, 0);
    EXPECT_EQ(book->mCurrentPage, 4u);
    book->Close();
    ASSERT_TRUE(StepUntil([&] { return !IsOpen(book); }));
    EXPECT_EQ(Diary()["manor"].mPage, 4u);
    // Notes added meanwhile appear, at the same spread.
    Diary()["manor"].mRecords.emplace_back("2", 1);
    QstBook* again = Open("manor");
    EXPECT_EQ(again->mPages.size(), 8u);
    EXPECT_EQ(again->mCurrentPage, 4u);
    again->OnButtonReleased(QstBook::kRightArrow, 0);
    EXPECT_EQ(again->mCurrentPage, 6u);
    EXPECT_EQ(again->mPages[7].mHeading, L"The door");
}

TEST_F(Book, APageFromADamagedProfileIsBounded)
{
    struct Case
    {
        unsigned stored;
        size_t pages;
        uint32_t shown;
    };
    // The stored page is cut to the last spread and rounded down to an even page. For example, 3
    // with 5 pages shows 2, 999 with 5 pages shows 4, and 3 with 2 pages shows 0.
    const Case cases[] = {
        {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {999, 0, 0}, {3, 2, 0}, {2, 2, 0}, {3, 5, 2}, {999, 5, 4},
        {4, 6, 4}, {5, 7, 4}, {6, 7, 6}, {7, 7, 6}, {8, 7, 6}, {UINT_MAX, 3, 2}, {0x80000000u, 9, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " of " + std::to_string(c.pages));
        SetDiary("manor", std::vector<std::string>(c.pages, "3"), c.stored);
        QstBook* book = Open("manor");
        EXPECT_EQ(book->mCurrentPage, c.shown);
        // Leafing from there stays within the notes as well.
        book->OnButtonReleased(QstBook::kRightArrow, 0);
        const uint32_t leafed = book->mCurrentPage;
        EXPECT_LE(leafed, book->LastSpreadPage());
        EXPECT_EQ(leafed % 2, 0u);
        // Deleted without Close; the assertion below then shows the page is still written back to
        // the entry.
        RemoveFromParentAndDelete(book);
        mApp->SweepDeferredDeletes();
        EXPECT_EQ(Diary()["manor"].mPage, leafed) << "the bounded page goes back";
    }
}

namespace {

// The expected screen pixels of the generated layout's page images and decorations, compared as
// raw 32-bit values.
constexpr uint32_t kLeft1 = 0xFFE8DCC0u, kRight1 = 0xFFE0D0A8u, kLeft2 = 0xFFD0E4C0u, kRight2 = 0xFFC0D8A8u;
constexpr uint32_t kNote1 = 0xFF2050C0u, kTrash2 = 0xFF806000u;

} // namespace

TEST_F(Book, DrawnSpreadsReadBack)
{
    // The page number as the book must show it: the digits in the bold font and the diary's colour
    // on the page's own colour, left-aligned on the left page, right-aligned on the right one.
    auto expectNumber = [&](const Rect& screenRect, uint32_t page, uint32_t paper, bool left) {
        MemoryImage reference;
        Fill(reference, screenRect.mWidth, screenRect.mHeight, paper);
        Graphics g(&reference);
        g.mFont = mFont.get();
        g.mColor = Color(43, 14, 0, 255);
        const std::wstring text = std::to_wstring(page);
        // Right alignment puts the text's end at the rect's right edge.
        const int32_t x = left ? 0 : screenRect.mWidth - g.MeasureTextWidth(text);
        // Centres the text vertically between ascent and descent.
        g.DrawText(text, x, (screenRect.mHeight + mFont->Ascent() - mFont->Descent()) / 2);
        int differing = 0, ink = 0;
        for (int y = 0; y < screenRect.mHeight; ++y)
            for (int x2 = 0; x2 < screenRect.mWidth; ++x2) {
                const uint32_t want = reference.GetPixels()[y * screenRect.mWidth + x2];
                differing += ScreenAt(screenRect.mX + x2, screenRect.mY + y) != want;
                ink += want != paper;
            }
        EXPECT_EQ(differing, 0) << "page number " << page;
        EXPECT_GT(ink, 10) << "page number " << page;
    };
    // The right rect is mNumberRight (350,226) plus the book's origin (100,60).
    const Rect numberLeft(150, 286, 40, 24), numberRight(450, 286, 40, 24);

    // An empty diary: both page images with the numbers 1 and 2, the decoration of page 2.
    QstBook* empty = Open("manor");
    ASSERT_TRUE(StepUntil([&] { return empty->mAppear == 1.0f; }));
    Redraw();
    EXPECT_EQ(ScreenAt(200, 200), kLeft1);
    EXPECT_EQ(ScreenAt(400, 200), kRight1);
    EXPECT_EQ(ScreenAt(450, 260), kTrash2);
    expectNumber(numberLeft, 1, kLeft1, true);
    expectNumber(numberRight, 2, kRight1, false);
    // Removed directly, so the next Open starts with a new backdrop and book.
    RemoveFromParentAndDelete(empty);
    RemoveFromParentAndDelete(mBackdrop);

    // A note without picture on the left, then the key's picture moved onto the right page.
    SetDiary("manor", {"3", "1"});
    QstBook* book = Open("manor");
    ASSERT_TRUE(StepUntil([&] { return book->mAppear == 1.0f; }));
    Redraw();
    // The right page's picture position (240,70) plus the origin gives (340,130). The probes just
    // outside, at x 339 and 400 and at y 129 and 170, must show the page's own colour.
    for (int x : {340, 370, 399})
        EXPECT_EQ(ScreenAt(x, 150), kNote1) << x;
    EXPECT_EQ(ScreenAt(339, 150), kRight1);
    EXPECT_EQ(ScreenAt(400, 150), kRight1);
    EXPECT_EQ(ScreenAt(370, 129), kRight1);
    EXPECT_EQ(ScreenAt(370, 170), kRight1);
    // Where the layout placed it on the left there is none.
    EXPECT_NE(ScreenAt(170, 150), kNote1);
    // Headings and texts put the diary's colour on both pages.
    auto inked = [&](const Rect& r) {
        int n = 0;
        for (int y = r.mY; y < r.mY + r.mHeight; ++y)
            for (int x = r.mX; x < r.mX + r.mWidth; ++x)
                n += ScreenAt(x, y) == 0xFF2B0E00u;
        return n;
    };
    EXPECT_GT(inked(Rect(130, 90, 180, 24)), 10) << "left heading";
    EXPECT_GT(inked(Rect(330, 90, 180, 24)), 10) << "right heading";
    EXPECT_GT(inked(Rect(130, 120, 180, 40)), 10) << "left text";
    // The picture's text area (236,120) plus the origin gives (336,180).
    EXPECT_GT(inked(Rect(336, 180, 170, 40)), 10) << "right text, in the picture's text area";
    expectNumber(numberLeft, 1, kLeft1, true);
    expectNumber(numberRight, 2, kRight1, false);

    // The next spread: the second page design, numbers 3 and 4, no decoration, no picture; the
    // key's note goes on without heading.
    book->OnButtonReleased(QstBook::kRightArrow, 0);
    ASSERT_EQ(book->mCurrentPage, 2u);
    Redraw();
    EXPECT_EQ(ScreenAt(200, 200), kLeft2);
    EXPECT_EQ(ScreenAt(400, 200), kRight2);
    // The decoration at (450,260) belongs to the first page design only.
    EXPECT_EQ(ScreenAt(450, 260), kRight2);
    EXPECT_EQ(ScreenAt(370, 150), kRight2);
    EXPECT_EQ(inked(Rect(130, 90, 180, 24)), 0) << "a continuation page has no heading";
    EXPECT_GT(inked(Rect(130, 120, 180, 40)), 10) << "but its text";
    EXPECT_EQ(inked(Rect(330, 90, 180, 24)), 0) << "nor the note's third page";
    EXPECT_GT(inked(Rect(330, 120, 180, 40)), 10);
    expectNumber(numberLeft, 3, kLeft2, true);
    expectNumber(numberRight, 4, kRight2, false);
}

TEST_F(Book, WithoutItsLayoutLayersTheBookStillOpensAndCloses)
{
    SetDiary("manor", {"1", "2"});
    struct Case
    {
        const char* what;
        const char* layout; // "" for no diary layout at all
        const char* logged;
    };
    const Case cases[] = {
        {"no layout", "", "Diary layout \"data/gui/notebook/\" not loaded"},
        {"a layout without the diary's layers", "ramka", "has no layer \"date_left\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Frees the layout so each case starts from no diary layout. "ramka" then installs one
        // that lacks the diary's layers.
        GameControllerCommon::Instance()->FreeSharedLayouts();
        if (*c.layout)
            InstallDiaryLayout(c.layout);
        const int before = LogCount(c.logged);
        QstBook* book = Open("manor");
        // At least one, since opening may log the same gap more than once.
        EXPECT_GE(LogCount(c.logged), before + 1);
        // The texts are there; what the layout lacks is simply not drawn.
        ASSERT_EQ(book->mPages.size(), 4u);
        EXPECT_EQ(book->mPages[0].mPicture, nullptr);
        ASSERT_TRUE(StepUntil([&] { return book->mAppear == 1.0f; }));
        Redraw();
        book->OnButtonReleased(QstBook::kRightArrow, 0);
        book->OnButtonReleased(QstBook::kCloseButton, 0);
        DarkBack* backdrop = mBackdrop;
        EXPECT_TRUE(StepUntil([&] { return !IsOpen(book) && !IsOpen(backdrop); }));
        // Four pages, so the single right press gave 2, and closing writes that page back.
        EXPECT_EQ(Diary()["manor"].mPage, 2u);
    }
}
