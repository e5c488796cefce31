// One ini file from parts with one owner each (the game ini: the story's keys, the hidden-object
// board's, the minigames'). Sections keep the order in which a part first names them and collect
// every part's keys in part order, so a part adds lines to "[Game]" without touching another's file.
#pragma once

#include <string>
#include <vector>

namespace ContentGen {

// Writes `outPath` with CRLF line ends; false (with the file and line on stderr) on a key before any
// section, a line that is neither comment, section nor "key=value", a key that two lines set, or a
// file that cannot be read or written. Comments (";" or "#") and blank lines are left out.
bool MergeIni(const std::vector<std::string>& partPaths, const std::string& outPath);
// The same merge into a text (CRLF line ends), for writers that encode it further.
bool MergeIniText(const std::vector<std::string>& partPaths, std::string& merged);

} // namespace ContentGen
