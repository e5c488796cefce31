/*
 * Runs the close-up of a found item. The constructor lays out the shared close-up layout and fills
 * the caption. When the item has a "pool" state, it also sets up a QstPoolItemFly from the item
 * placeholder's centre to near the bottom middle of the screen. Each Update steps mAppear towards
 * mAppearTarget. The close button sets that target to 0 and lets the flight advance. Once the
 * fade-out has arrived and the flight has reported its arrival, or there is no flight, the closed
 * delegate runs and the dialog removes and deletes itself. Draw paints the body, then the flying
 * item in plain screen coordinates.
 */
#include "src/game/quest/QstTrashDialog.h"

#include "src/Lang.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/quest/QstCloseupDialog.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstPoolItemFly.h"

#include "framework/app/PavoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"
#include "framework/log/ProcessLog.h"
#include "framework/widgets/DarkBack.h"
#include "framework/widgets/ScaleButton.h"
#include "framework/widgets/StepTowards.h"
#include "framework/widgets/WidgetHost.h"

namespace Pavo {

QstTrashDialog::QstTrashDialog(DarkBack* backdrop, const std::string& itemFullName,
                               const Delegate<void()>& onClosed)
    : mLayout(new GuiLayout(QstCloseupDialog::kLayoutFolder, true)), mItemFullName(itemFullName),
      mBackdrop(backdrop), mOnClosed(onClosed)
{
    Build();
}

QstTrashDialog::~QstTrashDialog()
{
    if (mFlyItem) {
        // Going away with it: its arrival must not reach back into this dialog.
        mFlyItem->mArrival.Clear();
        delete mFlyItem;
    }
    RemoveAllChildren(true, true);
    delete mLayout;
}

// Example: format "%s found: 100%%" with text "key" gives "key found: 100%". A lone "%" at the
// very end fails both two-character compares and is written as "%".
std::wstring QstTrashDialog::FormatCaption(const std::wstring& format, const std::wstring& itemText)
{
    std::wstring out;
    bool argumentUsed = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%') {
            out += format[i];
            continue;
        }
        if (format.compare(i, 2, L"%%") == 0) {
            out += L'%';
            ++i;
        } else if (!argumentUsed && format.compare(i, 2, L"%s") == 0) {
            out += itemText;
            argumentUsed = true;
            ++i;
        } else if (!argumentUsed && format.compare(i, 3, L"%ls") == 0) {
            out += itemText;
            argumentUsed = true;
            i += 2;
        } else {
            out += L'%';
        }
    }
    return out;
}

void QstTrashDialog::Build()
{
    mTextRect = QstCloseupDialog::LayOut(*this, *mLayout, true);

    Lang& lang = *Lang::Instance();
    // The item's text is looked up in [TrashDialog] under its full name plus "_pool".
    const std::string key = mItemFullName + "_pool";
    mText = FormatCaption(lang("Interface", "TrashDialog"), lang("TrashDialog", key));

    const Rect itemRect = mLayout->GetLayerRect("placeholders/item", true);
    QstItem* item = QstGameControllerScene::Instance()->FindItemByFullName(mItemFullName);
    if (item && item->FindState("pool")) {
        // The placeholder's centre plus the dialog's own position gives screen coordinates: a
        // placeholder at 100,200 sized 80x60 in a dialog at 10,20 starts at (150, 250).
        const Vector2F start(itemRect.mX + itemRect.mWidth * 0.5f + mX,
                             itemRect.mY + itemRect.mHeight * 0.5f + mY);
        // With no app object the size reads as 0, and the end falls to (0, -50).
        const int32_t width = gAppBase ? gAppBase->mWidth : 0;
        const int32_t height = gAppBase ? gAppBase->mHeight : 0;
        // For a 1024x768 screen the flight ends at (512, 718).
        const Vector2F end(width * 0.5f, height - 50.0f);
        mFlyItem = new QstPoolItemFly(item, "pool", start, end, "");
        mFlyItem->mArrival.Bind(this, &QstTrashDialog::OnFlyDone);
    } else {
        // Shown with its text and no item; it closes as soon as its closing has ended.
        PLOG_ERROR("QstTrashDialog: \"%s\" is no item with a \"pool\" state", mItemFullName.c_str());
    }

    mCloseButton = QstCloseupDialog::MakeCloseButton(*this, this, *mLayout);
    QstCloseupDialog::ApplyAppear(*this, mCloseButton, mAppear);
}

void QstTrashDialog::OnFlyDone(QstPoolItem*, uint64_t)
{
    mFlyDone = true;
}

void QstTrashDialog::Update()
{
    Widget::Update();
    if (mGone)
        return;
    const bool arrived = StepTowards(mAppear, 0.03f, mAppearTarget);
    // Closing ends only once the fade-out has reached 0 and the flight has reported arrival, or
    // never existed.
    if (arrived && mAppearTarget == 0.0f && (mFlyDone || !mFlyItem)) {
        mGone = true;
        // The delegate is copied and cleared before it runs, so it runs at most once even if the
        // callee reaches back into this dialog.
        const Delegate<void()> onClosed = mOnClosed;
        mOnClosed.Clear();
        onClosed();
        // Returns straight after, touching no member.
        RemoveFromParentAndDelete(this);
        return;
    }
    QstCloseupDialog::ApplyAppear(*this, mCloseButton, mAppear);
    // The flight stands still until close is pressed, then advances 0.005 per update.
    if (mFlying && mFlyItem)
        mFlyItem->Update(0.005f);
}

void QstTrashDialog::Draw(Graphics& g)
{
    g.SaveState();
    QstCloseupDialog::DrawBody(g, *this, *mLayout, mAppear, mTextRect, mText);
    // The item is drawn only until its flight reports arrival.
    if (mFlyItem && !mFlyDone) {
        // The item is drawn on the screen as it is, outside the dialog's zoom.
        g.mColor = Color::White;
        g.mTransX = 0;
        g.mTransY = 0;
        g.mScaleX = 1;
        g.mScaleY = 1;
        g.mScaleOrigX = 0;
        g.mScaleOrigY = 0;
        g.SetClip(0, 0, g.mDestImage->mWidth, g.mDestImage->mHeight);
        const float progress = mFlyItem->GetProgress();
        // The item fades over the last 30% of the flight: at progress 0.85 alpha is 1 - 0.15/0.3 =
        // 0.5.
        if (progress > 0.7f)
            g.mColor = Color::WithAlpha(Color::White, 1.0f - (progress - 0.7f) / 0.3f);
        mFlyItem->Draw(g);
    }
    g.RestoreState();
}

void QstTrashDialog::OnButtonReleased(int32_t id)
{
    if (id == 0)
        ClosePressed();
}

void QstTrashDialog::ClosePressed()
{
    // A second press while closing changes nothing.
    if (mAppearTarget == 0.0f)
        return;
    // The item starts its flight together with the fade-out.
    mFlying = true;
    mAppearTarget = 0.0f;
    // The backdrop is optional; when given, it fades out and is removed once hidden.
    if (mBackdrop) {
        mBackdrop->mTargetFraction = 0.0f;
        mBackdrop->mRemoveWhenHidden = true;
    }
}

} // namespace Pavo
