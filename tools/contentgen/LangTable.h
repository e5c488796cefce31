// The language table "res\lang.ini" from readable sources: `<source folder>/<language>/*.ini`, UTF-8
// ini parts (one per owner: the interface, the story, the hidden-object keys, the minigames'
// tutorials), merged in name order as the game ini is (IniMerge.h) and written UTF-16LE with a BOM,
// as the game reads it. Each language has the same keys; a test compares them.
#pragma once

#include <map>
#include <string>

namespace ContentGen {

// False (with the file and line on stderr) on a malformed or repeated line, text that is not UTF-8,
// a language without sources, or a file that cannot be written.
bool WriteLangTable(const std::string& sourceFolder, const std::string& language, const std::string& outPath);

// The texts of one language as UTF-8, by "<section>.<key>" as the sources write them (the pictures
// that carry words take them from here). False as WriteLangTable fails on a bad source.
bool ReadLangTexts(const std::string& sourceFolder, const std::string& language,
                   std::map<std::string, std::string>& texts);

// UTF-8 to UTF-16LE; false at the first byte that is not UTF-8 (its offset in `badOffset`).
bool Utf8ToUtf16le(const std::string& text, std::string& out, size_t& badOffset);

} // namespace ContentGen
