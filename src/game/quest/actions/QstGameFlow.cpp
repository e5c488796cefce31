/*
 * Holds the installed flow in a file-local pointer that Set replaces and Get returns (null until
 * Set), and makes SaveStep do nothing by default.
 */
#include "src/game/quest/actions/QstGameFlow.h"

namespace Pavo {

namespace {

QstGameFlow* gGameFlow = nullptr;

} // namespace

QstGameFlow::~QstGameFlow() = default;

void QstGameFlow::SaveStep() {}

QstGameFlow* QstGameFlow::Get()
{
    return gGameFlow;
}

void QstGameFlow::Set(QstGameFlow* flow)
{
    gGameFlow = flow;
}

} // namespace Pavo
