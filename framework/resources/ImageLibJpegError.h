// libjpeg reports errors by calling error_exit, which must not return: the JPEG reader and writer
// both jump back to the setjmp point in jump. Its messages go nowhere (the image readers log
// nothing); warnings that the data ended early are remembered in truncated.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace ImageLib {

struct JpegErrorManager
{
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool truncated;
};

// libjpeg's default error handling with that error_exit and silent messages; the result goes
// in cinfo.err.
jpeg_error_mgr* UseJpegErrorManager(JpegErrorManager& err);

} // namespace ImageLib
