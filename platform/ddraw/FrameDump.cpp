// The frame dump: the last presented frame as an 8-bit RGB PNG, written beside its final name and
// renamed over it, so a reader never sees half a file.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/ddraw/Presenter.h"

namespace Pavo::DDraw {

namespace {

// Each pixel becomes red from bits 16–23, green from bits 8–15 and blue from bits 0–7, and the top
// byte is ignored. For example, 0xFF336699 is written as 33 66 99.
bool WritePng(const std::string& path, const std::vector<uint32_t>& argb, int width, int height)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    bool ok = png && info;
    // libpng reports errors by longjmp back to this setjmp, which then returns nonzero and lands
    // in the else branch with ok false.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            const uint32_t* src = argb.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
            for (int x = 0; x < width; ++x) {
                row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(src[x] >> 16);
                row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
                row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(src[x]);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    if (png)
        png_destroy_write_struct(&png, info ? &info : nullptr);
    // The file is flushed and closed on every path, and a flush or close failure also makes the
    // result false.
    ok = (std::fflush(file) == 0) && ok;
    ok = (std::fclose(file) == 0) && ok;
    return ok;
}

} // namespace

bool WriteLastFrame(const std::string& path)
{
    std::vector<uint32_t> argb;
    int width = 0, height = 0;
    if (!LastFrame(&argb, &width, &height))
        return false;
    // The image is written to path plus ".tmp" and renamed into place. If writing or renaming
    // fails, the temporary file is removed and any existing file at path is left untouched.
    const std::string temporary = path + ".tmp";
    if (!WritePng(temporary, argb, width, height) || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace Pavo::DDraw
