// The full-screen layer above the board that draws the flying and dragged pool items; it owns
// them and deletes each once it is done. It never takes the mouse.
#pragma once

#include "framework/widgets/Widget.h"

#include <vector>

namespace Pavo {

class QstPoolItemExtBase;

class QstPoolExtBoard : public Widget
{
public:
    // Owned, drawn and updated in this order.
    std::vector<QstPoolItemExtBase*> mItems;

    QstPoolExtBoard();
    ~QstPoolExtBoard() override;

    void AddItem(QstPoolItemExtBase* item);
    void Update(float dt);
    void Draw(Graphics& g) override;
};

} // namespace Pavo
