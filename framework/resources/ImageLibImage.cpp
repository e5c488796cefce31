// ImageLib: the image type and the in-memory byte source.
#include "framework/resources/ImageLib.h"

#include "framework/base/BigBuffers.h"
#include "framework/resources/ImageLibCodecs.h"

#include <cstring>
#include <new>

namespace ImageLib {

// Allocates width*height pixels plus one extra 32-bit word; mWidth and mHeight are set only when
// the allocation succeeds, so callers test mBits.
Image::Image(int width, int height)
{
    if (!ImageSizeAllowed(width, height))
        return;
    const size_t words = static_cast<size_t>(width) * static_cast<size_t>(height) + 1;
    mBits = static_cast<uint32_t*>(Pavo::AllocBigBuffer(words * sizeof(uint32_t)));
    if (mBits) {
        mWidth = width;
        mHeight = height;
    }
}

Image::~Image()
{
    Pavo::FreeBigBuffer(mBits);
}

// The caller takes over the buffer, and the image is left empty with a size of 0x0.
uint32_t* Image::ReleaseBits()
{
    uint32_t* bits = mBits;
    mBits = nullptr;
    mWidth = 0;
    mHeight = 0;
    return bits;
}

bool ImageSizeAllowed(long long width, long long height)
{
    // Short-circuit order checks each side against kMaxImageSide before multiplying, and the long
    // long product cannot overflow int.
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

size_t MemorySource::Read(void* buffer, size_t count)
{
    // Clamps the count to the bytes that remain, so the result is 0 at the end of the data.
    size_t n = count < mSize - mPos ? count : mSize - mPos;
    if (n)
        std::memcpy(buffer, mData + mPos, n);
    mPos += n;
    return n;
}

bool MemorySource::Seek(long offset)
{
    // offset may equal mSize, which puts the position at the end of the data.
    if (offset < 0 || static_cast<size_t>(offset) > mSize)
        return false;
    mPos = static_cast<size_t>(offset);
    return true;
}

} // namespace ImageLib
