// The decoders behind ImageLib's readers, over any byte source: the readers hand them a file
// of the file layer; tests and fuzz targets hand them bytes in memory.
#pragma once

#include "framework/resources/ImageLib.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PakFile;

namespace ImageLib {

class ImageSource
{
public:
    virtual ~ImageSource() = default;
    // Bytes actually read (fewer at the end).
    virtual size_t Read(void* buffer, size_t count) = 0;
    // To an absolute offset; false when the source refuses.
    virtual bool Seek(long offset) = 0;
    virtual long Tell() = 0;
    // Bytes from the position to the end, or -1 when unknown.
    virtual long Remaining() = 0;
};

class MemorySource : public ImageSource
{
public:
    MemorySource(const void* data, size_t size) : mData(static_cast<const uint8_t*>(data)), mSize(size) {}
    size_t Read(void* buffer, size_t count) override;
    bool Seek(long offset) override;
    long Tell() override { return static_cast<long>(mPos); }
    long Remaining() override { return static_cast<long>(mSize - mPos); }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// A file open in the file layer (not closed by the source).
class PakSource : public ImageSource
{
public:
    explicit PakSource(PakFile* file) : mFile(file) {}
    size_t Read(void* buffer, size_t count) override;
    bool Seek(long offset) override;
    long Tell() override;
    long Remaining() override;

private:
    PakFile* mFile;
};

// Opens a file of the file layer and decodes it; null when it does not open or decode.
Image* ReadWith(const char* name, Image* (*decode)(ImageSource&));

// The first file a colour read of name opens (ReadImage's order), read whole: its decoder (null for
// JPEG 2000, which seeks in its file) and its bytes; present is false when none opens, tooLarge
// when it was not read because it holds more than maxBytes.
struct WholeFile
{
    bool present = false;
    bool tooLarge = false;
    Image* (*decode)(ImageSource&) = nullptr;
    std::vector<uint8_t> bytes;
};
WholeFile FirstColourFile(const std::string& name, size_t maxBytes);
// The alpha companions ReadImage looks for, in its order: "_name", then "name_", then name itself
// when it ends in '_'.
std::string LeadingCompanion(const std::string& name);
// ReadImage's merge: colour's alpha from alpha's grey (same size only), or alpha alone in the
// alpha-only colour; either may be null.
Image* MergeAlpha(std::unique_ptr<Image> colour, std::unique_ptr<Image> alpha, uint32_t alphaOnlyColor);

// Each returns a new image, or null for a broken or unsupported file.
Image* DecodeTga(ImageSource& source);
Image* DecodeGif(ImageSource& source);
Image* DecodeJpeg(ImageSource& source);
Image* DecodePng(ImageSource& source);
// Needs the codec module (LoadJ2KCodec); null without it.
Image* DecodeJpeg2000(ImageSource& source);

// LoadJ2KCodec under another module name (tests load stand-ins that fail the checks).
bool LoadJ2KCodecModule(const char* moduleName);

// True when width x height is a picture the readers accept.
bool ImageSizeAllowed(long long width, long long height);

} // namespace ImageLib
