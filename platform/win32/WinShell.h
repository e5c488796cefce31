// Opening documents and web addresses with the user's programs.  Only web and mail addresses
// (http:, https:, mailto:) are opened, through xdg-open with the address as its one argument (no
// shell); anything else is refused, so text from outside can never start a program.  Headless,
// nothing is launched and the open counts as done.  Every attempt is traced ("shell open ...").
#pragma once

#include "platform/win32/WinShowCommands.h"
#include "platform/win32/WinTypes.h"


constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_OOM = 8;
constexpr int SE_ERR_NOASSOC = 31;

// The result is above 32 on success, else one of the SE_ERR_* codes, as documented.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        int show);
