// fuzz-libs: pavo_win32
// The registry's stored values file: any bytes must parse or be refused without harm, and what
// parses must serialize back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/RegistryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<Pavo::Platform::RegistryValue> values;
    if (Pavo::Platform::ParseRegistryValues(bytes, values)) {
        if (Pavo::Platform::SerializeRegistryValues(values) != bytes)
            std::abort();
    }
    return 0;
}
