/*
 * Merges ini parts into one text. Each part is read line by line, and every key line is filed
 * under its section, with sections matched without regard to case. Keys are checked across all
 * parts by lower-cased "section/key". The sections are then written out in the order they were
 * first seen, with CRLF line ends. MergeIni only adds a file write to MergeIniText.
 */
#include "tools/contentgen/IniMerge.h"

#include "tools/contentgen/Files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <utility>

namespace ContentGen {

namespace {

std::string Trim(const std::string& text)
{
    // Only spaces and tabs are trimmed; a line of blanks yields an empty string.
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

std::string Lower(std::string text)
{
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

bool MergeIniText(const std::vector<std::string>& partPaths, std::string& merged)
{
    // The header keeps the spelling of its first appearance, and later parts' keys are appended to
    // it.
    struct Section
    {
        std::string header;
        std::vector<std::string> lines;
    };
    std::vector<Section> sections;
    // Where a key was first set, by lower-cased "section/key": the game reads the ini lower-cased.
    std::map<std::string, std::string> setAt;
    for (const std::string& path : partPaths) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "pavo_contentgen: cannot read %s\n", path.c_str());
            return false;
        }
        // current is reset for each part, so every part must open a section before its first key;
        // a part cannot go on in the previous part's last section.
        Section* current = nullptr;
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Editors may start a UTF-8 file with a byte-order mark.
            if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0)
                line.erase(0, 3);
            const std::string text = Trim(line);
            const std::string where = path + ":" + std::to_string(number);
            auto fail = [&](const std::string& what) {
                std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
                return false;
            };
            if (text.empty() || text[0] == ';' || text[0] == '#')
                continue;
            if (text[0] == '[') {
                // "[]" is rejected by the size check. Spaces inside the brackets stay part of the
                // name, since only the outer line was trimmed.
                if (text.back() != ']' || text.size() < 3)
                    return fail("a section header is \"[name]\"");
                const std::string name = Lower(text.substr(1, text.size() - 2));
                // The search is linear and case-blind, so "[game]" in a later part joins an
                // earlier "[Game]" and keeps that spelling.
                auto found = std::find_if(sections.begin(), sections.end(),
                                          [&](const Section& s) { return Lower(s.header) == name; });
                if (found == sections.end()) {
                    sections.push_back({text.substr(1, text.size() - 2), {}});
                    found = sections.end() - 1;
                }
                // push_back may move the vector's storage, so current is taken only after it; no
                // push happens until the next header reassigns current.
                current = &*found;
                continue;
            }
            const size_t equals = text.find('=');
            // An empty key ("=x") is rejected, while an empty value ("key=") is accepted.
            if (equals == std::string::npos || equals == 0)
                return fail("expected \"key=value\"");
            if (!current)
                return fail("a key before any section");
            // For example, "Speed = 3" under "[Game]" gives "game/speed", so the same key in
            // different sections does not clash.
            const std::string key = Lower(current->header) + "/" + Lower(Trim(text.substr(0, equals)));
            // emplace keeps the first place a key was set, and the error names both places.
            if (auto [at, added] = setAt.emplace(key, where); !added)
                return fail("\"" + key + "\" is set already at " + at->second);
            // The stored line is the trimmed text as written, with its original case and spacing
            // around "=".
            current->lines.push_back(text);
        }
    }
    // merged is touched only after every part has been read without error, so a failed merge
    // leaves the caller's text as it was.
    merged.clear();
    for (const Section& section : sections) {
        // A section that never received a key is still written, as a bare header.
        merged += "[" + section.header + "]\r\n";
        for (const std::string& line : section.lines)
            merged += line + "\r\n";
    }
    return true;
}

bool MergeIni(const std::vector<std::string>& partPaths, const std::string& outPath)
{
    std::string merged;
    if (!MergeIniText(partPaths, merged))
        return false;
    return WriteWholeFile(outPath, merged);
}

} // namespace ContentGen
