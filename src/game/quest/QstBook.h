// The diary: a book of the notes the scene scripts entered for one cluster of scenes, laid out on
// two-page spreads that the player leafs through with arrow buttons. It is built anew from the
// player's diary entry each time it opens, pops in and out like every popup, and when it has
// vanished it deletes itself, remembering the spread it was closed at.
#pragma once

#include "framework/graphics/Rect.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Pavo {

class DarkBack;
class GuiLayer;
class GuiLayout;
class Image;
class ScaleButton;

// One page of text; positions relative to the book.
struct QstBookPage
{
    // Empty on the pages that continue a note.
    std::wstring mHeading;
    std::wstring mText;
    Rect mTextRect;
    // Not owned (a layer image of the shared layout); null without one.
    Image* mPicture = nullptr;
    Point mPicturePos;
};

class QstBook : public Widget, public ButtonListener
{
public:
    enum ButtonId : int32_t
    {
        kCloseButton = 0,
        kLeftArrow = 1,
        kRightArrow = 2,
    };

    // The cluster whose diary is shown.
    std::string mName;
    // The shared diary layout; not owned. Null when the layouts are not loaded.
    GuiLayout* mLayout = nullptr;
    float mAppear = 0.0f;
    float mAppearTarget = 1.0f;
    // Close, left arrow, right arrow: children of the book.
    ScaleButton* mButtons[3] = {nullptr, nullptr, nullptr};
    // "book_old" or "book_new"; also the language section of the texts.
    std::string mFolder;
    std::vector<QstBookPage> mPages;
    Image* mFrameImage = nullptr;
    Image* mBackImage = nullptr;
    Point mBackPos;
    // "pages/1/1", "pages/1/2", "pages/2/1", "pages/2/2".
    Image* mPageImages[4] = {nullptr, nullptr, nullptr, nullptr};
    Point mPagePos[4];
    // Relative to the book.
    Rect mDateLeft, mDateRight, mTextLeft, mTextRight, mNumberLeft, mNumberRight;
    // The left page of the spread shown; kept even.
    uint32_t mCurrentPage = 0;
    // Not owned: the board owns it; it closes the book when clicked and fades out with it. Null once
    // the book has handed it its fade-out (it deletes itself when hidden).
    DarkBack* mBackdrop = nullptr;

    QstBook(const std::string& clusterName, DarkBack* backdrop);
    // Stores the current page into the cluster's diary entry.
    ~QstBook() override;

    void Update() override;
    void Draw(Graphics& graphics) override;
    using ButtonListener::OnButtonReleased;
    void OnButtonReleased(int32_t id, int32_t mouseButton) override;

    // Pops the book out; the backdrop fades out with it and removes itself.
    void Close();

    // The pages of the notes, in order, for the layout and language section chosen.
    void BuildPages(const std::vector<int32_t>& noteNumbers);
    // The left page of the last spread (0 without pages).
    uint32_t LastSpreadPage() const;

    // A record name read as a note number: its leading decimal digits, 0 when there are none.
    static int32_t NoteNumber(const std::string& recordName);
    // The folder (and language section) of a cluster's diary.
    static std::string FolderFor(const std::string& clusterName);
    // How many pages the book lays note n out over: its first page and one for each of the
    // continuation texts "rec%02d_1", "rec%02d_2", ... that follow on without a gap.
    static uint32_t NotePageCount(const std::string& folder, int32_t n);
    // The left page of the spread on which the book lays out the last of the cluster's records.
    static uint32_t SpreadOfLastRecord(const std::string& clusterName,
                                       const std::vector<std::pair<std::string, int>>& records);

private:
    // A layer of the layout, or null (also without a layout).
    GuiLayer* Layer(const std::string& name) const;
    // As Layer; a layer the diary cannot do without is logged when the layout lacks it.
    GuiLayer* RequiredLayer(const std::string& name) const;
    // The layer's position in book coordinates.
    Point BookPos(const GuiLayer* layer) const;
    // The layer's position in book coordinates and its image's size; empty without the layer.
    Rect BookRect(const std::string& name) const;
    ScaleButton* MakeButton(int32_t id, const std::string& overName, const std::string& normalName);
    void DrawPageText(Graphics& graphics, const QstBookPage& page, bool left, const Color& textColor);
    void DrawPageNumber(Graphics& graphics, uint32_t page, const Color& textColor);
};

} // namespace Pavo
