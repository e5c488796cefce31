// Image files to and from plain 32-bit pixel arrays. Readers open their files through the
// file layer (archives first, then the disk); writers write straight to the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ImageLib {

// A decoded image: width x height pixels 0xAARRGGBB (bytes blue, green, red, alpha in
// memory), rows from the top.
class Image
{
public:
    Image() = default;
    // Allocates width x height pixels (contents undefined) and one spare word after them, so a
    // memory image can take the buffer over as it is (its guard word goes there); mBits stays null
    // when the size is refused (see MaxImageSide/MaxImagePixels) or memory runs out.
    Image(int width, int height);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    uint32_t* GetBits() const { return mBits; }
    // Hands the buffer (width x height + 1 words, from Pavo::AllocBigBuffer; freed with
    // Pavo::FreeBigBuffer) to the caller and leaves the image empty, 0 x 0.
    uint32_t* ReleaseBits();

    int mWidth = 0;
    int mHeight = 0;
    uint32_t* mBits = nullptr; // owned, from Pavo::AllocBigBuffer (or new[])
};

// Sizes the readers accept: larger pictures are refused before anything is allocated.
constexpr int kMaxImageSide = 16384;
constexpr long long kMaxImagePixels = 64LL * 1024 * 1024;

// Reads name (with or without extension) with the first reader that takes it; with
// lookForAlpha a companion "_name" / "name_" image is merged into the alpha channel.
// The caller owns the result; null when nothing could be read.
Image* ReadImage(const char* name, bool lookForAlpha);
// Whether ReadImage(name, lookForAlpha) finds a file to read: the files it would try are opened,
// none decoded (a damaged file still counts).
bool ImageFileExists(const char* name, bool lookForAlpha);

Image* ReadTga(const char* name);
Image* ReadJpeg(const char* name);
Image* ReadPng(const char* name);
Image* ReadGif(const char* name);
Image* ReadJpeg2000(const char* name);

// Pictures kept for the next read of the same files. A board switch reads the pictures of a board
// seen before again, and decoding them is most of its cost; so an image read with ReadImageKept
// whose pixels are still as read when it goes hands its buffer back (KeepPicture), and the next
// read of the same files takes that buffer instead of decoding. The key is the content of the files
// read (a 128-bit hash of each file's bytes and its size, the decoder, the alpha-only colour): a
// file changed by anything (a language folder copied over the program folder, the scene editor, a
// dump, a reload) is a new key, so no picture comes back stale. A picture is given to one reader at
// a time. The pictures kept hold at most the limit in bytes, the least recently kept going first
// (a buffer on a mapping of its own counts its whole mapping); 0 keeps none. Shared by all threads.
struct PictureKey;
using PictureKeyRef = std::shared_ptr<const PictureKey>;
constexpr size_t kKeptPicturesDefaultLimit = 96u * 1024 * 1024;

// As ReadImage; *key is set to the picture's key when it may be kept, else to null (a JPEG 2000
// file, a file that did not decode, keeping off).
Image* ReadImageKept(const char* name, bool lookForAlpha, PictureKeyRef* key);
// Hash of count pixels; KeptPixelsHash is that of the picture as it was read.
uint64_t HashPixels(const uint32_t* bits, size_t count);
uint64_t KeptPixelsHash(const PictureKey& key);
// Takes over bits (width x height + 1 words, freed with Pavo::FreeBigBuffer): the pixels of the picture read under key,
// unchanged. Freed at once when they do not fit in the limit or the same picture is kept already.
void KeepPicture(const PictureKeyRef& key, uint32_t* bits, int width, int height);
void SetKeptPicturesLimit(size_t bytes);
size_t GetKeptPicturesLimit();
// Bytes held and pictures kept now.
size_t KeptPicturesBytes();
size_t KeptPicturesCount();
void ClearKeptPictures();

// Colour (24-bit RGB) given to an image made from an alpha companion alone; 0xFFFFFF by
// default. Kept per thread: a caller sets it around its own reads.
void SetAlphaOnlyColor(uint32_t rgb);
uint32_t GetAlphaOnlyColor();

// The JPEG 2000 codec module "j2k-codec.dll": loaded by the application at start-up,
// unloaded at shutdown (or when it turns out unusable).
bool LoadJ2KCodec();
void FreeJ2KCodec();

// Write an image to a disk file (mode "wb"); false when the file cannot be created or the
// encoder fails (a partly written file then stays).
bool SavePng(const Image* image, const char* path);
bool SaveJpeg(const Image* image, const char* path);

// How a PNG is written. The default is small (zlib's default level, a filter chosen per row); fast
// is zlib's level 1 and the Sub filter on every row, for the screenshots and dumps written while the
// game runs (some five times quicker, the file a third larger). Opaque writes RGB without alpha.
struct PngWrite
{
    bool fast = false;
    bool opaque = false;
};
bool SavePng(const Image* image, const char* path, const PngWrite& how);

} // namespace ImageLib
