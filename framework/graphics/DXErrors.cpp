/*
 * Turns result codes into names for error texts. DirectXErrorName expands the shared result-list
 * macros into one switch case per listed code, each returning the code's name as a string literal,
 * and falls back to the code's value in hexadecimal. DisplayResultName maps the display's
 * initialisation results by number.
 */
#include "framework/graphics/DXErrors.h"

#include "platform/ddraw/DXResultList.h"

#include <cstdio>

namespace Pavo {

std::string DirectXErrorName(HRESULT hr)
{
    // One case per listed value: a value listed twice fails to compile.
#define PAVO_DX_NAME_CASE(name, value)                                                                       \
    case (value):                                                                                            \
        return #name;
    // The switch runs on the unsigned value, so case labels written as unsigned constants also
    // match failure codes, whose HRESULT value is negative.
    switch (static_cast<uint32_t>(hr)) {
        PAVO_DDRAW_RESULTS(PAVO_DX_NAME_CASE)
        PAVO_D3D_RESULTS(PAVO_DX_NAME_CASE)
        PAVO_DSOUND_RESULTS(PAVO_DX_NAME_CASE)
        PAVO_DX_COM_RESULTS(PAVO_DX_NAME_CASE)
        PAVO_DX_COM_OUTOFMEMORY(PAVO_DX_NAME_CASE)
    default:
        break;
    }
#undef PAVO_DX_NAME_CASE
    // Sixteen characters hold the at most eight hex digits of a 32-bit value plus the terminator;
    // a value of 0x1234 gives "1234".
    char text[16];
    std::snprintf(text, sizeof(text), "%x", static_cast<unsigned>(hr));
    return text;
}

std::string DisplayResultName(int code)
{
    switch (code) {
    case 0:
        return "RESULT_OK";
    case 1:
        return "RESULT_FAIL";
    case 2:
        return "RESULT_DD_CREATE_FAIL";
    case 3:
        return "RESULT_SURFACE_FAIL";
    case 4:
        return "RESULT_EXCLUSIVE_FAIL";
    case 5:
        return "RESULT_DISPCHANGE_FAIL";
    case 6:
        return "RESULT_INVALID_COLORDEPTH";
    // Codes outside 0..6, negative ones included, land here.
    default:
        return "RESULT_UNKNOWN";
    }
}

} // namespace Pavo
