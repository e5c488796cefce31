/*
 * Connects a QstPoolData to the widget tree. Construction subscribes TakeExtItem to the pool's ext
 * items, so each new fly or drag goes to an owned QstPoolExtBoard, and fits the widget to the
 * pool's panel. Drawing, hit tests and mouse events are passed straight to the pool. The ext board
 * joins the widget manager when this widget is attached and leaves it on detach or destruction.
 */
#include "src/game/quest/QstPoolWidget.h"

#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolExtBoard.h"
#include "src/game/quest/QstPoolItemDrag.h"

#include "framework/widgets/WidgetManager.h"

#include <algorithm>

namespace Pavo {

QstPoolWidget::QstPoolWidget(QstPoolData* pool) : mPool(pool), mExtBoard(new QstPoolExtBoard())
{
    // The destructor builds the same delegate to unsubscribe, so the object and method here must
    // match it.
    mPool->AddExtItemListener(Delegate<void(QstPoolItemExtBase*)>(this, &QstPoolWidget::TakeExtItem));
    mPriority = 1;
    PlaceOverPanel();
}

QstPoolWidget::~QstPoolWidget()
{
    // Unsubscribing comes first, so no item arrives for a board that is about to be deleted.
    mPool->RemoveExtItemListener(Delegate<void(QstPoolItemExtBase*)>(this, &QstPoolWidget::TakeExtItem));
    // The pool outlives its widgets: it must not keep a drag the ext board is about to delete.
    if (mPool->mHeldDrag && std::find(mExtBoard->mItems.begin(), mExtBoard->mItems.end(), mPool->mHeldDrag) !=
                                mExtBoard->mItems.end())
        mPool->mHeldDrag = nullptr;
    // The board is removed from its parent before deletion, so its parent keeps no pointer to it.
    if (mExtBoard->mParent)
        mExtBoard->mParent->RemoveChild(mExtBoard);
    delete mExtBoard;
}

void QstPoolWidget::TakeExtItem(QstPoolItemExtBase* item)
{
    mExtBoard->AddItem(item);
}

void QstPoolWidget::PlaceOverPanel()
{
    SetBounds(mPool->mPanelX, mPool->mPanelY, mPool->mPanelWidth, mPool->mPanelHeight);
}

void QstPoolWidget::Draw(Graphics& g)
{
    mPool->Draw(g);
}

void QstPoolWidget::OnMouseMove(int32_t x, int32_t y)
{
    mPool->MouseMove(x, y);
}

void QstPoolWidget::OnMouseDrag(int32_t x, int32_t y)
{
    mPool->MouseDrag(x, y);
}

void QstPoolWidget::OnMouseLeave()
{
    // The base handler runs first, then the pool is told.
    Widget::OnMouseLeave();
    mPool->MouseLeave();
}

void QstPoolWidget::OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count)
{
    mPool->MouseDown(x, y, button, count);
}

void QstPoolWidget::OnMouseButtonUp(int32_t x, int32_t y, int32_t button, int32_t count)
{
    mPool->MouseUp(x, y, button, count);
}

bool QstPoolWidget::HitTest(int32_t x, int32_t y)
{
    return mPool->HitTest(x, y);
}

void QstPoolWidget::OnAttachedToManager(WidgetManager* manager)
{
    Widget::OnAttachedToManager(manager);
    // The board is added only if it has no parent yet, so attaching again adds no duplicate. It is
    // added to the manager, not under this widget, so its full-window bounds apply rather than the
    // panel's.
    if (!mExtBoard->mParent)
        manager->AddChild(mExtBoard);
}

void QstPoolWidget::OnDetachedFromManager(WidgetManager* manager)
{
    // The board is taken off before the base detach runs.
    if (mExtBoard->mParent)
        mExtBoard->mParent->RemoveChild(mExtBoard);
    Widget::OnDetachedFromManager(manager);
}

} // namespace Pavo
