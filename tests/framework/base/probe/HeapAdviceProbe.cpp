// Sets the heap up as the program does at start and prints what was advised and the flags of the
// mapping a block allocated afterwards lies on:
//     advised <bytes>
//     flags <the VmFlags line of that mapping, or nothing>
// Built without the sanitizers (their allocators are no heap at the break), so the advice acts
// here in every build the suite runs in.
#include "framework/base/BigBuffers.h"
#include "tests/support/MappingFlags.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

int main()
{
    const size_t advised = Pavo::SetUpProgramHeap();
    // A block allocated now lies in the grown range; past the first 2 MB boundary in it.
    void* block = std::malloc(size_t(8) << 20);
    const std::string flags =
        PavoTest::MappingFlagsAt(reinterpret_cast<uintptr_t>(block) + Pavo::BufferPool::kMappingUnit);
    std::printf("advised %zu\nflags %s\n", advised, flags.c_str());
    std::free(block);
    return 0;
}
