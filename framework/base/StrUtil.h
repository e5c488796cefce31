// String, path and formatting utilities shared by the whole program. Narrow text is in the
// ANSI code page, wide text is UTF-16. Formats follow standard C (%s narrow, %ls wide).
#pragma once

#include "framework/base/StringTokenizer.h"
#include "platform/win32/WinTypes.h"

#include <cstdarg>
#include <cstdint>
#include <string>

#define PAVO_FORMAT_PRINTF(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))

namespace Pavo {

// ---- Formatting ----
// Texts longer than 1,310,719 characters are cut there.
PAVO_FORMAT_PRINTF(1, 2) std::string FormatString(const char* format, ...);
std::wstring FormatWideString(const wchar_t* format, ...);
std::string FormatStringV(const char* format, va_list args);
std::wstring FormatWideStringV(const wchar_t* format, va_list args);
// Formats and sends the text to the debugger output.
void DebugTrace(const wchar_t* format, ...);
std::string IntToString(int32_t value);
std::string IntegerToText(int32_t value);
// "1,234,567"; "0" for zero.
std::wstring FormatWithSeparators(int32_t value);

// ---- Conversion ----
// Every byte becomes the code unit of the same value (Latin-1), whatever the code page.
std::wstring StringToWString(const std::string& text);
// Through the ANSI code page; empty when the result would exceed 1024 code units.
std::wstring AnsiToWString(const std::string& text);
// Only code units below 256 convert; empty when any other is present.
std::string WStringToString(const std::wstring& text);
// UTF-8 to the ANSI code page (at most 259 bytes); false when the conversion fails.
bool Utf8ToAnsi(const std::string& utf8, std::string& ansi);
// Four lower-case hex digits per code unit, and back.
std::string WStringToHex(const std::wstring& text);
std::wstring HexToWString(const std::string& hex);
int HexDigitValue(char c);
int32_t ParseHex(const std::string& text);
float StringToFloat(const std::string& text);
int32_t ParseInteger(const std::string& text);

// ---- Case and white space (narrow) ----
std::string LowerCaseString(const std::string& text);
std::string LowerCaseWithLocale(const std::string& text);
std::string UpperCaseString(const std::string& text);
// In place; spaces and tabs only.
void TrimLeadingSpace(std::string& text);
void TrimTrailingSpace(std::string& text);
void TrimSpaces(std::string& text);
// Copy without leading and trailing white space (space, \t, \n, \v, \f, \r).
std::string Trim(const std::string& text);
// Compares the first `count` characters of each, ignoring case; a shorter text sorts first.
int CompareNoCase(const std::string& text, size_t count, const std::string& other);
bool EqualsNoCase(const std::string& text, const std::string& other);
// Index of the first case-insensitive occurrence, -1 when none.
int FindNoCase(const std::string& text, const std::string& pattern);

// The ordering of name-keyed maps whose names ignore case.
struct LessNoCase
{
    bool operator()(const std::string& a, const std::string& b) const;
};

// ---- Paths and folders ----
std::string GetPathFolder(const std::string& path);
std::string StripTrailingSeparator(const std::string& path);
std::wstring StripTrailingSeparator(const std::wstring& path);
std::string EnsureTrailingSeparator(const std::string& path);
std::string GetFileNameNoExt(const std::string& path);
// Creates every folder along the path; failures are ignored.
void MakeDirectories(const std::string& path);
void MakeDirectories(const std::wstring& path);
// Deletes a folder and everything in it. Symbolic links inside are removed, never followed.
bool DeleteFolderTree(const std::string& path);
std::string GetCurrentDir();
// Resolves `relative` against `base`. Drive paths ("c:...") and host-absolute paths ("/...")
// come back unchanged; ".." at the root stays at the root; an empty base leaves the relative
// path as it is (separators unified).
std::string ResolvePath(const std::string& relative, const std::string& base);
std::string ResolveFullPath(const std::string& path);
// Stores the current directory in `buffer` (260 units) and changes to `folder`. The current
// directory is process-wide: for start-up only, never while another thread opens files.
wchar_t* PushDirectory(const wchar_t* folder, wchar_t* buffer);
// Seconds since 1970-01-01 UTC of the file's last write; 0 when not found.
uint64_t GetFileModifiedTime(const std::string& path);
std::wstring GetUserDataFolder();
void SetUserDataFolder(const std::wstring& folder);
// The address of "SHGetFolderPathW" in the library; null (and no module) when it lacks it.
FARPROC LoadFolderPathFunction(const char* libraryName, HMODULE* module);
bool IsVistaOrLater();
bool IsWin9x();

} // namespace Pavo
