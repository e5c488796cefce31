#include "src/game/quest/actions/QstActor.h"

namespace Pavo {

QstActor::QstActor(QstScene* scene, QstPoolData* pool) : mScene(scene), mPool(pool) {}

QstActor::~QstActor() = default;

} // namespace Pavo
