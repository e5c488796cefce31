/*
 * By default a row's height change is ignored.
 */
#include "src/game/editor/PropertyListener.h"

namespace Pavo {

PropertyListener::~PropertyListener() = default;

void PropertyListener::OnPropertyChanged(PropertyBase*) {}

} // namespace Pavo
