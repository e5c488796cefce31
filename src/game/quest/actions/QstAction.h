// A running script action, made from its description each time the action is triggered and kept
// by the scene while it runs. The kinds come with the scene runtime.
#pragma once

namespace Pavo {

class QstAction
{
public:
    QstAction() = default;
    QstAction(const QstAction&) = delete;
    QstAction& operator=(const QstAction&) = delete;
    virtual ~QstAction();
};

} // namespace Pavo
