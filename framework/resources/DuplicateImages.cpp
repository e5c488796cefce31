/*
 * Finds images under a folder whose decoded pixels match and removes all but one of each set.
 * Candidates are grouped by decoded size, and each group is reduced by comparing pixels with alpha
 * companions merged. Each removal is first recorded as a redirect in the file layer's map, and the
 * planned files are deleted only after SaveCommonFiles succeeds. A candidate's image is decoded on
 * first use and cached in the candidate, so each file is decoded at most once per group.
 */
#include "framework/resources/DuplicateImages.h"

#include "framework/app/PavoAppBase.h"
#include "framework/base/StrUtil.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/CommonFiles.h"
#include "framework/resources/PakInterface.h"
#include "platform/win32/Win32.h"

#include <cstring>

namespace Pavo {

namespace {

bool IsTakenExtension(const char* ext)
{
    // Exact, case-sensitive comparison: ".PNG" is not taken.
    return std::strcmp(ext, ".png") == 0 || std::strcmp(ext, ".jpg") == 0 || std::strcmp(ext, ".gif") == 0;
}

bool DecodeWithAlpha(DuplicateCandidate& candidate)
{
    if (!candidate.mImage)
        candidate.mImage.reset(ImageLib::ReadImage(candidate.mPath.c_str(), true));
    return candidate.mImage && candidate.mImage->mBits != nullptr;
}

bool SamePixels(const ImageLib::Image& a, const ImageLib::Image& b)
{
    // 4 bytes per pixel; the sizes are compared first, so the memcmp length fits both buffers.
    return a.mWidth == b.mWidth && a.mHeight == b.mHeight && a.mBits != nullptr && b.mBits != nullptr &&
           std::memcmp(a.mBits, b.mBits, static_cast<size_t>(a.mWidth) * static_cast<size_t>(a.mHeight) * 4) == 0;
}

// The kept file of a redirect that is already known must stay.
bool IsRedirectTarget(const std::string& path)
{
    PakInterface* pak = FindPakInterface();
    if (pak == nullptr)
        return false;
    const std::string name = NormalizePakName(path);
    for (const auto& [duplicate, kept] : pak->mCommonFileMap) {
        if (kept == name)
            return true;
    }
    return false;
}

bool IsPlainFile(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

} // namespace

void CollectDuplicateCandidates(DuplicateMap& map, const std::string& folder)
{
    WIN32_FIND_DATAA entry;
    HANDLE find = PakFindFirst((folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = entry.cFileName;
        if (name == "." || name == "..")
            continue;
        std::string path = folder + "\\" + name;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            continue;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            CollectDuplicateCandidates(map, path);
            continue;
        }
        char ext[_MAX_EXT];
        _splitpath(path.c_str(), nullptr, nullptr, nullptr, ext);
        if (!IsTakenExtension(ext))
            continue;
        // Decoded without alpha only to learn its size; the image is freed at the end of this
        // iteration.
        std::unique_ptr<ImageLib::Image> image(ImageLib::ReadImage(path.c_str(), false));
        if (!image || image->mBits == nullptr)
            continue;
        DuplicateCandidate candidate;
        candidate.mPath = path;
        // Only the low 32 bits of the file size are kept.
        candidate.mFileSize = entry.nFileSizeLow;
        map[{image->mWidth, image->mHeight}].push_back(std::move(candidate));
    } while (PakFindNext(find, &entry));
    PakFindClose(find);
}

void RemoveDuplicatesInGroup(std::list<DuplicateCandidate>& list, std::vector<PlannedDeletion>& plan)
{
    while (!list.empty()) {
        DuplicateCandidate& kept = list.front();
        // A front candidate that does not decode is dropped without being compared.
        if (DecodeWithAlpha(kept)) {
            for (auto it = std::next(list.begin()); it != list.end();) {
                if (!DecodeWithAlpha(*it) || !SamePixels(*kept.mImage, *it->mImage)) {
                    ++it;
                    continue;
                }
                // A file that cannot go keeps its place and may be kept for later equals itself.
                if (IsRedirectTarget(it->mPath) || !IsPlainFile(it->mPath) || !AddCommonFile(kept.mPath, it->mPath)) {
                    ++it;
                    continue;
                }
                plan.push_back(PlannedDeletion{it->mPath, it->mFileSize});
                // Erased entries are not compared again; those skipped stay, and one of them
                // becomes the kept image of a later round.
                it = list.erase(it);
            }
        }
        // Dropping the kept candidate also frees its decoded image.
        list.pop_front();
    }
}

DuplicateReport RemoveDuplicateFiles(const std::string& folder)
{
    DuplicateMap map;
    CollectDuplicateCandidates(map, folder);
    std::vector<PlannedDeletion> plan;
    for (auto& [size, list] : map)
        RemoveDuplicatesInGroup(list, plan);

    DuplicateReport report;
    // The redirects are on the disk before any file goes: a crash in between leaves every
    // removed name readable.
    report.mSaved = SaveCommonFiles();
    if (!report.mSaved) {
        PLOG_ERROR("Duplicate images: %s cannot be written; no file is deleted", kCommonFilesPath);
        return report;
    }
    for (const PlannedDeletion& deletion : plan) {
        // Checked again, since the file may have changed after grouping; only deletions that
        // succeed add to mCount and mTotal.
        if (IsPlainFile(deletion.mPath) && DeleteFileA(deletion.mPath.c_str())) {
            ++report.mCount;
            report.mTotal += deletion.mFileSize;
        }
    }
    return report;
}

std::string DuplicateReportText(const DuplicateReport& report)
{
    // mTotal in megabytes with one decimal; e.g. 3145728 bytes gives 3.0.
    return FormatString("\xCC\xEE\xE6\xED\xEE \xF1\xFD\xEA\xEE\xED\xEE\xEC\xE8\xF2\xFC %.1fmb (%d \xF4\xE0\xE9\xEB\xEE\xE2)",
                        static_cast<double>(report.mTotal) / 1048576.0, report.mCount);
}

void RemoveDuplicateImages(PavoAppBase* app)
{
    DuplicateReport report = RemoveDuplicateFiles("data");
    MessageBoxA(nullptr, DuplicateReportText(report).c_str(), "app", MB_OK);
    // app may be null; then only the run and the box take place.
    if (app)
        app->mShutdown = true;
}

} // namespace Pavo
