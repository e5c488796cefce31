// The VmFlags line of the mapping that holds an address, read from /proc/self/smaps: what the
// kernel took of a program's memory advice. Header-only, so the probes built without the test
// program's flags use it too.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace PavoTest {

// "" when no mapping holds the address.
inline std::string MappingFlagsAt(uintptr_t address)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-' && line.find(' ') != std::string::npos &&
            line.find(':') > line.find(' '))
            inside = address >= from && address < to;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return "";
}

} // namespace PavoTest
