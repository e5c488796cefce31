// What a flight tells the thing that flies.
#pragma once

namespace Pavo {

class FlyToPoolListener
{
public:
    virtual ~FlyToPoolListener();
    virtual void OnFlyStart() = 0;
    virtual void OnFlyArrived() = 0;
};

} // namespace Pavo
