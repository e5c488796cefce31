// fuzz-libs: pavo_flash
// The SWF header reader: signature, declared length, frame rectangle, rate and count, and the tags
// up to the first frame, inflated for "CWS".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/flash/MovieFile.h"

using namespace Pavo::Flash;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SwfInfo info;
    std::string reason;
    if (!ReadSwf(data, size, info, reason))
        return reason.empty() ? (std::abort(), 0) : 0;
    if (info.frameRate == 0 || info.frameCount == 0 || info.frameWidth <= 0 || info.frameHeight <= 0 ||
        info.frameWidth > kMaxPictureSide || info.frameHeight > kMaxPictureSide ||
        info.DurationMicros() > kMaxWaitSeconds * 1000000 || info.fileLength > kMaxMovieFileBytes ||
        info.background > 0xFFFFFFu)
        std::abort(); // the reader let a value past its bound
    return 0;
}
