// TGA: only uncompressed 32-bit pictures stored from the top (descriptor 0x28).
#include "framework/resources/ImageLibCodecs.h"

#include <memory>

namespace ImageLib {

Image* DecodeTga(ImageSource& source)
{
    uint8_t header[18];
    if (source.Read(header, sizeof(header)) != sizeof(header))
        return nullptr;
    // The header's 16-bit fields are little-endian: bytes 0x20 and 0x03 at offsets 12 and 13 give
    // a width of 0x0320, which is 800.
    auto u16 = [&](int at) { return header[at] | (header[at + 1] << 8); };
    int width = u16(12);
    int height = u16(14);
    int depth = header[16];
    int descriptor = header[17];
    if (depth != 32 || descriptor != 0x28 || !ImageSizeAllowed(width, height))
        return nullptr;

    size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    long remaining = source.Remaining();
    // A negative Remaining() skips this check. Otherwise a source holding fewer than
    // width*height*4 bytes is rejected before any allocation.
    if (remaining >= 0 && static_cast<unsigned long>(remaining) < bytes)
        return nullptr;
    std::unique_ptr<Image> image(new Image(width, height));
    // On either failure the unique_ptr frees the image. On success, release hands ownership to the
    // caller.
    if (!image->mBits || source.Read(image->mBits, bytes) != bytes)
        return nullptr;
    return image.release();
}

} // namespace ImageLib
