// libjpeg reports errors by calling error_exit, which must not return: the JPEG reader and writer
// both print the message and jump back to the setjmp point in jump.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace ImageLib {

struct JpegErrorManager
{
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// libjpeg's default error handling with that error_exit; the result goes in cinfo.err.
jpeg_error_mgr* UseJpegErrorManager(JpegErrorManager& err);

} // namespace ImageLib
