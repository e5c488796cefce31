// Told when a board transition has run to its end.
#pragma once

namespace Pavo {

class BoardTransformerListener
{
public:
    virtual ~BoardTransformerListener() = default;

    virtual void OnTransformEnded();
};

} // namespace Pavo
