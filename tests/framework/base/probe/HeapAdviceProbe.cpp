// Sets the heap up as the program does at start and prints what was advised and the flags of the
// mapping a block allocated afterwards lies on:
//     advised <bytes>
//     flags <the VmFlags line of that mapping, or nothing>
// Built without the sanitizers (their allocators are no heap at the break), so the advice acts
// here in every build the suite runs in.
#include "framework/base/BigBuffers.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The VmFlags line of the mapping holding address, from /proc/self/smaps ("" when none holds it).
std::string MappingFlags(uintptr_t address)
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

} // namespace

int main()
{
    const size_t advised = Pavo::SetUpProgramHeap();
    // A block allocated now lies in the grown range; past the first 2 MB boundary in it.
    void* block = std::malloc(size_t(8) << 20);
    const std::string flags =
        MappingFlags(reinterpret_cast<uintptr_t>(block) + Pavo::BufferPool::kMappingUnit);
    std::printf("advised %zu\nflags %s\n", advised, flags.c_str());
    std::free(block);
    return 0;
}
