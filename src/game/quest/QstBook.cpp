/*
 * Builds and runs the diary popup for one cluster of scenes. The constructor reads the cluster's
 * diary entry and clears its new-note flag. It then finds the frame, back, page, button and
 * rectangle layers of the shared diary layout, converts them to book coordinates, lays the notes
 * out as pages through BuildPages and reopens the saved spread. Update steps the pop-in fraction
 * and deletes the book once it has fully popped out. Draw paints back, page designs, texts,
 * numbers and frame in that order, and the destructor writes the spread back into the same diary
 * entry.
 */
#include "src/game/quest/QstBook.h"

#include "src/Lang.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/PlayerInfo.h"
#include "src/game/ground/PopInAnimation.h"
#include "src/game/ground/ShellColors.h"

#include "framework/base/StrUtil.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/DarkBack.h"
#include "framework/widgets/ScaleButton.h"
#include "framework/widgets/StepTowards.h"
#include "framework/widgets/WidgetHost.h"

#include <algorithm>
#include <climits>

namespace Pavo {

namespace {

// Fraction of the pop-in moved per Update, so a full pop-in or pop-out takes about 34 updates.
constexpr float kAppearStep = 0.03f;
// The opaque dark brown of the diary's texts and its close button's label.
const Color& BookTextColor()
{
    return ShellTextColor;
}

// Below the picture, the text keeps this distance from it.
constexpr int32_t kTextBelowPicture = 10;

// The baseline that centres a line of the font vertically in the rectangle.
int32_t CentredBaseline(const Rect& rect, const Font* font)
{
    // Splits the leftover height around ascent minus descent; for y 100, height 30, ascent 20 and
    // descent 6 the baseline is 100 + (30 + 20 - 6) / 2 = 122.
    return rect.mY + (rect.mHeight + font->Ascent() - font->Descent()) / 2;
}

} // namespace

QstBook::QstBook(const std::string& clusterName, DarkBack* backdrop) : mName(clusterName), mBackdrop(backdrop)
{
    GameControllerCommon* controller = GameControllerCommon::Instance();
    DiaryEntry& entry = controller->GetPlayerInfo()->GetDiaryEntry(clusterName);
    // Opening the diary counts as reading it, so the HUD's new-note state for this cluster is
    // cleared here.
    entry.mNewRecord = false;
    // Only the leading digits of each record name matter for the layout; the entry's own record
    // order becomes the note order.
    std::vector<int32_t> noteNumbers;
    noteNumbers.reserve(entry.mRecords.size());
    for (const auto& record : entry.mRecords)
        noteNumbers.push_back(NoteNumber(record.first));

    mLayout = controller->mDiaryLayout;
    if (!mLayout)
        PLOG_ERROR("Diary layout \"%s\" not loaded", GameControllerCommon::kDiaryFolder);
    // Set before any layer lookup, since every per-book layer name below is prefixed by this
    // folder.
    mFolder = FolderFor(clusterName);
    const std::string prefix = mFolder + "/";

    // The frame layer fixes the book's position and size, and BookPos and BookRect subtract that
    // position, so this must come before every call to them and before MakeButton.
    if (GuiLayer* frame = RequiredLayer("frame")) {
        mFrameImage = frame->mImage;
        SetBounds(frame->mX, frame->mY, mFrameImage ? mFrameImage->mWidth : 0,
                  mFrameImage ? mFrameImage->mHeight : 0);
    }
    if (GuiLayer* back = RequiredLayer(prefix + "_back")) {
        mBackImage = back->mImage;
        mBackPos = BookPos(back);
    }

    mButtons[kCloseButton] = MakeButton(kCloseButton, "buttons/close/close_ac", "buttons/close/close_in");
    mButtons[kCloseButton]->mLabel = (*Lang::Instance())("Interface", "close");
    mButtons[kCloseButton]->SetLabelFont(FONT_BUTTON);
    mButtons[kCloseButton]->SetColorAt(BUTTON_COLOR_LABEL_HILITE, BookTextColor());
    mButtons[kCloseButton]->SetColorAt(BUTTON_COLOR_LABEL, BookTextColor());
    mButtons[kLeftArrow] =
        MakeButton(kLeftArrow, "buttons/arrow_left/arrow_left_ac", "buttons/arrow_left/arrow_left_in");
    mButtons[kRightArrow] =
        MakeButton(kRightArrow, "buttons/arrow_right/arrow_right_ac", "buttons/arrow_right/arrow_right_in");

    mDateLeft = BookRect("date_left");
    mDateRight = BookRect("date_right");
    mTextLeft = BookRect("text_left");
    mTextRight = BookRect("text_right");
    mNumberLeft = BookRect("number_left");
    mNumberRight = BookRect("number_right");
    // The index order matters: Draw picks design + side, so images 0 and 1 are the first design's
    // left and right pages and 2 and 3 the second's.
    const char* const pageNames[4] = {"pages/1/1", "pages/1/2", "pages/2/1", "pages/2/2"};
    for (int i = 0; i < 4; ++i) {
        if (GuiLayer* page = RequiredLayer(prefix + pageNames[i])) {
            mPageImages[i] = page->mImage;
            mPagePos[i] = BookPos(page);
        }
    }

    // Needs the text rectangles read above, and must run before the saved page is clamped to
    // LastSpreadPage.
    BuildPages(noteNumbers);
    // The page comes from the profile: a damaged value must not open past the notes.
    mCurrentPage = std::min(entry.mPage & ~1u, LastSpreadPage());
}

QstBook::~QstBook()
{
    // Stored before the children go, so the next opening of this cluster's diary starts on this
    // spread.
    GameControllerCommon::Instance()->GetPlayerInfo()->GetDiaryEntry(mName).mPage = mCurrentPage;
    RemoveAllChildren(true, false);
    for (ScaleButton*& button : mButtons)
        button = nullptr;
}

std::string QstBook::FolderFor(const std::string& clusterName)
{
    // Only the cluster "boat" gets the old book; every other name, including an unknown one, gets
    // the new one.
    return clusterName == "boat" ? "book_old" : "book_new";
}

int32_t QstBook::NoteNumber(const std::string& recordName)
{
    int64_t value = 0;
    // Stops at the first non-digit: "07b" gives 7 and "abc" gives 0; the int64 value is clamped
    // each step, so a long digit run cannot overflow.
    for (char c : recordName) {
        if (c < '0' || c > '9')
            break;
        // A name of many digits stays a number; it only names a text that does not exist.
        value = std::min<int64_t>(value * 10 + (c - '0'), INT32_MAX);
    }
    return static_cast<int32_t>(value);
}

GuiLayer* QstBook::Layer(const std::string& name) const
{
    return mLayout ? mLayout->FindLayer(name) : nullptr;
}

GuiLayer* QstBook::RequiredLayer(const std::string& name) const
{
    GuiLayer* layer = Layer(name);
    // A missing layout was already logged in the constructor, so only a layer missing from a
    // present layout is logged here.
    if (!layer && mLayout)
        PLOG_ERROR("Diary layout \"%s\" has no layer \"%s\"", mLayout->mFolder.c_str(), name.c_str());
    return layer;
}

Point QstBook::BookPos(const GuiLayer* layer) const
{
    // Layout layers are placed in screen coordinates; with the book at 250,150 a layer at 300,200
    // lands at 50,50.
    return Point(layer->mX - mX, layer->mY - mY);
}

Rect QstBook::BookRect(const std::string& name) const
{
    const GuiLayer* layer = RequiredLayer(name);
    // A missing layer gives an empty rectangle, so no caller reads through a null layer.
    if (!layer)
        return Rect();
    const Point at = BookPos(layer);
    return Rect(at.mX, at.mY, layer->mImage ? layer->mImage->mWidth : 0, layer->mImage ? layer->mImage->mHeight : 0);
}

ScaleButton* QstBook::MakeButton(int32_t id, const std::string& overName, const std::string& normalName)
{
    auto* button = new ScaleButton(id, this);
    GuiLayer* over = RequiredLayer(overName);
    button->TakeLayerImages(RequiredLayer(normalName), over);
    // The button takes its position and zoom centre from the screen-placed layer images; as a
    // child of the book it needs both shifted into book coordinates.
    button->mX -= mX;
    button->mY -= mY;
    button->mCentreX -= mX;
    button->mCentreY -= mY;
    AddChild(button);
    return button;
}

void QstBook::BuildPages(const std::vector<int32_t>& noteNumbers)
{
    // Rebuilt from scratch on each call.
    mPages.clear();
    const std::string prefix = mFolder + "/";
    Lang& lang = *Lang::Instance();
    size_t note = 0;
    int32_t part = 0;
    // Each pass emits one page, then moves on to the next part of the same note or to the next
    // note's first part.
    while (note < noteNumbers.size()) {
        QstBookPage page;
        // Even page indices are left pages and odd ones right pages, matching Draw's (p & 1) test.
        const bool left = mPages.size() % 2 == 0;
        const Rect& sideText = left ? mTextLeft : mTextRight;
        page.mTextRect = sideText;
        const int32_t n = noteNumbers[note];
        // Only a note's first page gets the heading and the picture; continuation pages use keys
        // "rec07_1", "rec07_2" and so on for note 7.
        if (part == 0)
            page.mHeading = lang(mFolder, FormatString("head%02d", n));
        std::string textKey = FormatString("rec%02d", n);
        if (part > 0)
            textKey += FormatString("_%d", part);
        page.mText = lang(mFolder, textKey);
        if (part == 0) {
            if (GuiLayer* picture = Layer(prefix + FormatString("records/note_%02d", n))) {
                // The layout places pictures on the left page; a right page takes them along.
                const int32_t dx = sideText.mX - mTextLeft.mX - mX;
                // The shift is the distance from the left text rectangle to this side's, plus the
                // move from screen to book coordinates. With the right text at 420, the left at 60
                // and the book at 100, dx is 260; dy works the same way.
                const int32_t dy = sideText.mY - mTextLeft.mY - mY;
                page.mPicture = picture->mImage;
                page.mPicturePos = Point(picture->mX + dx, picture->mY + dy);
                // A dedicated text layer sets the text area outright. Otherwise the text moves
                // down to start kTextBelowPicture under the picture and keeps its bottom edge.
                if (GuiLayer* text = Layer(prefix + FormatString("records/note_%02d_text", n))) {
                    page.mTextRect = Rect(text->mX + dx, text->mY + dy, text->mImage ? text->mImage->mWidth : 0,
                                          text->mImage ? text->mImage->mHeight : 0);
                } else if (page.mPicture) {
                    // With the picture at y 80, 120 high, top is 210; a text area at y 60, 400
                    // high, becomes y 210, 250 high, still ending at 460.
                    const int32_t top = page.mPicturePos.mY + page.mPicture->mHeight + kTextBelowPicture;
                    page.mTextRect.mHeight -= top - page.mTextRect.mY;
                    page.mTextRect.mY = top;
                }
            }
        }
        mPages.push_back(std::move(page));
        // With "rec05_1" and "rec05_2" present, NotePageCount is 3, so parts 0, 1 and 2 are
        // emitted before the next note.
        if (static_cast<uint32_t>(part) + 1 < NotePageCount(mFolder, n)) {
            ++part;
        } else {
            ++note;
            part = 0;
        }
    }
}

uint32_t QstBook::NotePageCount(const std::string& folder, int32_t n)
{
    Lang& lang = *Lang::Instance();
    uint32_t pages = 1;
    // Counts continuations from _1 and stops at the first gap: with "rec05_1" and "rec05_3" but no
    // "rec05_2", note 5 has 2 pages.
    while (lang.HasString(folder, FormatString("rec%02d_%u", n, pages)))
        ++pages;
    return pages;
}

uint32_t QstBook::SpreadOfLastRecord(const std::string& clusterName,
                                     const std::vector<std::pair<std::string, int>>& records)
{
    if (records.empty())
        return 0;
    const std::string folder = FolderFor(clusterName);
    uint64_t first = 0;
    // The pages of every record but the last give the index of the last record's first page.
    // Clearing bit 0 turns that into its spread's left page, so 5 pages before it gives 4.
    for (size_t i = 0; i + 1 < records.size(); ++i)
        first += NotePageCount(folder, NoteNumber(records[i].first));
    return static_cast<uint32_t>(std::min<uint64_t>(first, UINT32_MAX) & ~1ull);
}

uint32_t QstBook::LastSpreadPage() const
{
    const size_t count = mPages.size();
    // Up to two pages fit on the first spread.
    if (count <= 2)
        return 0;
    // Rounds the count up to even and steps back one spread: 5 pages gives 4, 6 gives 4 and 3
    // gives 2.
    return static_cast<uint32_t>(count + (count & 1) - 2);
}

void QstBook::Close()
{
    // Only the first close hands the backdrop its fade-out: once hidden it deletes itself.
    if (mAppearTarget != 0.0f && mBackdrop) {
        mBackdrop->mTargetFraction = 0.0f;
        mBackdrop->mRemoveWhenHidden = true;
        mBackdrop = nullptr;
    }
    // A target of 0 makes Update pop the book out and then delete it.
    mAppearTarget = 0.0f;
}

void QstBook::OnButtonReleased(int32_t id, int32_t)
{
    switch (id) {
    case kCloseButton:
        Close();
        break;
    case kLeftArrow:
        // Keeps the page even and never below 0: 4 goes to 2, and 2 or 0 go to 0.
        mCurrentPage = mCurrentPage >= 3 ? mCurrentPage - 2 : 0;
        Invalidate();
        break;
    case kRightArrow:
        // With a single spread there is nowhere to turn to; the min keeps the page from passing
        // the last spread.
        if (mPages.size() > 2)
            mCurrentPage = std::min(mCurrentPage + 2, LastSpreadPage());
        Invalidate();
        break;
    default:
        break;
    }
}

void QstBook::Update()
{
    Widget::Update();
    const float before = mAppear;
    const bool arrived = StepTowards(mAppear, kAppearStep, mAppearTarget);
    if (arrived && mAppearTarget == 0.0f) {
        // The book deletes itself here, so no member may be touched afterwards, hence the return.
        RemoveFromParentAndDelete(this);
        return;
    }
    if (mAppear != before)
        Invalidate();
    // The buttons zoom and fade about the book's centre, so they follow the same pop-in as the
    // body drawn in Draw.
    const float scale = PopInScale(mAppear);
    const Color colour = PopInColor(mAppear);
    for (ScaleButton* button : mButtons) {
        button->SetZoom(scale, true, mWidth / 2, mHeight / 2);
        button->mScaleColour = colour;
    }
}

void QstBook::Draw(Graphics& graphics)
{
    ApplyPopInTransform(graphics, mAppear, mWidth, mHeight);
    // The pop-in colour; texts are tinted by it so they fade with the book, and it is restored
    // after each text so the frame is not tinted.
    const Color appear = graphics.mColor;
    const Color textColor = Color::Modulate(appear, BookTextColor());
    if (mBackImage)
        graphics.DrawImageAt(mBackImage, mBackPos.mX, mBackPos.mY);

    const std::string prefix = mFolder + "/";
    for (uint32_t side = 0; side < 2; ++side) {
        const uint32_t p = mCurrentPage + side;
        // The two page designs alternate every spread.
        const int design = (p & 3) >= 2 ? 2 : 0;
        // Pages 0 and 1 use images 0 and 1, pages 2 and 3 use images 2 and 3, and page 4 wraps
        // back to 0; page 5 gives design 0 and index 1.
        const int index = design + static_cast<int>(p & 1);
        if (mPageImages[index])
            graphics.DrawImageAt(mPageImages[index], mPagePos[index].mX, mPagePos[index].mY);
        // Trash layers are numbered from 1 per page and are optional; pages beyond the notes still
        // get their design and trash.
        if (GuiLayer* trash = Layer(prefix + FormatString("trash/%u", p + 1))) {
            if (trash->mImage) {
                const Point at = BookPos(trash);
                graphics.DrawImageAt(trash->mImage, at.mX, at.mY);
            }
        }
    }
    for (uint32_t side = 0; side < 2; ++side) {
        const uint32_t p = mCurrentPage + side;
        // The right page of the last spread may have no note.
        if (p < mPages.size())
            DrawPageText(graphics, mPages[p], (p & 1) == 0, textColor);
        graphics.mColor = appear;
    }
    for (uint32_t side = 0; side < 2; ++side)
        DrawPageNumber(graphics, mCurrentPage + side, textColor);
    graphics.mColor = appear;
    if (mFrameImage)
        graphics.DrawImageAt(mFrameImage, 0, 0);
}

void QstBook::DrawPageText(Graphics& graphics, const QstBookPage& page, bool left, const Color& textColor)
{
    const Color appear = graphics.mColor;
    const Rect& date = left ? mDateLeft : mDateRight;
    // The heading is centred horizontally in the side's date rectangle. Without the bold font,
    // headings and page numbers are both skipped.
    if (FONT_TEXT_BOLD && !page.mHeading.empty()) {
        graphics.mFont = FONT_TEXT_BOLD;
        graphics.mColor = textColor;
        const int32_t width = graphics.MeasureTextWidth(page.mHeading);
        graphics.DrawText(page.mHeading, date.mX + (date.mWidth - width) / 2, CentredBaseline(date, FONT_TEXT_BOLD));
        graphics.mColor = appear;
    }
    if (page.mPicture)
        graphics.DrawImageAt(page.mPicture, page.mPicturePos.mX, page.mPicturePos.mY);
    if (FONT_TEXT) {
        graphics.mFont = FONT_TEXT;
        graphics.mColor = textColor;
        // Wrapped inside the page's text rectangle, which BuildPages may have moved below a
        // picture or replaced with a text layer.
        graphics.WriteWrappedText(page.mText, page.mTextRect, -1, -1, nullptr);
        graphics.mColor = appear;
    }
}

void QstBook::DrawPageNumber(Graphics& graphics, uint32_t page, const Color& textColor)
{
    if (!FONT_TEXT_BOLD)
        return;
    graphics.mFont = FONT_TEXT_BOLD;
    graphics.mColor = textColor;
    const std::wstring number = std::to_wstring(page + 1);
    // Left page numbers are left-aligned in their box and right ones right-aligned; a box at x
    // 500, 40 wide, with text 12 wide draws at 528.
    if ((page & 1) == 0) {
        graphics.DrawText(number, mNumberLeft.mX, CentredBaseline(mNumberLeft, FONT_TEXT_BOLD));
    } else {
        const int32_t width = graphics.MeasureTextWidth(number);
        graphics.DrawText(number, mNumberRight.mX + mNumberRight.mWidth - width,
                          CentredBaseline(mNumberRight, FONT_TEXT_BOLD));
    }
}

} // namespace Pavo
