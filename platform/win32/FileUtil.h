// Helpers shared by the file functions.  Internal to the platform layer.
#pragma once

#include <string>

#include <sys/stat.h>

#include "platform/win32/WinFile.h"

namespace Pavo::Platform {

FILETIME ToFileTime(const struct timespec& ts);
// Windows attributes of a host file: directory, or archive; read-only when not writable.
DWORD AttributesFromStat(const struct stat& st);
// Attributes of a host path without following a final link (links add
// FILE_ATTRIBUTE_REPARSE_POINT); fills *out with what the attributes describe.
// INVALID_FILE_ATTRIBUTES (errno set) when the path does not exist.
DWORD AttributesOf(const std::string& hostPath, struct stat* out);
// Sets the last error for a failed call on a host path; ENOENT becomes ERROR_PATH_NOT_FOUND when
// the parent folder is missing too.
void SetErrorForPath(int err, const std::string& hostPath);
// The host folder holding a host path ("" for the current directory).
std::string ParentOf(const std::string& hostPath);
// Copies text into a fixed buffer with the Windows Get* return convention: length without the
// terminator when it fits, else the size needed including it (buffer untouched).
DWORD CopyOutA(const std::string& text, DWORD bufferLength, LPSTR buffer);
DWORD CopyOutW(const std::wstring& text, DWORD bufferLength, LPWSTR buffer);

} // namespace Pavo::Platform
