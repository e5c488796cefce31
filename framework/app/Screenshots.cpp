// Screenshots: the screen image as "imageN.png" in the user data folder's "_screenshots", written
// by the writer thread (FileWriteQueue.h).
#include "framework/app/PavoAppBase.h"

#include "framework/app/FileWriteQueue.h"

#include "framework/base/AnsiText.h"
#include "framework/base/StrUtil.h"
#include "framework/graphics/DDInterface.h"
#include "framework/images/DDImage.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/ImageLib.h"
#include "platform/win32/AtomicFile.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Win32.h"

#include <climits>
#include <cstring>
#include <memory>
#include <set>

namespace Pavo {

namespace {

// Tries this many numbers past the highest before giving up (names taken under another case).
constexpr int32_t kNumberAttempts = 1000;
// A shot's file before it gets its number: "screenshot.tmp<pid>".
constexpr const char* kTempStem = "screenshot";

// "image" + decimal N + ".png", exactly; N within an int.
bool ReadScreenshotNumber(const char* name, int32_t& number)
{
    if (std::strncmp(name, "image", 5) != 0)
        return false;
    const char* p = name + 5;
    int64_t value = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX)
            return false;
    }
    if (digits == 0 || std::strcmp(p, ".png") != 0)
        return false;
    number = static_cast<int32_t>(value);
    return true;
}

// The screen's pixels as opaque ARGB, read through a temporary image over its surface.
bool ReadScreenPixels(DDInterface& display, ImageLib::Image& out)
{
    DDImage* screen = display.mScreenImage;
    if (!screen->mSurface)
        return false;
    DDImage reader(&display);
    reader.SetSurface(screen->mSurface);
    const uint32_t* pixels = reader.GetPixels();
    bool ok = pixels != nullptr && reader.mWidth == out.mWidth && reader.mHeight == out.mHeight && out.mBits;
    if (ok) {
        const size_t count = static_cast<size_t>(out.mWidth) * static_cast<size_t>(out.mHeight);
        for (size_t i = 0; i < count; ++i)
            out.mBits[i] = pixels[i] | 0xFF000000u;
    }
    reader.SetSurface(nullptr);
    return ok;
}

// On the writer thread: the picture written whole under a name of its own first, then given the
// first free number, so a taken name is never overwritten, whatever its case.
void WriteScreenshot(const std::string& folder, const ImageLib::Image& picture)
{
    MakeDirectories(folder);
    const std::string temp = folder + "/" + kTempStem + ".tmp" + std::to_string(GetCurrentProcessId());
    // A copy killed mid-shot since the start.
    RemoveScreenshotLeftovers(folder);
    if (WriteImageFile(picture, temp, ImageFileKind::OpaquePng)) {
        int32_t number = NextScreenshotNumber(folder + "/");
        for (int32_t attempt = 0; number > 0 && attempt < kNumberAttempts; ++attempt, ++number) {
            std::string name = folder + "/image" + std::to_string(number) + ".png";
            if (MoveFileExA(temp.c_str(), name.c_str(), 0))
                break;
            const DWORD error = GetLastError();
            if (error != ERROR_ALREADY_EXISTS) {
                PLOG_ERROR("Screenshot not kept: \"%s\" could not be moved to \"%s\" (error %u)",
                           temp.c_str(), name.c_str(), static_cast<unsigned>(error));
                break;
            }
            if (number == INT32_MAX)
                break;
        }
    }
    DeleteFileA(temp.c_str());
}

} // namespace

void RemoveScreenshotLeftovers(const std::string& folder)
{
    Platform::RemoveStaleTempFiles(Platform::ResolveAnsiPath((folder + "/" + kTempStem).c_str()));
}

int32_t NextScreenshotNumber(const std::string& folder)
{
    std::set<int32_t> taken;
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "*.png").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            int32_t number = 0;
            if (ReadScreenshotNumber(entry.cFileName, number))
                taken.insert(number);
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    if (taken.empty())
        return 1;
    if (*taken.rbegin() < INT32_MAX)
        return *taken.rbegin() + 1;
    // Nothing lies past the largest number: the lowest free one is next, so one odd file
    // name does not end screenshots for good.
    int32_t number = 1;
    for (int32_t n : taken) {
        if (n > number)
            break;
        if (n == number)
            ++number;
    }
    return number;
}

void PavoAppBase::TakeScreenshot()
{
    if (!mDDInterface || !mDDInterface->mScreenImage)
        return;
    const DDImage* screen = mDDInterface->mScreenImage;
    auto picture = std::make_shared<ImageLib::Image>(screen->mWidth, screen->mHeight);
    bool ok = false;
    {
        DisplayLock lock(this);
        ok = ReadScreenPixels(*mDDInterface, *picture);
    }
    if (ok) {
        // Encoding and the file system's work go to the writer thread: the game goes on meanwhile.
        QueueFileWrite([folder = WideToAnsiText(GetUserDataFolder()) + "_screenshots", picture] {
            WriteScreenshot(folder, *picture);
        });
    }
    ResetFrameTiming();
}

} // namespace Pavo
