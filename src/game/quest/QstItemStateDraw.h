// An item drawn in one of its states outside its scene (inventory pool, flying and dragged items,
// the trash dialog): copies of the state's layers placed relative to the state's bounds.
#pragma once

#include "framework/base/Delegate.h"

#include <string>
#include <vector>

namespace Pavo {

class DrawTransform;
class Graphics;
class QstItem;
class QstItemState;
class QstLayer;
class RectF;
class QstItemStateDraw;

// (this draw, the layer copy) -> the transform the copy is drawn with.
using QstItemStateDrawTransform = Delegate<DrawTransform(QstItemStateDraw* draw, QstLayer* copy)>;

class QstItemStateDraw
{
public:
    QstItem* mItem = nullptr;
    // Null until a state is set.
    QstItemState* mState = nullptr;
    // Owned.
    std::vector<QstLayer*> mCopies;
    // The top-left corner of the state's bounds when drawn; the owner places it.
    float mX = 0;
    float mY = 0;
    float mWidth = 0;
    float mHeight = 0;

    QstItemStateDraw(QstItem* item, const std::string& stateName);
    QstItemStateDraw(const QstItemStateDraw&) = delete;
    QstItemStateDraw& operator=(const QstItemStateDraw&) = delete;
    ~QstItemStateDraw();

    // Empty: the item's current state. A state the item lacks leaves the draw empty.
    void SetState(const std::string& stateName);
    void SetSize(const RectF& bounds);
    void Draw(Graphics* g);
    void DrawWith(Graphics* g, const QstItemStateDrawTransform& transform);

private:
    void DeleteCopies();
};

} // namespace Pavo
