// The duplicate-file redirects of "data/common.ini": a removed duplicate image is opened as the
// kept image that replaces it. Read at every start into the file layer's redirect map; the
// duplicate-image tool adds to the map and writes it back.
#pragma once

#include <map>
#include <string>
#include <string_view>

// The redirect file, relative to the program folder.
inline constexpr const char* kCommonFilesPath = "data/common.ini";

// Reads "data/common.ini" into the file layer's redirect map (a missing file adds nothing).
void LoadCommonFiles();
// The redirects of ini text as LoadCommonFiles reads them: the keys of section "common", each
// mapped to its first value, both upper-cased. The text is lower-cased first, as files are.
std::map<std::string, std::string> ParseCommonFiles(std::string_view text);
// Records duplicate -> kept (both normalised) unless the kept name is itself redirected, or the
// pair would not read back from the redirect file as written (the ini reader lower-cases, cuts
// values at ',' and takes lines with '[' and ']' as section headers). True when recorded.
bool AddCommonFile(const std::string& kept, const std::string& duplicate);
// The text of the redirect file: "[common]" and one "DUP=KEPT" line per redirect in key order.
std::string CommonFilesText(const std::map<std::string, std::string>& redirects);
// Writes the whole redirect map to "data/common.ini" in text mode (CRLF on disk), replacing the
// old file in one step. False when it cannot be written (the old file then stays).
bool SaveCommonFiles();
