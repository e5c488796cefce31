// Writers: PNG (8-bit RGBA, colour kept under zero alpha, or RGB for opaque pictures) and JPEG
// (RGB, quality 80), straight to the disk. As in the readers, the functions holding a jump point keep only plain data.
#include "framework/resources/ImageLib.h"
#include "framework/resources/ImageLibJpegError.h"

#include "platform/win32/WinCrt.h"

#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>
#include <png.h>

namespace ImageLib {

namespace {

// Returns null for a null path as well as for a failed open. The "b" in the mode keeps the
// compressed bytes free of newline translation.
FILE* OpenForWriting(const char* path)
{
    FILE* file = nullptr;
    if (!path || fopen_s(&file, path, "wb") != 0)
        return nullptr;
    return file;
}

bool Usable(const Image* image)
{
    return image && image->mBits && image->mWidth > 0 && image->mHeight > 0;
}

// Installed as libpng's warning callback so that warnings are dropped. Errors still return through
// the jump point set in WritePng.
void QuietWriteWarning(png_structp, png_const_charp) {}

// Lives in the caller so that SavePng can destroy whatever WritePng created, even when a libpng
// error ends WritePng early.
struct PngState
{
    png_structp png;
    png_infop info;
};

bool WritePng(PngState& s, const Image* image, FILE* file, const PngWrite& how)
{
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, QuietWriteWarning);
    if (!s.png)
        return false;
    s.info = png_create_info_struct(s.png);
    if (!s.info)
        return false;
    // A libpng error lands here with a nonzero result. The function then reports failure, and
    // SavePng destroys the structs.
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_init_io(s.png, file);
    // Compression level 1 with only the Sub filter writes faster at the cost of a larger file.
    if (how.fast) {
        png_set_compression_level(s.png, 1);
        png_set_filter(s.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    }
    png_color_8 sigBits{};
    sigBits.red = sigBits.green = sigBits.blue = 8;
    // An opaque picture is written without an alpha channel, so its significant-bit count is zero.
    sigBits.alpha = how.opaque ? 0 : 8;
    png_set_sBIT(s.png, s.info, &sigBits);
    png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(image->mWidth),
                 static_cast<png_uint_32>(image->mHeight), 8,
                 how.opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s.png, s.info);
    // Each word lies in memory as blue, green, red, alpha. Declaring the input BGR lets libpng put
    // the first three bytes out in RGB order.
    png_set_bgr(s.png);
    // The rows stay 0xAARRGGBB words; libpng drops the alpha byte of each (last in memory).
    if (how.opaque)
        png_set_filler(s.png, 0, PNG_FILLER_AFTER);
    // A row is mWidth words of four bytes. In the opaque case, the filler setting strips the
    // fourth byte from each word.
    for (int y = 0; y < image->mHeight; ++y)
        png_write_row(
            s.png, reinterpret_cast<png_const_bytep>(image->mBits + static_cast<size_t>(y) * image->mWidth));
    png_write_end(s.png, s.info);
    return true;
}

struct JpegState
{
    jpeg_compress_struct cinfo;
    JpegErrorManager err;
    JSAMPLE* row;
};

bool WriteJpeg(JpegState& s, const Image* image, FILE* file)
{
    s.cinfo.err = UseJpegErrorManager(s.err);
    // The error manager jumps back here on any libjpeg error. The compressor is destroyed, and the
    // caller frees the row.
    if (setjmp(s.err.jump)) {
        jpeg_destroy_compress(&s.cinfo);
        return false;
    }
    jpeg_create_compress(&s.cinfo);
    s.cinfo.image_width = static_cast<JDIMENSION>(image->mWidth);
    s.cinfo.image_height = static_cast<JDIMENSION>(image->mHeight);
    s.cinfo.input_components = 3;
    s.cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&s.cinfo);
    jpeg_set_quality(&s.cinfo, 80, TRUE);
    jpeg_stdio_dest(&s.cinfo, file);
    // One buffer of three bytes per pixel is reused for every scan line. SaveJpeg deletes it.
    s.row = new (std::nothrow) JSAMPLE[static_cast<size_t>(image->mWidth) * 3];
    if (!s.row) {
        jpeg_destroy_compress(&s.cinfo);
        return false;
    }
    jpeg_start_compress(&s.cinfo, TRUE);
    for (int y = 0; y < image->mHeight; ++y) {
        const uint32_t* in = image->mBits + static_cast<size_t>(y) * image->mWidth;
        for (int x = 0; x < image->mWidth; ++x) {
            // The casts keep only the low byte of each shift, so 0x80FF4020 becomes 0xFF, 0x40,
            // 0x20, and its alpha is dropped.
            s.row[x * 3 + 0] = static_cast<JSAMPLE>(in[x] >> 16);
            s.row[x * 3 + 1] = static_cast<JSAMPLE>(in[x] >> 8);
            s.row[x * 3 + 2] = static_cast<JSAMPLE>(in[x]);
        }
        JSAMPROW rows[1] = {s.row};
        jpeg_write_scanlines(&s.cinfo, rows, 1);
    }
    jpeg_finish_compress(&s.cinfo);
    jpeg_destroy_compress(&s.cinfo);
    return true;
}

} // namespace

bool SavePng(const Image* image, const char* path)
{
    return SavePng(image, path, PngWrite{});
}

bool SavePng(const Image* image, const char* path, const PngWrite& how)
{
    if (!Usable(image))
        return false;
    FILE* file = OpenForWriting(path);
    if (!file)
        return false;
    PngState state{};
    bool ok = WritePng(state, image, file, how);
    // Only what was created is destroyed. The info pointer is null when png_create_info_struct
    // failed.
    if (state.png)
        png_destroy_write_struct(&state.png, state.info ? &state.info : nullptr);
    // A failed flush of the last bytes is a failed write too.
    if (std::fclose(file) != 0)
        ok = false;
    return ok;
}

bool SaveJpeg(const Image* image, const char* path)
{
    if (!Usable(image))
        return false;
    FILE* file = OpenForWriting(path);
    if (!file)
        return false;
    JpegState state{};
    bool ok = WriteJpeg(state, image, file);
    // delete[] of null does nothing, so this line is correct when the row was never allocated or
    // when the write jumped out early.
    delete[] state.row;
    if (std::fclose(file) != 0)
        ok = false;
    return ok;
}

} // namespace ImageLib
