// The application object: one instance per process, reached through gAppBase. It owns the widget
// tree, the images and shared images, the dialogs, the settings kept in the registry, the command
// line options, the boxes shown to the user and the texts they use. The game derives from it.
//
// Fields are public: the loop, the threads, the display and the game read and set them directly.
// Which thread touches which field is told where the field is used; flags that another thread
// writes are atomic.
#pragma once

#include "framework/base/CritSect.h"
#include "framework/app/DemoFile.h"
#include "framework/app/DeveloperTools.h"
#include "framework/base/ScreenRatio.h"
#include "framework/graphics/DDInterface.h"
#include "framework/images/ImageHost.h"
#include "framework/images/SharedImage.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/WidgetHost.h"
#include "platform/win32/WinTypes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Pavo {

class DDImage;
class Dialog;
class HTTPTransfer;
class Image;
class MemoryImage;
class MusicInterface;
class ResourceManager;
class SoundManager;
class WidgetContainer;
class WidgetManager;

// Ends the process through the runtime's normal exit, so exit-time saving still runs.
[[noreturn]] void FatalExit(int code);

// Command-line numbers: decimal, leading blanks and a sign allowed, saturating to 32 bits; text
// that is not a number reads as 0.
int32_t ParseCommandNumber(const std::string& text);

// Looks in the current directory for demos named prefix + decimal number + ".dmo" and returns the
// highest number (0 when there is none). With deleteOldest, when at least `limit` of them exist,
// the one with the lowest number is deleted.
int32_t PruneNumberedDemos(const std::string& prefix, int32_t limit, bool deleteOldest);

// The frame hash PAVO_FRAME_HASHES writes: the draw surface's visible bytes, row by row; false
// when the surface cannot be read.
bool HashScreenSurface(DDImage& screen, uint64_t& hash);

class PavoAppBase : public ButtonListener,
                    public DialogListener,
                    public ImageHost,
                    public WidgetHost,
                    public DisplayOwner
{
public:
    // Ids of the application's cursor kinds (WidgetHost).
    static constexpr int32_t CURSOR_IMAGE_SLOTS = 13;
    // Dialog buttons 1000 and 1001 report as these offsets from the dialog id.
    static constexpr int32_t DIALOG_BUTTON_1000_OFFSET = 2000;
    static constexpr int32_t DIALOG_BUTTON_1001_OFFSET = 3000;

    PavoAppBase();
    ~PavoAppBase() override;
    PavoAppBase(const PavoAppBase&) = delete;
    PavoAppBase& operator=(const PavoAppBase&) = delete;

    // ---- Dialog buttons become application buttons ----
    void OnDialogButtonPressed(int32_t dialogId, int32_t buttonId) override;
    void OnDialogButtonReleased(int32_t dialogId, int32_t buttonId) override;

    // ---- Images ----
    virtual void RestoreImages();
    virtual void PurgeImages();
    virtual MusicInterface* CreateMusicInterface(HWND window);
    // A new image read from the file at `path` (the readers try their extensions), owned by the
    // caller; null for an empty path or a file that reads nothing.
    virtual Image* GetImage(const std::string& path, bool commit);
    // A new empty image: a surface image over the display once it exists, else a memory image.
    MemoryImage* NewImage();
    // Finds or creates the shared image (name, variant) and makes `result` hold it. The first
    // lookup loads it ('!' names get a blank image that the caller fills); a lookup made while
    // another thread loads the same entry waits for that image. Do not call it holding the
    // display lock.
    virtual SharedImageRef& LookupSharedImage(SharedImageRef& result, const std::string& name,
                                              const std::string& variant, bool* created);
    // Deletes the shared images nobody holds any more (once the purge flag is up).
    void PurgeSharedImages();
    // Deletes the entry (name, variant) when nobody holds it: an image whose loading failed
    // half-way, so the next lookup loads it afresh.
    void DiscardSharedImage(const std::string& name, const std::string& variant);

    // ---- Settings in the registry ----
    virtual void LoadSettings();
    virtual void SaveSettings();
    bool RegistryRead(const std::string& name, DWORD& type, uint8_t* data, DWORD& length);
    // Playback's answer to a registry read, from the recording.
    bool DemoRegistryAnswer(DWORD& type, uint8_t* data, DWORD& length);
    bool RegistryWrite(const std::string& name, DWORD type, const uint8_t* data, DWORD length);
    bool RegistryReadInt(const std::string& name, int32_t& value);
    bool RegistryReadBool(const std::string& name, bool& value);
    bool RegistryWriteInt(const std::string& name, int32_t value);
    bool RegistryWriteBool(const std::string& name, bool value);
    bool RegistryWriteText(const std::string& name, const std::string& text);
    void RegistryDeleteValue(const std::wstring& name);
    // A volume 0..1 as the whole hundredths the registry keeps (rounded, so it reads back stable).
    static int32_t StoredVolume(double volume);

    // ---- Dialogs ----
    virtual Dialog* CreateDialog(int32_t id, bool modal, const std::wstring& header, const std::wstring& lines,
                                 const std::wstring& footer, int32_t buttonMode);
    virtual Dialog* ShowDialog(int32_t id, bool modal, const std::wstring& header, const std::wstring& lines,
                               const std::wstring& footer, int32_t buttonMode);
    virtual Dialog* FindDialog(int32_t id);
    virtual void OpenDialog(Dialog* dialog);
    virtual void OpenDialog(int32_t id, Dialog* dialog);
    virtual bool CloseDialog(Dialog* dialog);
    bool CloseDialog(int32_t id) override;
    virtual bool CloseDialog(int32_t id, bool removeFromWidgets, bool deleteDialog);
    virtual int32_t CountDialogs();
    virtual void ModalDialogOpened();
    virtual void ModalDialogClosed();

    // ---- Deferred deletion ----
    // Queues a widget (already taken out of its parent) for deletion after the current update
    // step at this loop depth. An object queued again keeps the outer (lower) depth.
    void DeleteWidgetLater(WidgetContainer* widget) override;
    // Deletes every queued widget whose depth is at least the current loop depth, except those
    // still held (mDeleteHolds), which stay queued for a later sweep.
    void SweepDeferredDeletes();

    // ---- Boxes and texts ----
    virtual int ShowMessageBox(const std::wstring& text, const std::wstring& caption, UINT type);
    virtual int ShowMessageBox(const std::string& text, const std::string& caption, UINT type);
    virtual void ShowPopupText(const std::wstring& text);
    virtual void ShowPopupText(const std::string& text);
    virtual void LogScreenError(const std::string& text);
    // Called around every system box; the window layer adds what full screen needs.
    virtual void PrepareSystemBox();
    virtual void FinishSystemBox();
    std::wstring GetString(const std::string& id, const std::wstring& defaultText) const;
    void SetString(const std::string& id, const std::wstring& text);

    // ---- Web addresses and the clipboard ----
    virtual bool OpenWebAddress(const std::string& address, bool quitAfterOpening);
    virtual void OnWebAddressOpenFailed(const std::string& address);
    virtual void OnWebAddressOpened(const std::string& address);
    // Places the text as CF_TEXT and as CF_UNICODETEXT (from the ANSI code page); nothing while a
    // demo plays.
    void PutClipboardText(const std::string& text) override;
    // The clipboard's CF_TEXT; empty while a demo plays.
    std::string GetClipboardText() override;

    // ---- Identity and diagnostics ----
    virtual std::string ReadProductVersion(const std::string& path);
    virtual std::string GetRuntimeInfoText();
    virtual std::string GetExtraInfoText();

    // ---- Command line ----
    virtual void ReadCommandLine();
    // What follows the program path (quoted or not) and the blank after it; empty when nothing does.
    static std::string CommandLineParameters(const std::string& commandLine);
    virtual void SplitCommandLine(const std::string& text);
    virtual void ApplyCommandOption(const std::string& name, const std::string& value);
    // A demo file name made absolute against the per-user data folder (drive and '/' names stay).
    std::string MakeDemoPathAbsolute(const std::string& name) const;

    // ---- Single instance, fatal ends ----
    // Another instance holds the single-instance guard: hand over to it (post the notification
    // message to every top-level window) and end with exit code 0. Does nothing when more than
    // one instance is allowed (screen-saver mode).
    virtual void OnSecondInstance();
    // Shows the resource manager's error text and ends the process with exit code 1.
    [[noreturn]] void FatalResourceError(const std::string& errorText);
    // Sets the shutdown flags (another thread only asks for it); saves the settings when loaded.
    virtual void Shutdown();
    virtual void ShutdownHook();

    // ---- Cursors ----
    virtual void SetCustomCursorsEnabled(bool enabled);
    // Shows the cursor the cursor kind selects (WidgetHost).
    void ApplyCursorImage() override;

    // ---- ImageHost ----
    void LockDisplay() override;
    void UnlockDisplay() override;
    std::set<MemoryImage*>& GetImageSet() override { return mImageSet; }
    void SetPurgeSharedImages(bool purge) override { mPurgeSharedImagesFlag.store(purge); }
    bool GetPurgeSharedImages() const override { return mPurgeSharedImagesFlag.load(); }
    const uint8_t* GetSaturationTable() const override { return mSaturation; }
    const NativeDisplay* GetNativeDisplay() const override;
    bool DisplayDrawsIn3D() const override;
    void ReleaseImageTextures(MemoryImage& image) override;
    bool CopyTexturesToImage(MemoryImage& image) override;

    // ---- DisplayOwner: what the display device reads and tells back ----
    int32_t GetLogicalWidth() const override { return mWidth; }
    int32_t GetLogicalHeight() const override { return mHeight; }
    int32_t GetFullscreenBits() const override { return mFullscreenBits; }
    AspectRatio GetWindowAspect() const override { return mWindowAspect; }
    bool GetAspectFixEnabled() const override { return mEnableAspectFix; }
    bool GetStretchEnabled() const override { return mEnableStretch; }
    bool GetPageFlipAllowed() const override { return mAllowPageFlip; }
    bool IsSystemBoxShowing() const override { return mSystemBoxShowing.load(); }
    void SetRefreshUnreliable() override { mRefreshUnreliable = true; }
    void SetScreenRect(const Rect& rect) override { mScreenBounds = rect; }
    bool IsMinimizedNow() const override { return mMinimizedNow; }
    bool GetAutoDetect3D() const override { return mAutoDetect3D; }
    bool GetIs3DKnown() const override { return mIs3DKnown; }
    uint32_t GetMinVidMemory() const override { return uint32_t(mMinVidMemMB); }
    uint32_t GetRecVidMemory() const override { return uint32_t(mRecommendedVidMemMB); }
    void DeviceTestDoneHook() override {}
    bool IsPlayingDemo() const override { return mPlaying; }
    void ExchangeDeviceTestResult(std::string& failure, std::string& warning, bool& fresh) override
    {
        DemoExchangeText(failure);
        DemoExchangeText(warning);
        DemoExchangeBool(fresh);
    }
    std::string GetRegistryKey() const override { return mRegKey; }
    bool WriteRegistryValueText(const std::string& name, const std::string& text) override
    {
        return RegistryWriteText(name, text);
    }
    // The device test recommends 3-D / found no failure (false without a test).
    bool Is3DRecommended() const;
    bool Has3DSupport() const;

    // ---- WidgetHost ----
    void SetCursorKind(int32_t kind) override { mCursorIndex = kind; }
    int32_t GetCursorKind() const override { return mCursorIndex; }
    void SetCustomCursorHandle(HCURSOR cursor) override { mOverrideCursor = cursor; }
    HCURSOR GetCustomCursorHandle() const override { return mOverrideCursor; }
    WidgetManager* GetWidgetManager() override { return mWidgetManager; }
    // A display image once the display exists (snapshots then draw like the screen), else memory.
    Image* CreateBlankImage(int32_t width, int32_t height) override;
    bool GetCustomCursorsEnabled() const override { return mCustomCursorsEnabled; }
    // The framework has no interface sounds of its own; the game plays them from its sound table.
    void PlayUiSound(int32_t sound) override;
    DialogListener* GetDefaultDialogListener() override { return this; }
    HWND GetMainWindow() const override { return mHWnd; }
    // The main window's client area; the logical size while there is no window.
    int32_t GetWindowWidth() const override;
    int32_t GetWindowHeight() const override;
    bool IsTabletPC() const override { return mTabletPC; }


    // ---- Start-up and shutdown ----
    // The start-up sequence up to the game's loading hook (InitHook).
    virtual void Init();
    // Shows the window, runs the main loop and writes the run statistics; nothing once shut down.
    virtual void Start();
    virtual void InitHook();
    virtual void PostLoopHook();
    virtual void BeforeWindowShown();
    virtual void ReadGameOptionsHook();
    virtual bool KeepCurrentDirectory(const std::string& folder);
    virtual void OnBackgroundLoadDone();
    // Waits until the program's own threads (cursor, loading) have ended. Every exit path calls it
    // before objects are freed or the exit-time saving runs.
    void StopProgramThreads();
    // Pieces of destruction, in the order the destructor runs them.
    void AskAboutHardwareAcceleration();
    void ReleaseWindowsAndDevices();
    void ReleaseDisplayAndSound();
    void CloseSingleInstanceGuard();

    // ---- Main loop and frame timing ----
    virtual void MainLoop();
    virtual bool RunLoopIteration();
    virtual bool RunLoopStep(bool* updated);
    // One step for a wait inside a handler (WidgetHost).
    bool RunLoopStep() override { return RunLoopStep(nullptr); }
    virtual bool Process(bool allowSleep = true);
    virtual bool DoUpdateFrames();
    virtual void UpdateTick();
    virtual void UpdateSmoothFraction(float fraction);
    virtual bool DrawDirtyStuff();
    virtual void Redraw(const Rect* rect);
    void ResetFrameTiming();
    // The loop's interval and fraction of one update per present (single precision).
    void ComputeInterval(float& interval, float& fraction) const;

    // ---- Message procedure and input queue ----
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Handles the oldest queued message; true while more remain.
    bool ProcessQueuedMessage();
    void UpdateFocus();
    void ClearKeyStates();
    virtual bool ConsumesAltKey(wchar_t character);
    virtual bool CanRestoreWindow();
    virtual void OnAppFocusGained();
    virtual void OnAppFocusLost();
    virtual bool OnDeveloperKey(int32_t key);
    virtual bool OnDeveloperKeyAsync(int32_t key, bool ctrl, bool alt);
    // A developer key that reached the widgets when it was recorded, met again in a demo's playback
    // while the replayed developer mode is on; true keeps it from the widgets, as live.
    virtual bool OnPlayedDeveloperKey(int32_t key);
    // Ctrl+Alt+D (by the manager's key table) switches developer mode; live and in playback alike.
    void SwitchDeveloperModeOnKey(WidgetManager* manager, int32_t key);
    virtual void OnCloseRequested();
    // The system cursor of a cursor index (null for the indices that show none).
    HCURSOR SystemCursorOf(int32_t index) const;
    // Whether the real mouse is over the used part of the main window's client area; `cursor`
    // receives its screen position.
    bool RealMouseOverClient(POINT& cursor) const;

    // ---- Developer tools: keys, boxes, overlays, screenshots, image dump ----
    virtual void ShowVideoStats();
    // The next "imageN.png" in the user data folder's "_screenshots"; nothing is overwritten.
    virtual void TakeScreenshot();
    // Every registered image with its buffers into "_dump", listed in "imagelist.html".
    virtual void DumpImages();
    void DrawFrameRateOverlay();
    void DrawMousePositionOverlay(int32_t x, int32_t y);
    void DrawDemoTimeOverlay();
    // The draw step's two calls: the overlay texts before the widgets draw, the images after.
    void PrepareDeveloperOverlays();
    void BlitDeveloperOverlays();
    // Puts back what the overlays covered once the frame is presented, so the draw surface (and
    // the frame hashes taken of it) never holds them.
    void RestoreUnderDeveloperOverlays();
    DeveloperOverlays mOverlays;

    // ---- Main window and screen modes ----
    virtual void CreateMainWindow();
    // The colour-depth advice, then the end of the program: no mode is left to run in.
    [[noreturn]] void ColorDepthExit();
    virtual int32_t InitDisplay();
    virtual void ReleaseImageSurfaces();
    virtual void PreDisplayInitHook();
    virtual void PostDisplayInitHook();
    virtual void ChangeScreenMode(bool windowed, bool use3D, bool force);
    virtual void ChangeScreenMode(bool windowed);
    virtual void ChangeScreenMode();
    void Switch3D(bool use3D, bool reinitialise);
    virtual void HideMainWindow();
    virtual void BringToFront(WPARAM flag);
    virtual void SetVideoMemoryScreen(bool on);
    static const char* ResultName(int32_t result);
    // The display's screen image becomes the widgets' drawing target; everything is redrawn.
    void GiveScreenImageToWidgets();
    // The display's 3-D state (off without a display).
    bool Is3D() const { return mDDInterface && mDDInterface->mIs3D; }

    // ---- Sound levels ----
    virtual double GetOverallVolume();
    virtual void SetOverallVolume(double volume);
    virtual double MusicVolume() { return mMusicVolume; }
    virtual double EffectsVolume() { return mEffectsVolume; }
    virtual bool IsSoundMuted() { return mMuteCount > 0; }
    virtual void SetMusicLevel(double volume);
    virtual void SetEffectsLevel(double volume);
    virtual void MuteSound(bool automatic);
    virtual void UnmuteSound(bool automatic);
    virtual void PlaySoundEffect(int32_t id, int32_t pan);
    virtual void PlaySoundEffect(int32_t id);

    // ---- Demo recording and playback ----
    void WriteDemoFile();
    // Reads the demo named by mDemoFileName and seeds the generator with its seed.
    bool ReadDemoFile(std::string& errorText);
    // Appends a command (header with fillers, then payload) at the current update count.
    void DemoWriteCommand(const DemoCommand& command);
    bool DemoReadCommandHeader();
    void PlayDemoCommands();
    // Playback: the next command, which must be of this form and id (registry answers, data
    // blocks, the display settings at start); a demo out of step stops. False when the demo has
    // ended or stopped.
    bool DemoTakeCommand(bool shortForm, int32_t id, DemoCommand& command);
    // No more commands come: the stream is used up, or playback stopped on a corrupt stream.
    bool DemoEnded() const;
    // Ends playback of a corrupt or out-of-step demo with one process-log line.
    void DemoStop(const std::string& command);
    void DemoExchangeBuffer(Buffer& buffer);
    void DemoExchangeText(std::string& text);
    void DemoExchangeBool(bool& value);
    void RecordDisplaySettings();
    // Recording: the commands of one queued message, before it is handled.
    void RecordDemoMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // The playback keys (WM_CHAR while playing); true when the key was one of them.
    bool OnDemoKey(wchar_t key);
    // Fast-forward towards the target update; true when it ran (the loop step is then done).
    bool DemoFastForward();
    virtual void ToggleDemoSound();
    // The two playback dialogs, run modally over the main window; their result (-1 when the
    // dialog could not be made).
    virtual intptr_t ShowJumpToTimeDialog();
    virtual intptr_t ShowDemoPositionsDialog();
    // "DemoJumpTime" straight from the registry, outside the recorded layer.
    std::string ReadDemoJumpTime();
    void WriteDemoJumpTime(const std::string& text);
    // The jump dialog's "Ok": store the text and set the target.
    void ApplyJumpToTime(const std::string& text);
    // The marker list's double-click: a marker still ahead becomes the target.
    void ApplyDemoMarkerChoice(int32_t updateCount);
    // Playback's mouse input at the demo mouse position: button 0 moves (or drags), 1 presses,
    // -1 releases with the button code.
    void DemoDeliverMouse(int32_t button, int32_t code);
    // The pending command is a recorded value (registry answer or data block) for its asker.
    bool DemoValuePending() const;
    // Headless playback with nothing left to play closes the main window (nothing else would).
    void EndHeadlessPlaybackIfIdle();

    // ---- Background threads and screen-saver mode ----
    void StartCursorThread();
    // Ends the cursor thread (woken from its poll) and joins it; the display may go after this.
    void StopCursorThread();
    void CursorThreadStep(int32_t& rememberedX, int32_t& rememberedY);
    void BeginBackgroundLoading();
    virtual void LoadInBackground();
    float GetLoadingThreadProgress() const;
    void WaitForLoadingThread();
    // True when the message was handled (then the window procedure returns `result`).
    bool ScreenSaverFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void IdleScreenSaverCheck(DWORD now);
    // Test hook (PAVO_FRAME_HASHES): every 10th update asks for a hash of its frame, which the
    // loop's draw right after it answers (HashDrawnFrame); when input, another update or the
    // loop's end comes first, the asked-for frame is drawn there (FlushFrameHash).
    void RecordFrameHash();
    void HashDrawnFrame();
    void FlushFrameHash();
    // Whether PAVO_FRAME_HASHES asks for the hashes.
    static bool FrameHashesAsked();
    // The updates a frame hash is asked for: every kFrameHashEvery-th. A playback draws their
    // frames as if hashed whether hashes are asked for or not.
    static constexpr int32_t kFrameHashEvery = 10;
    // A headless playback has nobody watching it: the loop's draws are owed rather than made. A
    // frame is drawn where something takes it: every 10th update's when hashes are asked for; the
    // draw steps shortly before an update at which the demo takes a screenshot, closes
    // or ends (its input comes after that update, and sees the last draw step's frame); a live key;
    // and the run's end, whose frame PAVO_FRAME_DUMP writes. PAVO_DRAW_EVERY_FRAME=1 draws them all.
    bool FramesUnwatched() const;
    // Whether the demo takes a frame at an update the next phase of the loop may reach.
    bool DemoTakesFrameSoon() const;
    // Whether the next draw of the widgets changes their state (an animation stepped once per
    // drawn frame): an unwatched playback then draws that step too, so what the game does next
    // does not depend on which frames were taken.
    virtual bool DrawChangesState();
    // Whether an unwatched draw step draws its frame: a frame hash asks for it, the demo takes it
    // soon, or drawing it changes what the widgets do next.
    bool UnwatchedDrawNeeded();
    void DrawOwedFrame();
    // At the loop's end: the last frame drawn, shown if it was not yet.
    void PresentOwedFrame();
    // Draws the dirty widgets onto the screen image without presenting it.
    void DrawWidgetsUnpresented();

    // ---- Identity ----
    uint32_t mRandSeed = 0;
    std::string mTitlePrefix;
    std::string mCompanyName;
    std::string mProductName = "Product";
    std::wstring mTitle = L"PavoApp";
    std::string mRegKey;
    std::string mProgramFolder;
    std::string mProductVersion;

    // ---- Window ----
    int32_t mPreferredX = -1;
    int32_t mPreferredY = -1;
    int32_t mWidth = 640;
    int32_t mHeight = 480;
    bool mWantWindowed = true;
    bool mIsWindowed = true;
    bool mForceFullscreen = false;
    bool mFullscreenFailed = false;
    // Full screen is forced because the desktop's colour depth refused the window.
    bool mWindowColorDepthFailed = false;
    bool mMainWindowHidden = false;
    bool mAllowMaximize = false;
    HWND mHWnd = nullptr;
    HWND mInvisHWnd = nullptr;
    bool mUnicodeClasses = false;
    UINT mNotifyMessage = 0;
    HANDLE mMutex = nullptr;
    bool mOnlyOneInstance = true;
    bool mScreenSaverMode = false;
    bool mTabletPC = false;

    // ---- Display settings ----
    int32_t mFullscreenBits = 16;
    int32_t mMinVidMemMB = 6;
    int32_t mRecommendedVidMemMB = 14;
    AspectRatio mWindowAspect{4, 3};
    bool mEnableAspectFix = false;
    bool mEnableStretch = false;
    bool mAutoDetect3D = false;
    bool mIs3DKnown = false;
    bool mAllowPageFlip = true;
    std::atomic<bool> mSystemBoxShowing{false};
    bool mRefreshUnreliable = false;

    // ---- Audio ----
    double mMusicVolume = 0.85;
    double mEffectsVolume = 0.85;
    double mDemoSavedMusicVolume = 0.0;
    double mDemoSavedEffectsVolume = 0.0;
    int32_t mMuteCount = 0;
    int32_t mAutoMuteCount = 0;
    bool mDemoMuted = false;
    bool mMuteOnLostFocus = true;
    bool mSilentAudio = false;
    bool mUseSecondMusicBackEnd = false;

    // ---- Owned objects ----
    // The display device; images are surface images over it once it exists.
    DDInterface* mDDInterface = nullptr;
    // Where the display's draw surface lands in the window client or on the screen.
    Rect mScreenBounds;
    WidgetManager* mWidgetManager = nullptr;
    // The resource groups of the manifest; made with the application, deleted before its images.
    ResourceManager* mResourceManager = nullptr;
    MusicInterface* mMusicInterface = nullptr;
    SoundManager* mSoundManager = nullptr;
    std::map<int32_t, Dialog*> mDialogMap;
    std::list<Dialog*> mDialogList;
    std::set<MemoryImage*> mImageSet;
    std::atomic<bool> mPurgeSharedImagesFlag{false};
    HCURSOR mCustomCursors[2] = {nullptr, nullptr};
    HTTPTransfer* mHTTPTransfer = nullptr;

    // ---- Loop ----
    int32_t mFrameTime = 10;
    double mSpeedFactor = 1.0;
    int32_t mRefreshRate = 100;
    bool mRefreshPaced = false;
    bool mUpdatedSinceDraw = true;
    bool mWaitForVSync = false;
    int32_t mUpdateCount = 0;
    // Read by the cursor thread.
    std::atomic<int32_t> mDrawCount{0};
    int32_t mSleepCount = 0;
    // Nested loop steps (modal loops nest); deferred deletes remember it.
    int32_t mLoopDepth = 0;
    DWORD mLastDrawTime = 0;
    std::atomic<DWORD> mNextDrawTime{0};


    // ---- Loop state ----
    double mUpdateAccumulator = 0.0;
    double mFractionAccumulator = 0.0;
    DWORD mLastProcessTime = 0;
    int32_t mLoopState = 0;
    int32_t mSingleStep = 0;
    int32_t mPhaseSteps = 0;
    int32_t mRedrawCount = 0;
    int32_t mChangedUpdateCount = 0;
    int32_t mDrawTime = 0;
    int32_t mLastPresentTime = 0;
    bool mPacingUnreliable = false;
    int32_t mPacingStrikes = 0;
    DWORD mPacingCheckTime = 0;
    int32_t mPacingUpdates = 0;
    bool mLastDrawWasEmpty = false;
    bool mDrawing = false;
    bool mForceRedraw = false;
    bool mPaused = false;
    bool mDisplayLost = false;
    DWORD mLastRecoveryTime = 0;
    DWORD mLastDisplayReset = 0;
    DWORD mLastScreenSaverCheck = 0;
    DWORD mStartTime = 0;
    // Nothing updates, draws or presents while it is on (the screen saver is due).
    bool mDisplayIdle = false;

    // ---- Input ----
    struct QueuedMessage
    {
        HWND hwnd;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::list<QueuedMessage> mInputQueue;
    bool mMinimizedNow = false;
    DWORD mLastInputTime = 0;
    DWORD mLastTimerTick = 0;
    DWORD mTicksResumed = 0;
    DWORD mMonitorPowerTime = 0;
    bool mMonitorPowerRequested = false;
    HINSTANCE mInstance = nullptr;
    // Where the logical screen lies in the drawn picture, and the drawn size.
    int32_t mScreenOffsetX = 0;
    int32_t mScreenOffsetY = 0;
    int32_t mDrawWidth = 0;
    int32_t mDrawHeight = 0;

    // 512 bytes, entry i = min(i, 255).
    uint8_t mSaturation[512];

    // ---- Threads ----
    bool mStartLoadingAtStart = true;
    std::atomic<bool> mLoadingStarted{false};
    std::atomic<bool> mLoadingDone{false};
    bool mLoadingHandedOver = false;
    bool mThrottleLoading = false;
    std::atomic<bool> mShutdownRequested{false};
    std::atomic<bool> mCursorThreadRunning{false};
    std::atomic<int32_t> mLoadingTotal{0};
    std::atomic<int32_t> mLoadingCount{0};
    DWORD mConstructTick = 0;
    DWORD mMainThreadId = 0;
    std::thread mCursorThread;
    // Ends the cursor thread on the exit paths that never set the shutdown flag (fatal ends).
    std::atomic<bool> mStopCursorThread{false};
    std::thread mLoadingThread;
    // Screen-saver filter and idle check state.
    POINT mSaverReference{0, 0};
    int32_t mSaverMoves = 0;
    bool mSaverFinished = false;
    bool mSaverCreated = false;
    bool mSaverBusy = false;
    FARPROC mSaverPasswordCheck = nullptr;
    DWORD mLastSaverSettingsRead = 0;
    bool mSaverSettingsRead = false;
    DWORD mSaverIdleLimit = 0;
    bool mSystemSaverEnabled = false;

    // ---- State ----
    bool mInitialized = false;
    bool mInMainLoop = false;
    std::atomic<bool> mShutdown{false};
    bool mLeaveLoop = false;
    bool mActive = true;
    bool mMinimized = false;
    bool mWindowDisabled = false;
    bool mHasFocus = true;
    std::atomic<bool> mMouseInside{false};
    bool mCustomCursorsEnabled = false;
    int32_t mCursorIndex = 0;
    // Counts ApplyCursorImage calls, so the cursor kind can be checked as applied.
    int32_t mCursorApplyCount = 0;
    HCURSOR mOverrideCursor = nullptr;
    Image* mCursorImages[CURSOR_IMAGE_SLOTS] = {};
    bool mVideoMemoryScreen = false;
    bool mSettingsLoaded = false;
    // "InProgress" was 0 at start: the previous run ended normally.
    bool mLastRunEndedNormally = true;
    bool mDeveloperMode = false;
    bool mCtrlDown = false;
    bool mAltDown = false;
    bool m3DChanged = false;
    bool mCommandLineRead = false;

    // ---- Demo ----
    bool mRecording = false;
    bool mPlaying = false;
    bool mDemoEndedByClose = false;
    std::string mDemoPrefix = "pavoapp";
    std::string mDemoFileName = "pavoapp.dmo";
    Buffer mDemoBuffer;
    std::vector<DemoMarker> mDemoMarkers;
    // The updates at which the demo takes a frame (a screenshot, the close, its end), ascending.
    std::vector<int32_t> mDemoTakenUpdates;
    int32_t mDemoTotalUpdates = 0;
    // Playback's mouse position; the cursor thread reads it.
    std::atomic<int32_t> mDemoMouseX{0};
    std::atomic<int32_t> mDemoMouseY{0};
    // Update count of the last written (recording) or the pending (playback) command.
    int32_t mDemoCommandUpdate = 0;
    bool mDemoHeaderConsumed = true;
    bool mDemoShortForm = false;
    int32_t mDemoCommandId = 0;
    int32_t mDemoCommandCount = -1;
    int32_t mDemoHeaderBitPos = 0;
    bool mDemoLoadingDoneReplayed = false;
    // Playback gave up on a corrupt or out-of-step stream.
    bool mDemoStopped = false;
    std::string mDemoStopReason;
    int32_t mDemoTargetUpdate = 0;
    bool mDemoFastForwardNoEnd = false;
    bool mDemoForceDraw = false;
    bool mDemoFastForwardMuted = false;
    DWORD mDemoLastFastDraw = 0;
    bool mDemoSoundOff = false;
    bool mHeadlessCloseSent = false;
    bool mFrameHashesStarted = false;
    // The update whose frame hash is still to be written (0: none).
    int32_t mFrameHashPending = 0;
    // The loop ends its update phase for the pending hash's draw; one draw step clears it.
    bool mFrameHashDrawDue = false;
    // The draw step under way is that phase end, before the input of the update just run.
    bool mDrawBeforeInput = false;
    // Set at the start of the main loop: a headless playback draws only the frames it takes.
    bool mDrawOnlyTakenFrames = false;
    // A draw step left its frame undrawn (mFrameOwed); the screen holds a frame drawn without a
    // present (for a hash or input: mPresentOwed), which the next draw step or the loop's end shows.
    bool mFrameOwed = false;
    bool mPresentOwed = false;
    bool mPresentingLastFrame = false;

    // ---- Web address request ----
    bool mWebPending = false;
    bool mWebQuitAfterOpening = false;
    std::string mWebAddress;
    DWORD mWebRequestTick = 0;

    // ---- Modules loaded by name ----
    HMODULE mVersionDll = nullptr;
    HMODULE mDDrawDll = nullptr;
    HMODULE mDSoundDll = nullptr;
    HMODULE mUser32Dll = nullptr;
    FARPROC mGetLastInputInfo = nullptr;

protected:
    // Builds "SOFTWARE\<key>" (one trailing separator dropped) and splits "subkey\value" at the
    // first '\' (or the last, for deletes).
    bool RegistryLocation(const std::string& name, bool splitAtLast, std::string& keyPath,
                          std::string& valueName) const;
    // Logs a registry change that failed (what: "saved", "removed"), once per value and kind of
    // change until a change of it goes through again (status ERROR_SUCCESS).
    void TellRegistryChange(const std::string& keyPath, const std::string& valueName, const char* what,
                            LONG status);

    // The application's own lock, initialised and deleted but never entered.
    CriticalSection mAppSection;

private:
    // Destruction: open dialogs, queued widgets, then the widget manager.
    void ReleaseDialogsAndWidgets();

    struct SharedImageSlot
    {
        SharedImage mShared;
        // Guarded by mSharedLoadMutex: the first lookup is still loading the image.
        bool mLoading = false;
    };

    std::map<std::string, std::wstring> mStrings;
    // The display lock, until a display device brings its own.
    std::recursive_mutex mDisplayLock;
    std::map<std::pair<std::string, std::string>, SharedImageSlot> mSharedImages;
    std::mutex mSharedLoadMutex;
    std::condition_variable mSharedLoaded;
    // The registry values whose failed change the log has been told of.
    std::mutex mRegistryFailuresLock;
    std::set<std::string> mRegistryFailuresTold;
    // Ordered by (loop depth, object); mDeferredDepth finds an object's entry.
    std::set<std::pair<int32_t, WidgetContainer*>> mDeferredDeletes;
    std::map<WidgetContainer*, int32_t> mDeferredDepth;

    using GetFileVersionInfoSizeFn = DWORD (*)(LPCSTR, LPDWORD);
    using GetFileVersionInfoFn = BOOL (*)(LPCSTR, DWORD, DWORD, LPVOID);
    using VerQueryValueFn = BOOL (*)(LPCVOID, LPCSTR, LPVOID*, UINT*);
    bool mVersionFunctionsResolved = false;
    GetFileVersionInfoSizeFn mGetFileVersionInfoSize = nullptr;
    GetFileVersionInfoFn mGetFileVersionInfo = nullptr;
    VerQueryValueFn mVerQueryValue = nullptr;
};

extern PavoAppBase* gAppBase;

// A shell folder (CSIDL_*) where SHGetFolderPathW is found in shell32.dll or shfolder.dll, of any
// length, made when missing; when it cannot be made (a file in its place) its path all the same.
// Empty when neither module has the function.
std::wstring ApplicationFolder(int csidl);

// Writes the narrow text as a string value through the application's registry layer.
bool WriteRegistryText(const std::string& name, const std::string& text);

} // namespace Pavo
