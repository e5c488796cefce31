// Start-up (folders, the single-instance guard, settings, the command line, the windows, the
// display and sound), the run of the main loop with its statistics, shutdown from any thread, and
// the questions about hardware acceleration asked when the application goes away.
#include "framework/app/PavoAppBase.h"

#include "framework/app/DeveloperTools.h"
#include "framework/app/FileWriteQueue.h"

#include "framework/base/AnsiText.h"
#include "framework/app/AppCursorShapes.h"
#include "framework/base/Random.h"
#include "framework/base/StrUtil.h"
#include "framework/audio/DSoundManager.h"
#include "framework/audio/MusicInterface.h"
#include "framework/audio/SoundInstance.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDInterface.h"
#include "framework/resources/ImageLib.h"
#include "framework/resources/PakInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/ddraw/DDraw.h"
#include "platform/dsound/DSound.h"
#include "platform/win32/Win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Pavo {

namespace {

// Formats one statistic into a fixed 96-byte buffer; snprintf cuts longer output short instead of
// writing past it. Two overloads keep each variadic format paired with its argument type: %g takes
// a double, %d an int.
std::string StatLine(const char* format, double value)
{
    char line[96];
    std::snprintf(line, sizeof line, format, value);
    return line;
}

std::string StatLine(const char* format, int value)
{
    char line[96];
    std::snprintf(line, sizeof line, format, value);
    return line;
}

// Tries shell32.dll first, then shfolder.dll, and returns the first SHGetFolderPathW found; it
// returns null when neither module loads or exports it.
PFNSHGETFOLDERPATHW FindFolderFunction()
{
    for (const char* module : {"shell32.dll", "shfolder.dll"}) {
        HMODULE handle = LoadLibraryA(module);
        if (!handle)
            continue;
        if (FARPROC found = GetProcAddress(handle, "SHGetFolderPathW"))
            return reinterpret_cast<PFNSHGETFOLDERPATHW>(found);
    }
    return nullptr;
}

} // namespace

// Returns empty when no folder function exists or both lookups fail. The first lookup verifies the
// folder; the second, with CSIDL_FLAG_DONT_VERIFY, still yields the path of a folder that is not
// there yet.
std::wstring ApplicationFolder(int csidl)
{
    if (!FindFolderFunction())
        return std::wstring();
    // Not through the function's MAX_PATH buffer: a longer folder is still the player's, and a
    // refusal would send the player's files elsewhere. A folder that cannot be made (a file in its
    // place) is still where the files belong: their writes fail there and are told, rather than go
    // into the program folder unseen.
    std::wstring path;
    if (FAILED(PavoGetFolderPath(csidl, path)) &&
        FAILED(PavoGetFolderPath(csidl | CSIDL_FLAG_DONT_VERIFY, path)))
        return std::wstring();
    return path;
}

void PavoAppBase::Init()
{
    // Recorded before the shutdown check, so Shutdown can tell the main thread from others even
    // when Init returns early.
    mMainThreadId = GetCurrentThreadId();
    if (mShutdown)
        return;
    // The built-in modules answer to the names the display and the sound manager load.
    RegisterDirectDrawModule();
    RegisterDSoundModule();
    if (!mDDrawDll)
        mDDrawDll = LoadLibraryA("ddraw.dll");
    if (!mDSoundDll)
        mDSoundDll = LoadLibraryA("dsound.dll");
    if (!mDDrawDll || !mDSoundDll) {
        // When both DLLs are missing, only ddraw.dll is named.
        std::string missing = !mDDrawDll ? "ddraw.dll" : "dsound.dll";
        MessageBoxW(nullptr,
                    GetString("APP_REQUIRES_DIRECTX",
                              L"This application requires DirectX to run.  Could not load " +
                                  AnsiToWideText(missing) + L".")
                        .c_str(),
                    GetString("YOU_NEED_DIRECTX", L"You need DirectX").c_str(), MB_ICONERROR);
        FatalExit(1);
    }

    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    // Only major version 6 and later get a user data folder under the common application data
    // folder; older systems keep whatever folder was set before.
    if (GetVersionExA(&version) && version.dwMajorVersion > 5) {
        std::wstring common = ApplicationFolder(CSIDL_COMMON_APPDATA);
        if (!common.empty()) {
            // A trailing separator is dropped so the join has exactly one backslash: "X:\Data\"
            // becomes "X:\Data\Company\Product\".
            if (common.back() == L'\\' || common.back() == L'/')
                common.pop_back();
            SetUserDataFolder(common + L"\\" + AnsiToWideText(mCompanyName) + L"\\" +
                              AnsiToWideText(mProductName) + L"\\");
            // Shots cut off by a kill would otherwise stay until the next F11.
            RemoveScreenshotLeftovers(WideToAnsiText(GetUserDataFolder()) + "_screenshots");
            // A name counts as absolute when it has ':' at index 1 or '\' at index 2, and the next
            // line also keeps a leading '/'. For "demo.dmo", index 1 is 'e' and index 2 is 'm', so
            // it becomes the user data folder plus "demo.dmo".
            bool relative = mDemoFileName.size() < 2 ||
                            (mDemoFileName[1] != ':' && (mDemoFileName.size() < 3 || mDemoFileName[2] != '\\'));
            if (relative && (mDemoFileName.empty() || mDemoFileName[0] != '/'))
                mDemoFileName = WideToAnsiText(GetUserDataFolder()) + mDemoFileName;
        }
    }

    if (!mCommandLineRead)
        ReadCommandLine();
    if (!mInstance)
        mInstance = GetModuleHandleA(nullptr);
    // KeepCurrentDirectory returns false unless overridden, so by default the working directory
    // moves to a known program folder, and failing to enter it ends the program.
    if (!KeepCurrentDirectory(mProgramFolder) && !mProgramFolder.empty()) {
        if (!SetCurrentDirectoryA(mProgramFolder.c_str())) {
            // Running on in another folder would read and write the wrong files.
            ShowPopupText(L"The program folder cannot be opened: " + AnsiToWideText(mProgramFolder));
            FatalExit(1);
        }
    }
    // Mounted after the directory change, so the relative "main.pak" resolves against the program
    // folder.
    if (PakInterface* pak = FindPakInterface())
        pak->MountArchive("main.pak");

    ReadGameOptionsHook();
    // A played demo is read before the settings, whose registry answers it holds.
    uint32_t demoSeed = 0;
    if (mPlaying) {
        std::string errorText;
        if (!ReadDemoFile(errorText)) {
            mPlaying = false;
            ShowPopupText(errorText);
            FatalExit(1);
        }
        // The demo's seed is kept aside, so the reseed below uses it whatever LoadSettings does to
        // mRandSeed.
        demoSeed = mRandSeed;
    }
    LoadSettings();
    if (mScreenSaverMode)
        mOnlyOneInstance = false;

    std::wstring product = AnsiToWideText(mProductName);
    mNotifyMessage = RegisterWindowMessageW((product + L"Notify").c_str());
    // The mutex is created already owned. If the name exists, Windows returns the existing mutex
    // and sets ERROR_ALREADY_EXISTS, so GetLastError must be read straight after, before another
    // call overwrites it.
    mMutex = CreateMutexW(nullptr, TRUE, (product + L"Mutex").c_str());
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        OnSecondInstance();

    // A played demo reseeds the Mersenne generator with its recorded seed so the run repeats;
    // otherwise the tick count is used. rand() always gets the tick count.
    mRandSeed = mPlaying ? demoSeed : GetTickCount();
    gMersenneRandom.Seed(mRandSeed);
    srand(GetTickCount());

    mUnicodeClasses = true;
    WNDCLASSW main{};
    main.style = CS_DBLCLKS;
    // Both window classes share one window procedure. The invisible window carries this object in
    // GWLP_USERDATA, and ReleaseWindowsAndDevices clears that value before destroying the window.
    main.lpfnWndProc = &PavoAppBase::WndProc;
    main.hInstance = mInstance;
    main.lpszClassName = L"MainWindow";
    RegisterClassW(&main);
    WNDCLASSW invisible{};
    invisible.lpfnWndProc = &PavoAppBase::WndProc;
    invisible.hInstance = mInstance;
    invisible.lpszClassName = L"InvisWindow";
    RegisterClassW(&invisible);
    mInvisHWnd = CreateWindowExW(0, L"InvisWindow", mTitle.c_str(), 0, 0, 0, 0, 0, nullptr, nullptr, mInstance,
                                 nullptr);
    SetWindowLongPtrW(mInvisHWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    CursorPlanes hand = PointingHandPlanes();
    // Two 32x32 monochrome cursors are built from AND and XOR planes into slots 0 and 1.
    // ReleaseDisplayAndSound destroys them.
    mCustomCursors[0] = CreateCursor(mInstance, hand.hotX, hand.hotY, 32, 32, hand.andPlane, hand.xorPlane);
    CursorPlanes open = OpenHandPlanes();
    mCustomCursors[1] = CreateCursor(mInstance, open.hotX, open.hotY, 32, 32, open.andPlane, open.xorPlane);

    // Runs before the size is copied into the widget manager, so the hook may still change mWidth
    // and mHeight.
    BeforeWindowShown();
    mWidgetManager->mLogicalRect = Rect(0, 0, mWidth, mHeight);
    mWidgetManager->mWindowRect = Rect(0, 0, mWidth, mHeight);
    mWidgetManager->mWidth = mWidth;
    mWidgetManager->mHeight = mHeight;
    // A size that reaches the screen in either dimension forces fullscreen. For example, 1024x768
    // on a 1024x768 display meets both tests.
    if (mWidth >= GetSystemMetrics(SM_CXSCREEN) || mHeight >= GetSystemMetrics(SM_CYSCREEN)) {
        mWantWindowed = false;
        mForceFullscreen = true;
    }
    CreateMainWindow();
    if (mPlaying) {
        DemoCommand display;
        // A played demo's recorded display command replaces the window mode and refresh rate
        // chosen so far.
        if (DemoTakeCommand(false, DEMO_DISPLAY, display)) {
            mWantWindowed = display.mA != 0;
            mRefreshRate = display.mB;
        }
    }

    if (!mSoundManager)
        mSoundManager = new DSoundManager(mSilentAudio ? nullptr : mHWnd, mUseSecondMusicBackEnd);
    // Each level is applied as soon as its device exists; the setters store the value and push it,
    // honouring the mute count.
    SetEffectsLevel(mEffectsVolume);
    if (!mMusicInterface)
        mMusicInterface = CreateMusicInterface(mInvisHWnd);
    SetMusicLevel(mMusicVolume);
    if (mScreenSaverMode) {
        mCursorIndex = 11;
        ApplyCursorImage();
    }
    InitHook();
    // Set last. ScreenSaverFilter offers the password check only once this is true.
    mInitialized = true;
}

void PavoAppBase::Start()
{
    if (mShutdown)
        return;
    const char* everyFrame = std::getenv("PAVO_DRAW_EVERY_FRAME");
    // Frames are drawn only when taken during headless demo playback, unless PAVO_DRAW_EVERY_FRAME
    // is exactly "1".
    mDrawOnlyTakenFrames = mPlaying && PavoIsHeadless() && !(everyFrame && std::strcmp(everyFrame, "1") == 0);
    StartCursorThread();
    if (mStartLoadingAtStart)
        BeginBackgroundLoading();
    ShowWindow(mHWnd, SW_SHOW);
    SetForegroundWindow(mHWnd);
    // Asks for 1 ms timer resolution for the loop; the timeEndPeriod(1) below is its matching
    // call.
    timeBeginPeriod(1);
    mInMainLoop = true;
    mStartTime = timeGetTime();
    // Measured from here, so the time up to the first present is credited like every later stretch.
    mLastProcessTime = mStartTime;
    mLastInputTime = mStartTime;
    mLastTimerTick = mStartTime;
    MainLoop();
    // The owed frame and deferred deletes are handled while mInMainLoop is still true, before the
    // program's threads are stopped.
    FlushFrameHash();
    PresentOwedFrame();
    SweepDeferredDeletes();
    mInMainLoop = false;
    StopProgramThreads();

    // Unsigned subtraction gives the right span even if timeGetTime wraps during the run.
    DWORD elapsed = timeGetTime() - mStartTime;
    OutputDebugStringA(StatLine("Seconds       = %g\r\n", elapsed / 1000.0).c_str());
    OutputDebugStringA(StatLine("Sleep Count   = %d\r\n", mSleepCount).c_str());
    OutputDebugStringA(StatLine("Update Count  = %d\r\n", mUpdateCount).c_str());
    OutputDebugStringA(StatLine("Draw Count    = %d\r\n", mDrawCount).c_str());
    OutputDebugStringA(StatLine("Draw Time     = %d\r\n", mDrawTime).c_str());
    OutputDebugStringA(StatLine("Screen Blt    = %d\r\n", mLastPresentTime).c_str());
    // The check keeps the division from using zero. For example, 600 draws over 4000 ms drawing
    // and 1000 ms presenting give 600*1000/5000 = 120.
    if (mDrawTime + mLastPresentTime > 0)
        OutputDebugStringA(
            StatLine("Avg FPS       = %d\r\n", mDrawCount * 1000 / (mDrawTime + mLastPresentTime)).c_str());
    timeEndPeriod(1);
    PostLoopHook();
    SaveSettings();
    // The screenshots and dumps taken are on the disk before the program goes on to end.
    WaitForFileWrites();
}

void PavoAppBase::Shutdown()
{
    // Another thread only raises a flag. Before Init, mMainThreadId is 0, so any thread shuts down
    // directly.
    if (mMainThreadId != 0 && GetCurrentThreadId() != mMainThreadId) {
        // The main thread acts on the request at its next loop step.
        mShutdownRequested = true;
        return;
    }
    // exchange lets only the first call go on; later calls return at once.
    if (mShutdown.exchange(true))
        return;
    mLeaveLoop = true;
    ShutdownHook();
    if (mPlaying) {
        // Restores the volumes saved for demo playback.
        SetMusicLevel(mDemoSavedMusicVolume);
        SetEffectsLevel(mDemoSavedEffectsVolume);
    }
    // Joined here, so the display it reads is never deleted under it.
    StopCursorThread();
    if (mMusicInterface)
        mMusicInterface->StopAllSongs();
    // The display mode is restored only when running fullscreen through DirectDraw.
    if (!mIsWindowed && mDDInterface && mDDInterface->mDD)
        mDDInterface->mDD->RestoreDisplayMode();
    if (mHWnd)
        ShowWindow(mHWnd, SW_HIDE);
    // Settings are written only once they have been loaded.
    if (mSettingsLoaded)
        SaveSettings();
    ImageLib::FreeJ2KCodec();
}

void PavoAppBase::AskAboutHardwareAcceleration()
{
    if (!mDDInterface)
        return;
    bool asked = false;
    std::wstring caption = AnsiToWideText(mTitlePrefix) + L" " +
                           GetString("HARDWARE_ACCEL_CONFIRMATION", L"Hardware Acceleration Confirmation");
    // If a stored Is3D value exists or 3D is recommended, the current state is recorded without
    // asking. Otherwise, with 3D now on, the user is asked: Yes stores true, while No turns 3D off
    // for the object and writes nothing.
    if (m3DChanged) {
        bool stored = false;
        if (RegistryReadBool("Is3D", stored) || Is3DRecommended()) {
            RegistryWriteBool("Is3D", Is3D());
        } else if (Is3D()) {
            asked = true;
            int answer = MessageBoxW(
                nullptr,
                GetString("HARDWARE_ACCEL_SWITCHED_ON",
                          L"Hardware Acceleration was switched on during this session.\r\nIf this resulted in "
                          L"slower performance, it should be switched off.\r\nWould you like to keep Hardware "
                          L"Acceleration switched on?")
                    .c_str(),
                caption.c_str(), MB_YESNO | MB_ICONQUESTION);
            mDDInterface->mIs3D = answer == IDYES;
            if (answer == IDYES)
                RegistryWriteBool("Is3D", true);
        }
    }
    // A screen saver ends on the user's first move: no question about a lost target then.
    if (!asked && D3DState().mTargetLost && !mScreenSaverMode) {
        int answer = MessageBoxW(
            nullptr,
            GetString("HARDWARE_ACCEL_NOT_WORKING",
                      L"Hardware Acceleration may not have been working correctly during this session.\r\nIf you "
                      L"noticed graphics problems, you may want to turn off Hardware Acceleration.\r\nWould you "
                      L"like to keep Hardware Acceleration switched on?")
                .c_str(),
            caption.c_str(), MB_YESNO | MB_ICONQUESTION);
        if (answer == IDNO)
            RegistryWriteBool("Is3D", false);
    }
}

void PavoAppBase::ReleaseWindowsAndDevices()
{
    if (mInvisHWnd) {
        // The user data is cleared first, so messages sent while the window is destroyed find no
        // application pointer.
        SetWindowLongPtrW(mInvisHWnd, GWLP_USERDATA, 0);
        DestroyWindow(mInvisHWnd);
        mInvisHWnd = nullptr;
    }
}

void PavoAppBase::ReleaseDisplayAndSound()
{
    // Cleared before the display is deleted, so the widget manager keeps no pointer into it.
    if (mWidgetManager)
        mWidgetManager->mScreenImage = nullptr;
    delete mDDInterface;
    mDDInterface = nullptr;
    delete mMusicInterface;
    mMusicInterface = nullptr;
    delete mSoundManager;
    mSoundManager = nullptr;
    // The main window goes after the devices built on it, and its user data is cleared the same
    // way as the invisible window's.
    if (mHWnd) {
        SetWindowLongPtrW(mHWnd, GWLP_USERDATA, 0);
        DestroyWindow(mHWnd);
        mHWnd = nullptr;
    }
    StopProgramThreads();
    for (HCURSOR& cursor : mCustomCursors) {
        if (cursor)
            DestroyCursor(cursor);
        // Each slot is nulled, so a second call destroys nothing twice.
        cursor = nullptr;
    }
}

void PavoAppBase::CloseSingleInstanceGuard()
{
    if (mMutex) {
        CloseHandle(mMutex);
        // Nulled so repeated calls are harmless.
        mMutex = nullptr;
    }
}

// The default hooks do nothing; the default KeepCurrentDirectory returns false.
void PavoAppBase::InitHook() {}
void PavoAppBase::PostLoopHook() {}
void PavoAppBase::BeforeWindowShown() {}
void PavoAppBase::ReadGameOptionsHook() {}
bool PavoAppBase::KeepCurrentDirectory(const std::string&)
{
    return false;
}
void PavoAppBase::OnBackgroundLoadDone() {}

// ---- Sound levels ----

double PavoAppBase::GetOverallVolume()
{
    // Reports 0.0 when no sound manager exists.
    return mSoundManager ? mSoundManager->GetMixerVolume() : 0.0;
}

void PavoAppBase::SetOverallVolume(double volume)
{
    // The mixer volume is stored in mEffectsVolume, the same field SetEffectsLevel uses.
    mEffectsVolume = volume;
    if (mSoundManager)
        mSoundManager->SetMixerVolume(volume);
}

void PavoAppBase::SetMusicLevel(double volume)
{
    // The requested level is stored even while muted, where 0 is pushed instead, so unmuting
    // restores it.
    mMusicVolume = volume;
    if (mMusicInterface)
        mMusicInterface->SetMusicMasterVolume(mMuteCount > 0 ? 0.0 : volume);
}

void PavoAppBase::SetEffectsLevel(double volume)
{
    mEffectsVolume = volume;
    if (mSoundManager)
        mSoundManager->SetOverallVolume(mMuteCount > 0 ? 0.0 : volume);
}

void PavoAppBase::MuteSound(bool automatic)
{
    // Mutes nest: two mutes need two unmutes before sound returns. Automatic mutes are also
    // counted on their own.
    ++mMuteCount;
    if (automatic)
        ++mAutoMuteCount;
    SetMusicLevel(mMusicVolume);
    SetEffectsLevel(mEffectsVolume);
}

void PavoAppBase::UnmuteSound(bool automatic)
{
    // An unmute with no mute pending changes no count, yet the levels are still pushed again.
    if (mMuteCount > 0) {
        --mMuteCount;
        // An automatic unmute without its mute must not leave the count negative: the saved
        // "Muted" (mute count above the automatic count) would then read true.
        if (automatic && mAutoMuteCount > 0)
            --mAutoMuteCount;
    }
    SetMusicLevel(mMusicVolume);
    SetEffectsLevel(mEffectsVolume);
}

void PavoAppBase::PlaySoundEffect(int32_t id, int32_t pan)
{
    if (!mSoundManager)
        return;
    // Nothing plays when no instance can be made for the id. The pan is set before playing.
    if (SoundInstance* instance = mSoundManager->CreateInstance(id)) {
        instance->SetPan(pan);
        instance->Play(false, true);
    }
}

void PavoAppBase::PlaySoundEffect(int32_t id)
{
    if (!mSoundManager)
        return;
    if (SoundInstance* instance = mSoundManager->CreateInstance(id))
        instance->Play(false, true);
}

} // namespace Pavo
