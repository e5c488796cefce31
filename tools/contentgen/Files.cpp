/*
 * Reads and writes whole files in binary mode, so bytes pass through without newline translation.
 * On failure, each function prints the path to stderr and returns false.
 */
#include "tools/contentgen/Files.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace ContentGen {

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "pavo_contentgen: cannot read %s\n", path.c_str());
        return false;
    }
    std::ostringstream all;
    // An empty file yields an empty string and true.
    all << in.rdbuf();
    bytes = all.str();
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    // Closing first flushes the stream, so a failed final write shows up in the check below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "pavo_contentgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace ContentGen
