// An item drawn above the board by QstPoolExtBoard (a flying or a dragged pool item).
#pragma once

namespace Pavo {

class Graphics;

class QstPoolItemExtBase
{
public:
    // The item has finished and its board may delete it.
    bool mDone = false;

    QstPoolItemExtBase() = default;
    QstPoolItemExtBase(const QstPoolItemExtBase&) = delete;
    QstPoolItemExtBase& operator=(const QstPoolItemExtBase&) = delete;
    virtual ~QstPoolItemExtBase();
    virtual void Draw(Graphics& g) = 0;
    virtual void Update(float dt) = 0;
};

} // namespace Pavo
