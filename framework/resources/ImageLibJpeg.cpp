// JPEG through libjpeg, fed by our own source manager over an ImageSource. libjpeg reports
// errors by calling error_exit, which jumps back here; the function holding the jump point
// keeps only plain data, so nothing with a destructor is skipped by the jump.
#include "framework/resources/ImageLibCodecs.h"
#include "framework/resources/ImageLibJpegError.h"

#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>

#include <jerror.h>

namespace ImageLib {

namespace {

constexpr size_t kInputBufferSize = 4096;

void ErrorExit(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

void SilentOutput(j_common_ptr) {}

// Warnings (level -1) that mean the picture data ended before the picture did: the entropy
// decoder ran into a marker, or the source had to supply the end marker itself. Both fill the
// rest with grey, which the reader must not hand out as the picture.
void EmitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && (cinfo->err->msg_code == JWRN_HIT_MARKER || cinfo->err->msg_code == JWRN_JPEG_EOF))
        reinterpret_cast<JpegErrorManager*>(cinfo->err)->truncated = true;
    if (level < 0)
        ++cinfo->err->num_warnings;
}

struct SourceManager
{
    jpeg_source_mgr pub;
    ImageSource* source;
    JOCTET* buffer;
    bool startOfFile;
    bool endFaked; // the data ran out: the file is truncated
};

void InitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<SourceManager*>(cinfo->src)->startOfFile = true;
}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
    size_t n = src->source->Read(src->buffer, kInputBufferSize);
    if (n == 0) {
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // An end-of-image marker lets libjpeg finish what it has.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
        src->endFaked = true;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    src->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
    if (count <= 0)
        return;
    while (count > static_cast<long>(src->pub.bytes_in_buffer)) {
        count -= static_cast<long>(src->pub.bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

void UseSource(j_decompress_ptr cinfo, ImageSource* source)
{
    auto* src = static_cast<SourceManager*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(SourceManager)));
    src->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kInputBufferSize));
    src->source = source;
    src->startOfFile = true;
    src->endFaked = false;
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillInputBuffer;
    src->pub.skip_input_data = SkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    cinfo->src = &src->pub;
}

struct DecodeState
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    Image* image;
    JSAMPLE* row;
};

// Fills state.image; false on any libjpeg error (state.image and state.row are then left for
// the caller to free).
bool Decode(DecodeState& s, ImageSource& source)
{
    s.cinfo.err = UseJpegErrorManager(s.err);
    if (setjmp(s.err.jump)) {
        jpeg_destroy_decompress(&s.cinfo);
        return false;
    }
    jpeg_create_decompress(&s.cinfo);
    UseSource(&s.cinfo, &source);
    jpeg_read_header(&s.cinfo, TRUE);
    jpeg_calc_output_dimensions(&s.cinfo);
    int width = static_cast<int>(s.cinfo.output_width);
    int height = static_cast<int>(s.cinfo.output_height);
    int comps = s.cinfo.output_components;
    // Output other than grey or RGB (CMYK) is not taken.
    if ((comps != 1 && comps != 3) || !ImageSizeAllowed(s.cinfo.output_width, s.cinfo.output_height)) {
        jpeg_destroy_decompress(&s.cinfo);
        return false;
    }
    s.image = new Image(width, height);
    s.row = new (std::nothrow) JSAMPLE[static_cast<size_t>(width) * comps];
    if (!s.image->mBits || !s.row) {
        jpeg_destroy_decompress(&s.cinfo);
        return false;
    }
    jpeg_start_decompress(&s.cinfo);
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        uint32_t* out = s.image->mBits + static_cast<size_t>(s.cinfo.output_scanline) * width;
        JSAMPROW rows[1] = {s.row};
        if (jpeg_read_scanlines(&s.cinfo, rows, 1) != 1) {
            jpeg_destroy_decompress(&s.cinfo);
            return false;
        }
        const JSAMPLE* in = s.row;
        if (comps == 1) {
            for (int x = 0; x < width; ++x)
                out[x] = 0xFF000000u | in[x] * 0x010101u;
        } else {
            for (int x = 0; x < width; ++x, in += 3)
                out[x] = 0xFF000000u | (in[0] << 16) | (in[1] << 8) | in[2];
        }
    }
    jpeg_finish_decompress(&s.cinfo);
    // A file that needed the stand-in end marker, or whose data stopped at a marker, lacks part
    // of its picture.
    bool complete = !reinterpret_cast<SourceManager*>(s.cinfo.src)->endFaked && !s.err.truncated;
    jpeg_destroy_decompress(&s.cinfo);
    return complete;
}

} // namespace

jpeg_error_mgr* UseJpegErrorManager(JpegErrorManager& err)
{
    jpeg_error_mgr* manager = jpeg_std_error(&err.pub);
    manager->error_exit = ErrorExit;
    manager->output_message = SilentOutput;
    manager->emit_message = EmitMessage;
    err.truncated = false;
    return manager;
}

Image* DecodeJpeg(ImageSource& source)
{
    DecodeState state{};
    bool ok = Decode(state, source);
    delete[] state.row;
    if (!ok) {
        delete state.image;
        return nullptr;
    }
    return state.image;
}

} // namespace ImageLib
