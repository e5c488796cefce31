// The pictures of the sample content. Each writer draws one resource (and its alpha companion or
// grid where it has one) into the given folder and returns false when a file cannot be written.
#pragma once

#include <string>

namespace ContentGen {

// data/images/cursors
bool WriteArrow(const std::string& dir);     // arrow.png + arrow_alpha.png, _arrow_red.png (alpha only)
bool WriteHands(const std::string& dir);     // hand.png, hand2.png with their alpha pictures
bool WriteDoor(const std::string& dir);      // door.png + door_alpha.png
bool WriteItem(const std::string& dir);      // item.png + item_alpha.png
bool WriteMagnifier(const std::string& dir); // magnifier.png + magnifier_alpha.png
bool WriteAim(const std::string& dir);       // aim.png + aim_grid.png, aim_hit.png, aim_miss.png

// data/images/interface
bool WriteButtons(const std::string& dir); // button_cross.png, button_skip.png, button_skip_over.png
bool WriteDarkBack(const std::string& dir);
bool WriteFieldBorder(const std::string& dir);
bool WriteHints(const std::string& dir); // hint.png, hint_circle.png, hint_rech.png
bool WriteLine(const std::string& dir);
bool WriteLoop(const std::string& dir); // loop.png + loop_alpha.png
bool WriteParts(const std::string& dir);

// data/images/game
bool WriteLantern(const std::string& dir);
bool WriteSparkle(const std::string& dir);
bool WriteDiary(const std::string& dir); // diary.png + diary_alpha.png

} // namespace ContentGen
