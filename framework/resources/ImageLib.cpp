// ImageLib: reading by file name through the file layer, reader selection and alpha companions.
#include "framework/resources/ImageLib.h"

#include "framework/resources/ImageLibCodecs.h"
#include "framework/resources/PakInterface.h"
#include "platform/win32/WinCrt.h"

#include <memory>
#include <new>
#include <string>

namespace ImageLib {

size_t PakSource::Read(void* buffer, size_t count)
{
    // Element size 1 makes PakRead's count the number of bytes read.
    return PakRead(buffer, 1, count, mFile);
}

bool PakSource::Seek(long offset)
{
    return PakSeek(mFile, offset, SEEK_SET) == 0;
}

long PakSource::Tell()
{
    return PakTell(mFile);
}

long PakSource::Remaining()
{
    // Measures by seeking to the end and back; the position is restored on success, and any failed
    // seek or tell gives -1.
    long pos = PakTell(mFile);
    if (pos < 0 || PakSeek(mFile, 0, SEEK_END) != 0)
        return -1;
    long end = PakTell(mFile);
    if (PakSeek(mFile, pos, SEEK_SET) != 0 || end < pos)
        return -1;
    return end - pos;
}

// --- readers by file name ---

Image* ReadWith(const char* name, Image* (*decode)(ImageSource&))
{
    PakFile* file = PakOpen(name);
    if (!file)
        return nullptr;
    PakSource source(file);
    Image* image = decode(source);
    // Closed whether or not decoding succeeded.
    PakClose(file);
    return image;
}

namespace {

// Per thread, so one thread's SetAlphaOnlyColor does not affect another thread's reads.
thread_local uint32_t tAlphaOnlyColor = 0xFFFFFF;

struct ColourReader
{
    const char* ext;
    Image* (*read)(const char*);
    // Decodes the file's bytes in memory the way read decodes the file; null for a reader that seeks.
    Image* (*decode)(ImageSource&);
};

// The order here is the order tried for a name without an extension: tga, jpg, png, gif, then both
// JPEG 2000 forms.
const ColourReader kColourReaders[] = {
    {".tga", ReadTga, DecodeTga},     {".jpg", ReadJpeg, DecodeJpeg},  {".png", ReadPng, DecodePng},
    {".gif", ReadGif, DecodeGif},     {".j2k", ReadJpeg2000, nullptr}, {".jp2", ReadJpeg2000, nullptr},
};

// Calls visit(file name, reader) for each file a colour read of name tries, in order, until it
// returns true; true when one did. A name with an extension tries that format only.
template <class Visit> bool ForEachColourFile(const std::string& name, Visit visit)
{
    size_t slash = name.find_last_of("\\/");
    size_t dot = name.find_last_of('.');
    std::string ext, base = name;
    // A dot counts only after the last slash, so "dir.v2\\pic" has no extension and every reader
    // is tried.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        ext = name.substr(dot);
        base = name.substr(0, dot);
    }
    for (const ColourReader& reader : kColourReaders) {
        if (!ext.empty() && _stricmp(ext.c_str(), reader.ext) != 0)
            continue;
        // The name opened always uses the table's extension: "a.PNG" matches case-insensitively
        // but opens "a.png".
        if (visit(base + reader.ext, reader))
            return true;
    }
    return false;
}

Image* ReadColour(const std::string& name)
{
    Image* image = nullptr;
    ForEachColourFile(name, [&](const std::string& file, const ColourReader& reader) {
        image = reader.read(file.c_str());
        // A file that opens but does not decode lets the next reader try.
        return image != nullptr;
    });
    return image;
}

bool ColourFileExists(const std::string& name)
{
    return ForEachColourFile(name, [](const std::string& file, const ColourReader&) {
        PakFile* opened = PakOpen(file.c_str());
        if (!opened)
            return false;
        PakClose(opened);
        return true;
    });
}

} // namespace

std::string LeadingCompanion(const std::string& name)
{
    size_t slash = name.find_last_of("\\/");
    size_t split = slash == std::string::npos ? 0 : slash + 1;
    // E.g. "img\\a.png" gives "img\\_a.png", and "a" gives "_a".
    return name.substr(0, split) + "_" + name.substr(split);
}

WholeFile FirstColourFile(const std::string& name, size_t maxBytes)
{
    WholeFile found;
    // Stops at the first file that opens, even one that is too large or has no decoder.
    ForEachColourFile(name, [&](const std::string& file, const ColourReader& reader) {
        PakFile* opened = PakOpen(file.c_str());
        if (!opened)
            return false;
        found.present = true;
        found.decode = reader.decode;
        PakSource source(opened);
        const long size = source.Remaining();
        // An unknown size counts as too large.
        if (size < 0 || static_cast<unsigned long>(size) > maxBytes) {
            found.tooLarge = true;
        } else if (reader.decode) {
            found.bytes.resize(static_cast<size_t>(size));
            // Shrunk to the bytes actually read, in case the file yields fewer.
            found.bytes.resize(source.Read(found.bytes.data(), found.bytes.size()));
        }
        PakClose(opened);
        return true;
    });
    return found;
}

Image* MergeAlpha(std::unique_ptr<Image> colour, std::unique_ptr<Image> alpha, uint32_t alphaOnlyColor)
{
    if (!alpha)
        return colour.release();
    if (colour) {
        // An alpha image of a different size is dropped, and the colour image is returned
        // unchanged.
        if (colour->mWidth == alpha->mWidth && colour->mHeight == alpha->mHeight) {
            size_t count = static_cast<size_t>(colour->mWidth) * static_cast<size_t>(colour->mHeight);
            // Only the low byte (blue, for a grey image) becomes alpha: an alpha pixel 0xFF808080
            // gives alpha 0x80.
            for (size_t i = 0; i < count; ++i)
                colour->mBits[i] = (colour->mBits[i] & 0x00FFFFFF) | (alpha->mBits[i] << 24);
        }
        return colour.release();
    }
    size_t count = static_cast<size_t>(alpha->mWidth) * static_cast<size_t>(alpha->mHeight);
    // E.g. 0xFF404040 with colour 0xFFFFFF gives 0x40FFFFFF.
    for (size_t i = 0; i < count; ++i)
        alpha->mBits[i] = (alpha->mBits[i] << 24) | alphaOnlyColor;
    return alpha.release();
}

void SetAlphaOnlyColor(uint32_t rgb)
{
    // Masked so the OR in MergeAlpha cannot touch the alpha byte.
    tAlphaOnlyColor = rgb & 0xFFFFFF;
}

uint32_t GetAlphaOnlyColor()
{
    return tAlphaOnlyColor;
}

Image* ReadImage(const char* name, bool lookForAlpha)
{
    if (!name)
        return nullptr;
    std::string fileName = name;
    std::unique_ptr<Image> colour(ReadColour(fileName));
    if (!lookForAlpha)
        return colour.release();

    std::unique_ptr<Image> alpha(ReadColour(LeadingCompanion(fileName)));
    if (!alpha)
        alpha.reset(ReadColour(fileName + "_"));
    // A name ending in '_' may itself be the companion; the same file then serves as both colour
    // and alpha.
    if (!alpha && !fileName.empty() && fileName.back() == '_')
        alpha.reset(ReadColour(fileName));
    return MergeAlpha(std::move(colour), std::move(alpha), tAlphaOnlyColor);
}

bool ImageFileExists(const char* name, bool lookForAlpha)
{
    if (!name)
        return false;
    const std::string fileName = name;
    if (ColourFileExists(fileName))
        return true;
    // The third companion form needs no check, because it is the name itself, tested just above.
    return lookForAlpha && (ColourFileExists(LeadingCompanion(fileName)) || ColourFileExists(fileName + "_"));
}

Image* ReadTga(const char* name)
{
    return ReadWith(name, DecodeTga);
}

Image* ReadGif(const char* name)
{
    return ReadWith(name, DecodeGif);
}

Image* ReadJpeg(const char* name)
{
    return ReadWith(name, DecodeJpeg);
}

Image* ReadPng(const char* name)
{
    return ReadWith(name, DecodePng);
}

} // namespace ImageLib
