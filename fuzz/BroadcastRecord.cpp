// fuzz-libs: pavo_win32
// The record another instance sends with a broadcast message: anything that parses writes back
// to the same bytes, and nothing is read past the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/BroadcastRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string name;
    uint64_t wParam = 0, lParam = 0;
    if (!Pavo::Platform::ParseBroadcastRecord(data, size, &name, &wParam, &lParam))
        return 0;
    const std::string again = Pavo::Platform::WriteBroadcastRecord(name, wParam, lParam);
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0)
        std::abort();
    return 0;
}
