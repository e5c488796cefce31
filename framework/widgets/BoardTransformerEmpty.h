// The "none" transition: it finishes at its first update and draws nothing.
#pragma once

#include "framework/widgets/BoardTransformer.h"

namespace Pavo {

class BoardTransformerEmpty : public BoardTransformer
{
public:
    void Advance(float seconds) override;
};

} // namespace Pavo
