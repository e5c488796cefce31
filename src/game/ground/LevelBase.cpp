/*
 * Out-of-line constructor and destructor, and an Init that does nothing.
 */
#include "src/game/ground/LevelBase.h"

namespace Pavo {

LevelBase::LevelBase(const std::string& name) : mName(name) {}

LevelBase::~LevelBase() = default;

void LevelBase::Init() {}

} // namespace Pavo
