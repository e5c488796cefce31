// The workshop's minigames: each Field element "type" the game knows, with the field kind it makes.
#pragma once

namespace Pavo {

class MinigameFieldTable;

// Adds the ten minigame types ("safe", "buro", "door_lock", "lock15", "puzzle", "gorelka",
// "spy_glass", "musicbox", "chain", "mummy") to the table.
void AddMinigameFields(MinigameFieldTable& table);

} // namespace Pavo
