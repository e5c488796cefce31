// The action factory: an element tag to a new description of its kind.
#pragma once

#include <string>

namespace Pavo {

class QstActionData;

// A new description named `defaultName` for the tag (compared exactly), or null for a tag the game
// does not know; such elements are skipped.
QstActionData* CreateActionData(const std::string& tag, const std::string& defaultName);

} // namespace Pavo
