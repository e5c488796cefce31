/*
 * Keeps the fly and drag items in one owned list. AddItem appends, and Update steps every item and
 * then deletes those that have set mDone. Draw paints the rest in list order, starting from white.
 * When gAppBase exists, the board is sized to the whole application window.
 */
#include "src/game/quest/QstPoolExtBoard.h"

#include "src/game/quest/QstPoolItemExtBase.h"

#include "framework/app/PavoAppBase.h"
#include "framework/graphics/Graphics.h"

namespace Pavo {

QstPoolExtBoard::QstPoolExtBoard()
{
    mMouseVisible = false;
    if (gAppBase)
        Widget::SetBounds(0, 0, gAppBase->mWidth, gAppBase->mHeight);
}

QstPoolExtBoard::~QstPoolExtBoard()
{
    // Taken out of the list first: a fly deleted on its way reports its arrival while it goes.
    std::vector<QstPoolItemExtBase*> items;
    items.swap(mItems);
    for (QstPoolItemExtBase* item : items)
        delete item;
}

void QstPoolExtBoard::AddItem(QstPoolItemExtBase* item)
{
    // A null item is dropped here, so Update and Draw need no null checks.
    if (item)
        mItems.push_back(item);
}

void QstPoolExtBoard::Update(float dt)
{
    // The loop is indexed and reads size() on each pass, so it stays valid if an item's Update
    // makes the vector grow. An item appended during the loop is also updated in this frame.
    for (size_t i = 0; i < mItems.size(); ++i)
        mItems[i]->Update(dt);
    // This second pass removes finished items. i only advances when nothing was erased, so the
    // item that slides into slot i is checked too.
    for (size_t i = 0; i < mItems.size();) {
        if (mItems[i]->mDone) {
            QstPoolItemExtBase* done = mItems[i];
            // The item is erased before it is deleted, so any destructor that reaches the board
            // finds a list without it.
            mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(i));
            delete done;
        } else {
            ++i;
        }
    }
}

void QstPoolExtBoard::Draw(Graphics& g)
{
    // The colour is reset so each item starts from white. A drag item changes the colour only
    // between its own SaveState and RestoreState.
    g.mColor = Color::White;
    for (QstPoolItemExtBase* item : mItems)
        item->Draw(g);
}

} // namespace Pavo
