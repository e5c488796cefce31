// Whole-file saves that an exit, a crash or a kill can never leave half written: every file the
// program writes for the player (profiles, settings, registry values, edited ini files) goes
// through here.
#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

namespace Pavo::Platform {

// Writes bytes as the new content of hostPath: into "<path>.tmp<pid>-<n>" in the same folder,
// flushed to the disk, renamed over the target, and the folder flushed after the rename, so a power
// cut leaves either the old file or the new one whole. Temporary files of the same target that
// processes no longer running left behind are removed first. mode is the permission of a newly
// created file (before the umask); a file replaced keeps its own permission bits. False when the
// file could not be written (error, when given, gets the errno of the step that failed); the old
// content then stays as it was. True once the new content is in place; error then gets 0, or the
// errno of the folder's flush when only that failed (the new content may then not survive a power
// cut: worth a log line, not a lost save).
// A symbolic link at hostPath (a file kept in a synced folder) is saved through: its target, at
// the end of a chain of links, is replaced in its own folder and the link stays. A link whose
// target cannot be reached (its folder missing, as when a synced or removable drive is away, or
// a loop of links) fails the save with that errno and stays as it is; a link whose target is
// missing in a folder that exists gets its target made.
bool WriteFileAtomic(const std::string& hostPath, std::string_view bytes, mode_t mode = 0666,
                     int* error = nullptr);

// Where a save of hostPath lands, and whether it can: 0 when the end of its chain of symbolic links
// is there (*present true) or is missing in a folder that exists, so the save makes it (*present
// false); else the errno of why it cannot be reached: a link into a folder that is gone (ENOENT),
// a loop of links (ELOOP), a link through a file (ENOTDIR), a folder that may not be searched
// (EACCES). Readers use it to tell "nothing stored yet" from "stored where it cannot be read".
int ReachLinkEnd(const std::string& hostPath, bool* present = nullptr);

// Test seam: replaces the flush of the folder after the rename (fsync on the folder's descriptor:
// 0, or -1 with errno set); null restores it.
using FolderSync = int (*)(int fd);
void SetFolderSyncForTest(FolderSync sync);

// Removes the temporary files of hostPath ("<path>.tmp<pid>" or "<path>.tmp<pid>-<n>") whose
// process no longer runs, also those beside a linked file's target; those of a live process are
// left alone.
void RemoveStaleTempFiles(const std::string& hostPath);

// The same for every target in the folder whose name ends in `extension` (".prf"), and beside the
// target of each such name that is a symbolic link: the leftovers of saves cut off by a kill, also
// of files that were never saved again.
void RemoveStaleTempFilesIn(const std::string& hostFolder, std::string_view extension);

} // namespace Pavo::Platform
