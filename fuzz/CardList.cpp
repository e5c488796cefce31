// fuzz-libs: pavo_graphics
// The lists of accepted and refused video cards ("vhw.dat", "vhwb.dat") read by the device test,
// checked against a plain rule: the files are read in text mode, in lines of at most 3999 bytes,
// each cut at a NUL and trimmed; a non-empty line found anywhere in the description (ASCII case
// folded) refuses or accepts it; without an accepted list an old driver needs a known maker.
//
// Input: one flags byte (bit 0: "vhw.dat" exists, bit 1: "vhwb.dat" exists, bits 2-3: the driver
// year), then the description, a NUL, the accepted list, a NUL, the refused list.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "framework/graphics/D3DTester.h"

namespace {

// The folder the lists are written to; the test looks for them in the current folder.
std::string& Folder()
{
    static std::string folder;
    return folder;
}

void RemoveFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
}

bool PutFile(const char* name, bool present, const std::string& bytes)
{
    const std::string path = Folder() + "/" + name;
    if (!present) {
        unlink(path.c_str());
        return true;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// The names of a list as the device test must see them.
std::vector<std::string> Names(const std::string& raw)
{
    // Text mode: CR LF becomes LF and a Ctrl-Z ends the text.
    std::string text;
    for (size_t i = 0; i < raw.size() && raw[i] != '\x1a'; ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
            text += raw[i];
    std::vector<std::string> names;
    for (size_t at = 0; at < text.size();) {
        size_t end = at;
        while (end < text.size() && end - at < 3999 && text[end] != '\n')
            ++end;
        if (end < text.size() && text[end] == '\n' && end - at < 3999)
            ++end;
        std::string line = text.substr(at, end - at);
        at = end;
        line = line.substr(0, line.find('\0'));
        const char* space = " \t\n\v\f\r";
        const size_t first = line.find_first_not_of(space);
        if (first != std::string::npos)
            names.push_back(line.substr(first, line.find_last_not_of(space) - first + 1));
    }
    return names;
}

bool Lists(const std::string& description, const std::string& raw)
{
    for (const std::string& name : Names(raw))
        if (Lower(description).find(Lower(name)) != std::string::npos)
            return true;
    return false;
}

bool Reference(const std::string& description, bool accepted, const std::string& acceptedList, bool refused,
               const std::string& refusedList, int32_t year)
{
    if (refused && Lists(description, refusedList))
        return false;
    if (accepted)
        return Lists(description, acceptedList);
    if (year < 2002) {
        const std::string d = Lower(description);
        return d.find("nvidia") != std::string::npos || d.find("radeon") != std::string::npos ||
               d.find("ati ") != std::string::npos;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (Folder().empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "pavo-fuzz-cards-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return 0;
        Folder() = pattern;
        std::atexit(RemoveFolder);
    }
    const uint8_t flags = data[0];
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t firstNul = rest.find('\0');
    const size_t secondNul = firstNul == std::string::npos ? std::string::npos : rest.find('\0', firstNul + 1);
    const std::string description = rest.substr(0, firstNul);
    const std::string acceptedList =
        firstNul == std::string::npos ? std::string() : rest.substr(firstNul + 1, secondNul - firstNul - 1);
    const std::string refusedList = secondNul == std::string::npos ? std::string() : rest.substr(secondNul + 1);
    const bool accepted = flags & 1, refused = flags & 2;
    static const int32_t kYears[] = {0, 2001, 2002, 2010};
    const int32_t year = kYears[(flags >> 2) & 3];

    if (!PutFile("vhw.dat", accepted, acceptedList) || !PutFile("vhwb.dat", refused, refusedList))
        return 0;
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(Folder());
    Pavo::D3DTester tester;
    tester.mDriverYear = year;
    const bool supported = tester.IsSupportedCard(description);
    std::filesystem::current_path(old);
    if (supported != Reference(description, accepted, acceptedList, refused, refusedList, year))
        std::abort();
    return 0;
}
