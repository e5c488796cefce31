// Debugger output, the platform trace and the "unexpected call" report.
#pragma once

#include <functional>
#include <string>

#include "platform/win32/WinTypes.h"

// Debugger output goes to stderr only when PAVO_DEBUG_OUTPUT is set, and to the hook when one is
// installed (tests read it there).  Text is passed on as UTF-8.
void OutputDebugStringA(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);
using PavoDebugOutputHook = std::function<void(const std::string& utf8Text)>;
void PavoSetDebugOutputHook(PavoDebugOutputHook hook);

// Appends one line to the trace file named by PAVO_TRACE (nothing when unset).  One line per
// user-visible platform effect; safe from any thread.  Line breaks inside the text are escaped so
// that every effect stays on one line.
void PavoTrace(const std::string& line);

// Reports a named platform call that the stand-in does not provide: writes "unexpected call: NAME"
// to stderr and sets the last error to ERROR_CALL_NOT_IMPLEMENTED.
void PavoUnexpectedCall(const char* name);
