// A scene file put together from parts: the scene's own file and one file per close-up whose
// owner is someone else (each minigame keeps its field in a file of its own). The parts go, in the
// order given, before the scene's closing tag. The same inputs give the same bytes.
#pragma once

#include <string>
#include <vector>

namespace ContentGen {

// Writes `outPath`; false (with the file and line on stderr) when the scene file has no closing
// "</Scene>", a part opens a "<Scene" of its own, or a file cannot be read or written.
bool ComposeScene(const std::string& scenePath, const std::vector<std::string>& partPaths,
                  const std::string& outPath);

} // namespace ContentGen
