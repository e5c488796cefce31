/*
 * Runs the close-up that shows a minigame's rules. The constructor lays out the shared close-up
 * layout and fetches the [Tutor] text under its key. Update steps mAppear towards mAppearTarget.
 * Once the close button has set the target to 0 and the fade-out has arrived, the dialog removes
 * and deletes itself. There is no flight and no closed callback.
 */
#include "src/game/quest/QstTutorDialog.h"

#include "src/Lang.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/quest/QstCloseupDialog.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/DarkBack.h"
#include "framework/widgets/ScaleButton.h"
#include "framework/widgets/StepTowards.h"
#include "framework/widgets/WidgetHost.h"

namespace Pavo {

QstTutorDialog::QstTutorDialog(DarkBack* backdrop, const std::string& textKey)
    : mLayout(new GuiLayout(QstCloseupDialog::kLayoutFolder, true)), mTextKey(textKey), mBackdrop(backdrop)
{
    Build();
}

QstTutorDialog::~QstTutorDialog()
{
    RemoveAllChildren(true, true);
    delete mLayout;
}

void QstTutorDialog::Build()
{
    mTextRect = QstCloseupDialog::LayOut(*this, *mLayout, false);
    mText = (*Lang::Instance())("Tutor", mTextKey);
    mCloseButton = QstCloseupDialog::MakeCloseButton(*this, this, *mLayout);
    QstCloseupDialog::ApplyAppear(*this, mCloseButton, mAppear);
}

void QstTutorDialog::Update()
{
    Widget::Update();
    if (mGone)
        return;
    const bool arrived = StepTowards(mAppear, 0.03f, mAppearTarget);
    // Only the fade-out ends the dialog; reaching 1 while opening just keeps it shown.
    if (arrived && mAppearTarget == 0.0f) {
        mGone = true;
        RemoveFromParentAndDelete(this);
        return;
    }
    QstCloseupDialog::ApplyAppear(*this, mCloseButton, mAppear);
}

void QstTutorDialog::Draw(Graphics& g)
{
    g.SaveState();
    QstCloseupDialog::DrawBody(g, *this, *mLayout, mAppear, mTextRect, mText);
    g.RestoreState();
}

void QstTutorDialog::OnButtonReleased(int32_t id)
{
    if (id == 0)
        ClosePressed();
}

void QstTutorDialog::ClosePressed()
{
    // A repeated press is ignored; the backdrop, if given, fades and is removed once hidden.
    if (mAppearTarget == 0.0f)
        return;
    mAppearTarget = 0.0f;
    if (mBackdrop) {
        mBackdrop->mTargetFraction = 0.0f;
        mBackdrop->mRemoveWhenHidden = true;
    }
}

} // namespace Pavo
