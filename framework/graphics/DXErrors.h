// Names of DirectX result codes and of the display's initialisation results, for error texts.
#pragma once

#include "platform/win32/WinTypes.h"

#include <string>

namespace Pavo {

// The symbolic name of a DirectDraw, Direct3D, DirectSound or COM failure code; a code not in the
// table gives its value in lower-case hexadecimal without prefix.
std::string DirectXErrorName(HRESULT hr);

// 0 "RESULT_OK" .. 6 "RESULT_INVALID_COLORDEPTH"; anything else "RESULT_UNKNOWN".
std::string DisplayResultName(int code);

} // namespace Pavo
