// The user side of the platform stand-in: windows, messages, input, cursors, the desktop,
// device contexts, the clipboard and COM start-up.  Included by Win32.h.
#pragma once

#include "platform/win32/WinClipboard.h"
#include "platform/win32/WinCom.h"
#include "platform/win32/WinCursor.h"
#include "platform/win32/WinDesktop.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinInput.h"
#include "platform/win32/WinMessages.h"
#include "platform/win32/WinWindow.h"
