// PNG through libpng. The transformations turn every colour type into rows of blue, green,
// red, alpha bytes; 16-bit samples are scaled to 8 bits and interlaced files are assembled in
// place. The row size libpng reports after the transformations is checked against the
// image's before any row is read.
#include "framework/resources/ImageLibCodecs.h"

#include <csetjmp>
#include <new>

#include <png.h>

namespace ImageLib {

namespace {

const png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0pCAL\0sCAL\0hIST\0";

void ReadData(png_structp png, png_bytep data, png_size_t length)
{
    auto* source = static_cast<ImageSource*>(png_get_io_ptr(png));
    if (source->Read(data, length) != length)
        png_error(png, "Read Error");
}

void QuietWarning(png_structp, png_const_charp) {}

// Broken files are common outside input: fail without printing.
[[noreturn]] void QuietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

struct PngDecodeState
{
    png_structp png;
    png_infop info;
    Image* image;
    png_bytep* rows;
};

// The function holding the jump point keeps only plain data.
bool DecodeRows(PngDecodeState& s, ImageSource& source)
{
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (!s.png)
        return false;
    s.info = png_create_info_struct(s.png);
    if (!s.info)
        return false;
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_set_user_limits(s.png, kMaxImageSide, kMaxImageSide);
    // libpng allocates text, profile and other variable side chunks at the length their header
    // claims before reading them; none of them changes the pixels, so they are skipped unread and
    // a few bytes claiming a gigabyte of comment cost nothing.
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                                static_cast<int>(sizeof(kSkippedChunks) / 5));
    png_set_read_fn(s.png, &source, ReadData);
    png_read_info(s.png, s.info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
    if (!ImageSizeAllowed(width, height))
        return false;
    png_set_expand(s.png);
    png_set_scale_16(s.png);
    if (!(colourType & PNG_COLOR_MASK_ALPHA))
        png_set_filler(s.png, 0xFF, PNG_FILLER_AFTER);
    png_set_gray_to_rgb(s.png);
    png_set_bgr(s.png);
    png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    if (png_get_rowbytes(s.png, s.info) != static_cast<size_t>(width) * 4)
        return false;

    s.image = new Image(static_cast<int>(width), static_cast<int>(height));
    s.rows = new (std::nothrow) png_bytep[height];
    if (!s.image->mBits || !s.rows)
        return false;
    for (png_uint_32 y = 0; y < height; ++y)
        s.rows[y] = reinterpret_cast<png_bytep>(s.image->mBits + static_cast<size_t>(y) * width);
    png_read_image(s.png, s.rows);
    png_read_end(s.png, nullptr);
    return true;
}

} // namespace

Image* DecodePng(ImageSource& source)
{
    PngDecodeState state{};
    bool ok = DecodeRows(state, source);
    if (state.png)
        png_destroy_read_struct(&state.png, state.info ? &state.info : nullptr, nullptr);
    delete[] state.rows;
    if (!ok) {
        delete state.image;
        return nullptr;
    }
    return state.image;
}

} // namespace ImageLib
