// fuzz-libs: pavo_resources
// The Jpeg decoder over arbitrary bytes.
#include "framework/resources/ImageLibCodecs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ImageLib::MemorySource source(data, size);
    delete ImageLib::DecodeJpeg(source);
    return 0;
}
