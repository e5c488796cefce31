// The field's mouse and keyboard: buttons, exit labels, the layer under the mouse with its cursor
// kind, clicks and the use of an item held from the pool.
#include "src/game/quest/QstField.h"

#include "src/GameApp.h"
#include "src/game/quest/AvatarFaceRequest.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstScene.h"

#include "framework/images/MemoryImage.h"

#include <algorithm>

namespace Pavo {

// Maps the field's cursor kinds to the application's cursor numbers; CursorNone and any kind not
// listed give 1, the same number the reset paths below pass straight to SetAppCursor.
int32_t QstField::AppCursorFor(int32_t kind)
{
    switch (kind) {
    case CursorLeave:
        // A way out shows the door, as the hidden-object board's way back does.
        return 3;
    case CursorHiddenObject:
    case CursorPopupField:
        return 5;
    case CursorAction:
    case CursorHint:
        return 4;
    default:
        return 1;
    }
}

void QstField::SetAppCursor(int32_t appKind)
{
    if (gGameApp)
        gGameApp->SetCursorType(appKind);
}

// Layers are tried from the back of mLayers forward, and each layer is tested at the point and at
// eight points 2 pixels around it before the next layer is tried. So with the pointer at (10,10),
// a later layer that hits only at (12,10) wins over an earlier layer that hits at (10,10) itself.
QstFieldLayer* QstField::FindLayerAt(int32_t x, int32_t y)
{
    static const int32_t kOffsets[9][2] = {{0, 0},  {-2, 0}, {2, 0},  {0, -2}, {0, 2},
                                           {-2, -2}, {2, -2}, {-2, 2}, {2, 2}};
    for (auto it = mLayers.rbegin(); it != mLayers.rend(); ++it)
        for (const auto& offset : kOffsets)
            if ((*it)->HitTest(x + offset[0], y + offset[1]))
                return *it;
    return nullptr;
}

// Only the first two buttons are tested, against their mIn face, and the first hit wins. Hover
// flags are moved only when the found index differs from mHoveredButton, and the function returns
// -1 when no button is hit.
int32_t QstField::UpdateButtonHover(int32_t x, int32_t y)
{
    int32_t found = -1;
    for (int32_t i = 0; i < 2; ++i)
        if (mButtons[i] && mButtons[i]->FaceHit(mButtons[i]->mIn, x, y)) {
            found = i;
            break;
        }
    if (found != mHoveredButton) {
        if (mHoveredButton >= 0 && mButtons[mHoveredButton])
            mButtons[mHoveredButton]->mHovered = false;
        if (found >= 0)
            mButtons[found]->mHovered = true;
        mHoveredButton = found;
    }
    return found;
}

// Unlike UpdateButtonHover, this tests the mNormal face and skips buttons whose mShowFraction is
// 0. It decides whether content code sees the mouse.
bool QstField::IsOnButton(int32_t x, int32_t y)
{
    for (FieldButton* button : mButtons)
        if (button && button->mShowFraction != 0 && button->FaceHit(button->mNormal, x, y))
            return true;
    return false;
}

RectF QstField::StateBoundsInField(QstItemState* state)
{
    // The state's own bounds are in scene pixels; the field's layers are field-relative.
    RectF bounds = state->GetBounds();
    bounds.mX -= static_cast<float>(mX);
    bounds.mY -= static_cast<float>(mY);
    return bounds;
}

// The circle is centred on the bounds and its radius is half their diagonal, so it encloses the
// whole rectangle. For example, 60 by 80 bounds give a squared radius of (3600 + 6400) / 4 = 2500,
// a radius of 50. The exit layer's bounds are used when there is one; otherwise the state's bounds
// are shifted into field coordinates.
bool QstField::InExitCircle(const ExitLabel& label, int32_t x, int32_t y)
{
    RectF bounds;
    if (label.mState->mExitLayer)
        label.mState->mExitLayer->GetBounds(bounds);
    else
        bounds = StateBoundsInField(label.mState);
    const float dx = x - (bounds.mX + bounds.mWidth / 2);
    const float dy = y - (bounds.mY + bounds.mHeight / 2);
    return dx * dx + dy * dy <= (bounds.mWidth * bounds.mWidth + bounds.mHeight * bounds.mHeight) * 0.25f;
}

// Every label is updated, not only up to the first hit, so a label the pointer has left loses its
// hover. A label that is not present is never hovered.
bool QstField::HoverExitLabels(int32_t x, int32_t y)
{
    bool any = false;
    for (auto& [state, label] : mExitLabels) {
        label.mHovered = label.mPresent && InExitCircle(label, x, y);
        any = any || label.mHovered;
    }
    return any;
}

void QstField::OnMouseMove(int32_t x, int32_t y)
{
    int32_t kind = CursorNone;
    // Over a button the layer hover is left as it was and the cursor shows no kind.
    if (UpdateButtonHover(x, y) >= 0) {
        kind = CursorNone;
    } else {
        QstFieldLayer* hit = FindLayerAt(x, y);
        // A layer whose FilterHover returns true is treated as no hit, and the current hover is
        // dropped.
        if (!hit || hit->FilterHover(x, y, kind)) {
            if (mHoveredLayer) {
                mHoveredLayer->OnMouseLeave();
                mHoveredLayer->mHovered = false;
                mHoveredLayer = nullptr;
            }
        } else {
            if (hit != mHoveredLayer) {
                if (mHoveredLayer) {
                    mHoveredLayer->OnMouseLeave();
                    mHoveredLayer->mHovered = false;
                }
                mHoveredLayer = hit;
                hit->mHovered = true;
                // Enter is sent before the move below, so a newly hovered layer gets both on the
                // same event.
                hit->OnMouseEnter(x, y);
            }
            mHoveredLayer->OnMouseMove(x, y);
            // While an item is held the layer's cursor kind is ignored, so the cursor stays
            // CursorNone unless something else sets it.
            if (!GetHeldItem()) {
                std::string text;
                kind = mHoveredLayer->GetCursorType(text);
            }
        }
        // An exit's label circle (its sign, shown while the pointer is in it) leads out however the
        // pointer came there: the door shows, and the click goes out through the label.
        if (!GetHeldItem() && HoverExitLabels(x, y))
            kind = CursorLeave;
    }
    // The application cursor is changed only when the kind changes.
    if (kind != mCursorType) {
        mCursorType = kind;
        SetAppCursor(AppCursorFor(kind));
    }
    // Labels are enabled only while the door shows over a hovered layer, not over a label circle
    // alone.
    mExitLabelsEnabled = mCursorType == CursorLeave && mHoveredLayer;
    // Runs again outside the branch above, so label hover flags stay current even over a button.
    HoverExitLabels(x, y);
    if (GetContentRect().ContainsXY(x, y) && !IsOnButton(x, y))
        OnContentMouseMove(x, y);
}

QstItem* QstField::GetHeldItem()
{
    return mScene && mScene->mPool ? mScene->mPool->GetHeldItem() : nullptr;
}

bool QstField::HeldItemStillInPool(QstItem* item)
{
    return mScene && mScene->mPool && mScene->mPool->ContainsItem(item);
}

void QstField::ReturnHeldItem()
{
    if (mScene && mScene->mPool)
        mScene->mPool->ReleaseHeldItem();
}

void QstField::RequestFace(int32_t outcome)
{
    if (mScene && mScene->mAvatar)
        mScene->mAvatar->RequestFace(outcome);
}

// True when some use target of the held item's current state is an item of this scene, in the
// named state when one is given, with a layer in this field that is visible and group-visible.
// With the scene named "hall", "hall:door" is looked up as "door", while "attic:box" still holds
// ':' and is skipped.
bool QstField::KeepHeldItem(QstItem* heldItem)
{
    if (!heldItem || !heldItem->mCurrentState || !mScene)
        return false;
    std::vector<QstItemState::UseTarget> targets;
    heldItem->mCurrentState->CollectUseTargets(targets);
    const std::string prefix = mScene->mName + ":";
    for (const QstItemState::UseTarget& target : targets) {
        std::string name = target.mTargetItem;
        if (name.compare(0, prefix.size(), prefix) == 0)
            name.erase(0, prefix.size());
        if (name.find(':') != std::string::npos)
            continue;
        QstItem* item = mScene->FindItem(name);
        if (!item || !item->mCurrentState)
            continue;
        if (!target.mTargetState.empty() && target.mTargetState != item->mCurrentState->mName)
            continue;
        for (QstFieldItemLayer* layer : item->mCurrentState->mLayers) {
            if (std::find(mLayers.begin(), mLayers.end(), layer) == mLayers.end())
                continue;
            const QstLayerData* data = layer->mLayer->mData;
            if (data->mVisible && data->mGroupVisible)
                return true;
        }
    }
    return false;
}

void QstField::OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t clicks)
{
    // The cursor stays frozen until OnMouseButtonUp.
    if (gGameApp)
        gGameApp->FreezeCursor();
    // A hovered button takes the click alone. It returns before the hover refresh and before
    // content sees the press, and OnMouseButtonUp then releases this button.
    if (mHoveredButton >= 0 && mButtons[mHoveredButton]) {
        mButtons[mHoveredButton]->Press(clicks);
        mPressedButton = mHoveredButton;
        return;
    }
    // The click branches below may reset mCursorType, so the later refresh goes by the kind the
    // click began with.
    const int32_t kindAtStart = mCursorType;
    if (QstItem* held = GetHeldItem()) {
        std::string targetItem;
        std::string targetState;
        const std::string heldState = held->mCurrentState ? held->mCurrentState->mName : std::string();
        if (!UseItemAt(x, y, held->mFullName, heldState, targetItem, targetState)) {
            ReturnHeldItem();
            RequestFace(AvatarFaceRequest::kClickedNothing);
        } else {
            // The stack size is read before the use, so a use that opens or closes a field changes
            // the size and the item goes back to the pool.
            const size_t stackSize = mScene ? mScene->mFieldStack.size() : 0;
            // The held item is kept only if it is still in the pool, the field stack is unchanged,
            // the use ran, and KeepHeldItem finds another target shown here.
            const bool ran = held->mCurrentState && held->mCurrentState->UseItem(targetItem, targetState);
            const bool keep = HeldItemStillInPool(held) &&
                              (mScene ? mScene->mFieldStack.size() : 0) == stackSize && ran && KeepHeldItem(held);
            if (!keep)
                ReturnHeldItem();
            RequestFace(ran ? AvatarFaceRequest::kUsedItem : AvatarFaceRequest::kClickedNothing);
        }
    } else {
        // The cursor decides what a click does: a label's circle leads out only where the door shows.
        if (mCursorType == CursorLeave)
            for (auto& [state, label] : mExitLabels)
                if (label.mPresent && label.mHovered) {
                    // Leaving through a label returns at once, with no face, no cursor refresh and
                    // no content press.
                    label.mState->OnClick();
                    return;
                }
        // The click goes where the cursor was chosen: the hovered layer. Over an exit's picture
        // the door shows, so the exit's own click leads out there, not only through its label.
        if (IsClickAllowed(x, y)) {
            if (mHoveredLayer)
                mHoveredLayer->OnClick(x, y);
            else
                OnFieldClick(x, y, nullptr);
        }
        // A popup-field click puts the cursor back to CursorNone, while a hint click asks no face.
        if (mCursorType == CursorPopupField) {
            mCursorType = CursorNone;
            SetAppCursor(1);
        } else if (mCursorType == CursorNone) {
            RequestFace(AvatarFaceRequest::kClickedNothing);
        } else if (mCursorType != CursorHint && mCursorType != CursorLeave) {
            // Leaving asks no face, whether through the exit or its label.
            RequestFace(AvatarFaceRequest::kClickedAction);
        }
    }
    // After a popup-field click the cursor is reset without a new hover pass. After a door click
    // no pass is made; every other click re-runs OnMouseMove to refresh hover and cursor.
    if (kindAtStart == CursorPopupField) {
        mCursorType = CursorNone;
        SetAppCursor(1);
    } else if (kindAtStart != CursorLeave) {
        OnMouseMove(x, y);
    }
    if (GetContentRect().ContainsXY(x, y) && !IsOnButton(x, y))
        OnContentMouseDown(x, y, button, clicks);
}

void QstField::OnMouseButtonUp(int32_t x, int32_t y, int32_t, int32_t clicks)
{
    if (gGameApp)
        gGameApp->UnfreezeCursor();
    // Whatever was pressed at button-down gets the release. A layer gets the up only when no
    // button was pressed, and the button index argument is unused.
    if (mPressedButton >= 0) {
        if (mButtons[mPressedButton])
            mButtons[mPressedButton]->Release(clicks);
        mPressedButton = -1;
    } else if (mHoveredLayer) {
        mHoveredLayer->OnMouseUp(x, y);
    }
}

// Clears labels, layer and button hover, and resets the cursor, before the field's own leave hook
// runs.
void QstField::OnMouseLeave()
{
    mExitLabelsEnabled = false;
    for (auto& [state, label] : mExitLabels) {
        label.mPresent = false;
        label.mHovered = false;
    }
    if (mHoveredLayer) {
        mHoveredLayer->OnMouseLeave();
        mHoveredLayer->mHovered = false;
        mHoveredLayer = nullptr;
    }
    if (mHoveredButton >= 0) {
        if (mButtons[mHoveredButton])
            mButtons[mHoveredButton]->mHovered = false;
        mHoveredButton = -1;
    }
    mCursorType = CursorNone;
    SetAppCursor(1);
    OnFieldMouseLeave();
}

// During a drag only button hover follows the pointer; the layer hover and cursor stay as they
// were at the press.
void QstField::OnMouseDrag(int32_t x, int32_t y)
{
    UpdateButtonHover(x, y);
}

} // namespace Pavo
