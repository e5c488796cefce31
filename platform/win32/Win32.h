// The platform stand-in for Windows: the kernel side, the C runtime and the user side (windows,
// messages, input, cursors, the desktop, device contexts, the clipboard).  Include this one header.
//
// Names, types and constant values follow the public documentation of the Windows API; the
// behaviour is what the program relies on, built over POSIX:
//  - files and folders go through one path resolver (PathResolver.h): Windows names, matched
//    case-insensitively, names on disk in UTF-8 (narrow names are in the ANSI code page, wide
//    names UTF-16);
//  - fopen_s/_wfopen emulate the runtime's text mode (WinCrt.h);
//  - one platform clock, real or manual (WinTime.h);
//  - rand/srand are redirected to the platform's own per-thread 15-bit generator (WinRand.h):
//    after this header, rand(), std::rand(), srand(s) and RAND_MAX are the platform's;
//  - calls that are declared but not provided report "unexpected call" and fail cleanly.
#pragma once

#include "platform/win32/WinTypes.h"

#include "platform/win32/WinCommandLine.h"
#include "platform/win32/WinCrt.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinFile.h"
#include "platform/win32/WinMemory.h"
#include "platform/win32/WinMessageBox.h"
#include "platform/win32/WinModule.h"
#include "platform/win32/WinRand.h"
#include "platform/win32/WinRegistry.h"
#include "platform/win32/WinShell.h"
#include "platform/win32/WinSync.h"
#include "platform/win32/WinSystem.h"
#include "platform/win32/WinText.h"
#include "platform/win32/WinThread.h"
#include "platform/win32/WinTime.h"
#include "platform/win32/WinUser.h"
