// The one path resolver behind every file function.  Code passes Windows names ("res\\game.ini",
// "DATA\\GUI\\X.PNG"); the resolver turns '\' into '/', collapses doubled separators, treats a
// leading '/' (or a drive "X:") as the file-system root, applies "." and ".." to the name itself,
// and matches every existing component case-insensitively against the folder's entries (listings
// are cached and re-read on a miss).  Components that do not exist keep the case given, so new
// files are created as named.  Names on disk are UTF-8.
#pragma once

#include <string>

namespace Pavo::Platform {

// Resolves a UTF-8 Windows-style name to the host path to hand to POSIX calls.  A relative name
// stays relative to the current directory.
std::string ResolveHostPath(const std::string& utf8Name);
// The same for a narrow name in the ANSI code page and for a UTF-16 wide name.
std::string ResolveAnsiPath(const char* ansiName);
std::string ResolveWidePath(const wchar_t* wideName);

// Forgets the cached listing of a host folder (after creating or deleting entries in it).
void ForgetDirectoryListing(const std::string& hostDir);

// The case-folded form of a UTF-8 name (ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic
// letters fold); two names match when their folded forms are equal.
std::string FoldName(const std::string& utf8Name);

// Windows wildcard matching of a UTF-8 name, case-insensitive: '*' any run, '?' one character;
// "name.*" also matches "name" (so "*.*" matches everything), and a pattern ending in '.' matches
// names without an extension.
bool WildcardMatch(const std::string& utf8Pattern, const std::string& utf8Name);

} // namespace Pavo::Platform
