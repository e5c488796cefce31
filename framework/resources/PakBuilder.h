// The archive builder: packs every file under "Data" into "game.dat" (the layout the file layer
// mounts), for the next start to read its content from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Pavo {

class PavoAppBase;

// One file to pack: its archive name (the path upper-cased), size and file time (always 0).
struct PakBuildRecord
{
    std::string mName;
    // The name the file is opened by (the listed spelling, which the archive name upper-cases).
    std::string mPath;
    uint32_t mSize = 0;
    uint64_t mFileTime = 0;
};

// Appends a record for every file in the folder tree, depth first in listing order. Links are
// not followed (nothing outside the tree, no loops). False, with a process-log line naming the
// file, when a name cannot be stored: longer than 255 bytes, not in the ANSI code page, or a
// file of 4 GiB or more.
bool CollectPakFiles(std::vector<PakBuildRecord>& list, const std::string& folder);

// Packs `folder` into `archivePath`. The archive is written beside its target under a temporary
// name and renamed into place only once complete, so a failed build leaves the old file (or
// none). Every file must read back whole at its listed size, names must be unique, and the
// archive must stay below 2 GiB, or nothing is written; each refusal is logged.
bool BuildPakArchive(const std::string& folder, const std::string& archivePath);

// Packs the listed files (as CollectPakFiles lists them, in that order) into `archivePath`, with
// the same checks and the same write-then-rename as BuildPakArchive.
bool WritePakArchive(const std::vector<PakBuildRecord>& list, const std::string& archivePath);

// "Data" into "game.dat" in the current folder. Not mounted now: the next start mounts it.
bool CreateGameDat(PavoAppBase* app);

// Test hook: runs between listing and packing (a test changes files there).
using PakBuildHook = void (*)(const std::vector<PakBuildRecord>& list);
void SetPakBuildHookForTest(PakBuildHook hook);

} // namespace Pavo
