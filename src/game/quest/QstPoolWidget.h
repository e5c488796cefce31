// The pool's HUD widget: forwards drawing and the mouse to the pool and brings the ext board
// onto the widget manager while it is attached.
#pragma once

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

namespace Pavo {

class QstPoolData;
class QstPoolExtBoard;
class QstPoolItemExtBase;

class QstPoolWidget : public Widget, public ButtonListener
{
public:
    // Not owned.
    QstPoolData* mPool;
    // Owned.
    QstPoolExtBoard* mExtBoard;

    explicit QstPoolWidget(QstPoolData* pool);
    ~QstPoolWidget() override;

    // The pool's panel rectangle (after its InitLayout).
    void PlaceOverPanel();

    void Draw(Graphics& g) override;
    void OnMouseMove(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseLeave() override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void OnMouseButtonUp(int32_t x, int32_t y, int32_t button, int32_t count) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnAttachedToManager(WidgetManager* manager) override;
    void OnDetachedFromManager(WidgetManager* manager) override;

private:
    void TakeExtItem(QstPoolItemExtBase* item);
};

} // namespace Pavo
