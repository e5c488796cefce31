// The game ini of the game flow tests (apart from the profile store's header, which clashes).
#pragma once

#include <string>

namespace GameFlowTest {

// Empties the game ini, then reads `text` into it (nothing for an empty text).
void UseGameIni(const std::string& text);

} // namespace GameFlowTest
