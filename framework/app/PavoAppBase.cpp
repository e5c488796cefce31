/*
 * Constructs and destroys the application object and holds a few of its default behaviours. The
 * constructor registers the object as the image and widget host, builds the saturation table,
 * loads system modules by name, reads the program folder and product version, seeds the default
 * texts, creates the widget and resource managers, and publishes gAppBase last. The destructor
 * releases things in a fixed order: widgets and dialogs, the resource manager, then shared images
 * under the display lock, then the display, sound and modules, clearing gAppBase and the host
 * registrations only while they still point at this object. The dialog-button mapping, the version
 * lookup and the choice of music back-end complete the file.
 */
#include "framework/app/PavoAppBase.h"

#include "framework/app/HTTPTransfer.h"
#include "framework/base/StrUtil.h"
#include "framework/audio/BassMusicInterface.h"
#include "framework/audio/FModMusicInterface.h"
#include "framework/images/Image.h"
#include "framework/resources/ImageLib.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"

#include <cstdlib>
#include <vector>

namespace Pavo {

PavoAppBase* gAppBase = nullptr;

namespace {

// Texts every application starts with; the game may replace any of them by id.
const std::pair<const char*, const wchar_t*> kDefaultStrings[] = {
    {"DIALOG_BUTTON_OK", L"OK"},
    {"DIALOG_BUTTON_CANCEL", L"CANCEL"},
    {"UPDATE_CHECK_TITLE", L"Update Check"},
    {"UPDATE_CHECK_BODY", L"Checking if there are any updates available for this product ..."},
    {"UP_TO_DATE_TITLE", L"Up to Date"},
    {"UP_TO_DATE_BODY", L"There are no updates available for this product at this time."},
    {"NEW_VERSION_TITLE", L"New Version"},
    {"NEW_VERSION_BODY",
     L"There is an update available for this product.  Would you like to visit the web site to download it?"},
};

} // namespace

void FatalExit(int code)
{
    // Nothing is saved at exit while a program thread may still use what is saved.
    if (gAppBase)
        gAppBase->StopProgramThreads();
    std::exit(code);
}

PavoAppBase::PavoAppBase()
{
    // Images and widgets made from here on belong to this application.
    SetImageHost(this);
    SetWidgetHost(this);

    // Entries 0 to 254 hold their own index and the rest hold 255, so entry 300 is 255.
    for (int i = 0; i < 512; ++i)
        mSaturation[i] = static_cast<uint8_t>(i < 255 ? i : 255);
    mConstructTick = GetTickCount();
    mLastDrawTime = timeGetTime();
    mNextDrawTime = mLastDrawTime;
    mHTTPTransfer = new HTTPTransfer();

    // Each module may be null when missing; every use checks it, and the destructor frees only the
    // ones that loaded.
    mVersionDll = LoadLibraryA("version.dll");
    mDDrawDll = LoadLibraryA("ddraw.dll");
    mDSoundDll = LoadLibraryA("dsound.dll");
    mUser32Dll = LoadLibraryA("user32.dll");
    if (mUser32Dll)
        mGetLastInputInfo = GetProcAddress(mUser32Dll, "GetLastInputInfo");
    ImageLib::LoadJ2KCodec();

    // The Windows limit of 256 would cut long Linux paths and give a wrong folder.
    std::vector<char> path(4096);
    // When the path fills the buffer, the returned length is not below the buffer size, so the
    // path is taken as empty rather than cut short.
    DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    std::string programPath(path.data(), length < path.size() ? length : 0);
    mProgramFolder = GetPathFolder(programPath);
    mProductVersion = ReadProductVersion(programPath);

    // Defaults go in before the game can replace any of them by id.
    for (const auto& entry : kDefaultStrings)
        SetString(entry.first, entry.second);
    mWidgetManager = new WidgetManager(this);
    mResourceManager = new ResourceManager(this);

    if (GetSystemMetrics(SM_TABLETPC) != 0) {
        mTabletPC = true;
        // On a tablet PC, page flipping is disallowed.
        mAllowPageFlip = false;
    }
    gAppBase = this;
}

PavoAppBase::~PavoAppBase()
{
    // Shutdown comes first so the settings are saved while everything still exists.
    Shutdown();
    AskAboutHardwareAcceleration();
    ReleaseDialogsAndWidgets();
    // Its records hold shared images: it goes before the shared images do.
    delete mResourceManager;
    mResourceManager = nullptr;
    mOverlays.Release();
    ReleaseWindowsAndDevices();

    {
        DisplayLock lock(this);
        // Every shared slot's image is deleted under the display lock, after the resource manager
        // that held references to them is gone.
        for (auto& entry : mSharedImages)
            delete entry.second.mShared.mImage;
        mSharedImages.clear();
    }
    ReleaseDisplayAndSound();
    delete mHTTPTransfer;
    mHTTPTransfer = nullptr;

    // Cleared only when it still points here, and before the demo file is written, so a FatalExit
    // from then on no longer reaches this object.
    if (gAppBase == this)
        gAppBase = nullptr;
    WriteDemoFile();
    CloseSingleInstanceGuard();
    if (mUser32Dll)
        FreeLibrary(mUser32Dll);
    if (mDDrawDll)
        FreeLibrary(mDDrawDll);
    if (mDSoundDll)
        FreeLibrary(mDSoundDll);
    if (mVersionDll)
        FreeLibrary(mVersionDll);
    if (GetWidgetHost() == this)
        SetWidgetHost(nullptr);
    if (GetImageHost() == this)
        SetImageHost(nullptr);
}

void PavoAppBase::OnDialogButtonPressed(int32_t dialogId, int32_t buttonId)
{
    // Button 1000 reports as dialogId + 2000 and button 1001 as dialogId + 3000, so dialog 5's
    // button 1001 becomes 3005; other buttons are ignored.
    if (buttonId == 1000)
        OnButtonPressed(dialogId + DIALOG_BUTTON_1000_OFFSET);
    else if (buttonId == 1001)
        OnButtonPressed(dialogId + DIALOG_BUTTON_1001_OFFSET);
}

void PavoAppBase::OnDialogButtonReleased(int32_t dialogId, int32_t buttonId)
{
    if (buttonId == 1000)
        OnButtonReleased(dialogId + DIALOG_BUTTON_1000_OFFSET);
    else if (buttonId == 1001)
        OnButtonReleased(dialogId + DIALOG_BUTTON_1001_OFFSET);
}

std::string PavoAppBase::ReadProductVersion(const std::string& path)
{
    // The functions are looked up once; the flag is set even when the module is missing, so a
    // failed lookup is not tried again.
    if (!mVersionFunctionsResolved) {
        mVersionFunctionsResolved = true;
        if (mVersionDll) {
            mGetFileVersionInfoSize =
                reinterpret_cast<GetFileVersionInfoSizeFn>(GetProcAddress(mVersionDll, "GetFileVersionInfoSizeA"));
            mGetFileVersionInfo =
                reinterpret_cast<GetFileVersionInfoFn>(GetProcAddress(mVersionDll, "GetFileVersionInfoA"));
            mVerQueryValue = reinterpret_cast<VerQueryValueFn>(GetProcAddress(mVersionDll, "VerQueryValueA"));
        }
    }
    if (!mGetFileVersionInfoSize || !mGetFileVersionInfo || !mVerQueryValue)
        return std::string();

    DWORD handle = 0;
    DWORD size = mGetFileVersionInfoSize(path.c_str(), &handle);
    if (size == 0)
        return std::string();
    std::vector<uint8_t> block(size);
    if (!mGetFileVersionInfo(path.c_str(), handle, size, block.data()))
        return std::string();
    // Two string-table queries are tried in order; the first that gives a non-empty value wins.
    for (const char* query :
         {"\\StringFileInfo\\040904B0\\ProductVersion", "\\StringFileInfo\\040904E4\\ProductVersion"}) {
        LPVOID value = nullptr;
        UINT length = 0;
        if (mVerQueryValue(block.data(), query, &value, &length) && value && length > 0) {
            // The answer points into the block; stop at its end even without a terminator.
            const char* text = static_cast<const char*>(value);
            const char* end = reinterpret_cast<const char*>(block.data() + block.size());
            size_t n = 0;
            // For the value "1.2.3" with length 6 including its terminator, n stops at 5.
            while (n < length && text + n < end && text[n] != '\0')
                ++n;
            return std::string(text, n);
        }
    }
    return std::string();
}

MusicInterface* PavoAppBase::CreateMusicInterface(HWND window)
{
    // Silent audio gets the base interface; otherwise the flag picks the second back-end, and by
    // default the back-end bound to the window is used.
    if (mSilentAudio)
        return new MusicInterface();
    if (mUseSecondMusicBackEnd)
        return new FModMusicInterface();
    return new BassMusicInterface(window);
}

// Empty by default; a derived game may add text here.
std::string PavoAppBase::GetExtraInfoText()
{
    return std::string();
}

void PavoAppBase::SetCustomCursorsEnabled(bool enabled)
{
    mCustomCursorsEnabled = enabled;
    // The cursor is reapplied at once, so the change shows without waiting for a cursor change.
    ApplyCursorImage();
}

void PavoAppBase::PlayUiSound(int32_t) {}

void PavoAppBase::ShutdownHook() {}

} // namespace Pavo
