// The duplicate-image tool ("-split"): images under "data" whose decoded pixels are identical are
// reduced to one file; every removed name is redirected to the kept one in "data/common.ini".
#pragma once

#include "framework/resources/ImageLib.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Pavo {

class PavoAppBase;

struct DuplicateCandidate
{
    // The searched folder, a backslash and the listed name.
    std::string mPath;
    uint32_t mFileSize = 0;
    // Decoded (with its alpha companion) only while the group is compared.
    std::unique_ptr<ImageLib::Image> mImage;
};

// Candidates by decoded (width, height).
using DuplicateMap = std::map<std::pair<int, int>, std::list<DuplicateCandidate>>;

// A duplicate found and redirected, to be deleted once the redirects are saved.
struct PlannedDeletion
{
    std::string mPath;
    uint32_t mFileSize = 0;
};

// Lists the folder tree through the file layer; takes files ending exactly in ".png", ".jpg" or
// ".gif" that decode, grouped by size. Links are neither searched nor taken.
void CollectDuplicateCandidates(DuplicateMap& map, const std::string& folder);

// Empties the list: the first candidate is kept, every later one whose pixels (alpha merged) are
// byte-identical to it is redirected to it and planned for deletion, unless it is the kept file
// of a redirect already known or its redirect cannot be recorded.
void RemoveDuplicatesInGroup(std::list<DuplicateCandidate>& list, std::vector<PlannedDeletion>& plan);

// What a run did.
struct DuplicateReport
{
    int mCount = 0;
    uint64_t mTotal = 0;
    bool mSaved = false;
};

// Groups "data", saves the redirect file, then deletes the planned regular files (none when the
// redirect file could not be written).
DuplicateReport RemoveDuplicateFiles(const std::string& folder);

// The report box text (Windows-1251).
std::string DuplicateReportText(const DuplicateReport& report);

// The whole tool: the run over "data", the report box (caption "app"), and the application is
// shut down, so it ends instead of starting its main loop.
void RemoveDuplicateImages(PavoAppBase* app);

} // namespace Pavo
