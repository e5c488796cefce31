// The hidden-object branch of Play: a "hog" location's picture name and return-record text.
#pragma once

#include <string>

namespace Pavo {

void StartHogLocation(const std::string& name, const std::string& params);

} // namespace Pavo
