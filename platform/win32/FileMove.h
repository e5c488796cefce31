// Moves that must never replace an existing file (a damaged profile set aside, a screenshot given
// its number): the seam through which tests stand in for a file system that refuses the no-replace
// flag of the host's rename.
#pragma once

namespace Pavo::Platform {

// renameat2(RENAME_NOREPLACE) by default: 0, or -1 with errno set.
using NoReplaceRename = int (*)(const char* from, const char* to);
// Test seam: replaces that call (null restores it). The fallback for a refused flag runs after
// whichever call is in place.
void SetNoReplaceRenameForTest(NoReplaceRename rename);

} // namespace Pavo::Platform
