// Whole-file saves that an exit, a crash or a kill can never leave half written: every file the
// program writes for the player (profiles, settings, registry values, edited ini files) goes
// through here.
#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

namespace Pavo::Platform {

// Writes bytes as the new content of hostPath: into "<path>.tmp<pid>-<n>" in the same folder,
// flushed to the disk and renamed over the target. Temporary files of the same target that
// processes no longer running left behind are removed first. mode is the permission of a newly
// created file (before the umask). False when the file could not be written; the old content then
// stays as it was.
bool WriteFileAtomic(const std::string& hostPath, std::string_view bytes, mode_t mode = 0666);

// Removes the temporary files of hostPath ("<path>.tmp<pid>" or "<path>.tmp<pid>-<n>") whose
// process no longer runs; those of a live process are left alone.
void RemoveStaleTempFiles(const std::string& hostPath);

} // namespace Pavo::Platform
