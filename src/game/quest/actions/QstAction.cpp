#include "src/game/quest/actions/QstAction.h"

namespace Pavo {

QstAction::QstAction(QstActor* actor, QstItem* item) : mActor(actor), mItem(item) {}

QstAction::~QstAction() = default;

void QstAction::Update(float) {}

} // namespace Pavo
