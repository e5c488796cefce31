/*
 * Splices part files into a scene file: it reads the scene, finds its last "</Scene>", strips any
 * leading XML declaration from each part, rejects a part that holds "<Scene", and writes the scene
 * up to the tag, then the parts, then the tag onward. Any failure prints file:line to stderr and
 * returns false before writing.
 */
#include "tools/contentgen/SceneXml.h"

#include "tools/contentgen/Files.h"

#include <algorithm>
#include <cstdio>

namespace ContentGen {

namespace {

int LineOf(const std::string& text, size_t offset)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

} // namespace

bool ComposeScene(const std::string& scenePath, const std::vector<std::string>& partPaths,
                  const std::string& outPath)
{
    std::string scene;
    if (!ReadWholeFile(scenePath, scene))
        return false;
    const size_t close = scene.rfind("</Scene>");
    if (close == std::string::npos) {
        std::fprintf(stderr, "%s:%d: no closing </Scene> to put the parts before\n", scenePath.c_str(),
                     LineOf(scene, scene.empty() || scene.back() != '\n' ? scene.size() : scene.size() - 1));
        return false;
    }
    std::string parts;
    for (const std::string& path : partPaths) {
        std::string part;
        if (!ReadWholeFile(path, part))
            return false;
        // A part may carry its own declaration so that editors read it as XML; the scene has one.
        if (part.rfind("<?xml", 0) == 0) {
            const size_t end = part.find("?>");
            // Without "?>" the whole part is dropped.
            part.erase(0, end == std::string::npos ? part.size() : end + 2);
            // If only newlines remain, npos makes erase empty the part.
            part.erase(0, part.find_first_not_of("\r\n"));
        }
        if (const size_t at = part.find("<Scene"); at != std::string::npos) {
            std::fprintf(stderr, "%s:%d: a part holds fields and items, not a scene of its own\n", path.c_str(),
                         LineOf(part, at));
            return false;
        }
        // Starts the next part or the closing tag on a line of its own.
        if (!part.empty() && part.back() != '\n')
            part += '\n';
        parts += part;
    }
    return WriteWholeFile(outPath, scene.substr(0, close) + parts + scene.substr(close));
}

} // namespace ContentGen
