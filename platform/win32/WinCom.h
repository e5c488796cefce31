// COM start-up of a thread.  There is no COM run time behind it: the objects the program uses are
// plain C++ classes of the stand-in, so these only answer success.
#pragma once

#include "platform/win32/WinTypes.h"

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
