// Demo recording and playback: the file read at start-up and written at destruction, the
// commands recorded from the input queue, replayed at their update counts, and the values from
// outside (registry answers, clipboard text, data blocks) exchanged through the stream.
#include "framework/app/PavoAppBase.h"

#include "framework/base/Random.h"
#include "framework/base/StrUtil.h"
#include "framework/log/ProcessLog.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Pavo {

namespace {

bool IsMouseMessage(UINT message)
{
    return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP;
}

// The button code of a mouse button message, 0 for a plain move.
int32_t ButtonCode(UINT message, bool& down)
{
    down = false;
    switch (message) {
    case WM_MOUSEMOVE:
        return 0;
    case WM_LBUTTONDOWN:
        down = true;
        return 1;
    case WM_LBUTTONDBLCLK:
        down = true;
        return 2;
    case WM_RBUTTONDOWN:
        down = true;
        return -1;
    case WM_RBUTTONDBLCLK:
        down = true;
        return -2;
    case WM_RBUTTONUP:
        return -1;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        down = true;
        return 3;
    case WM_MBUTTONUP:
        return 3;
    default:
        return 1;
    }
}

DemoCommand LongCommand(int32_t id, int32_t a = 0, int32_t b = 0)
{
    DemoCommand command;
    command.mId = id;
    command.mA = a;
    command.mB = b;
    return command;
}

} // namespace

// ---- The file ----

bool PavoAppBase::ReadDemoFile(std::string& errorText)
{
    FILE* file = PavoFopen(mDemoFileName.c_str(), "rb");
    if (!file) {
        errorText = "Demo file not found: " + mDemoFileName;
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);

    DemoFileContents contents;
    bool seedRead = false;
    bool ok = ParseDemoFile(bytes, &mProductVersion, contents, errorText, seedRead);
    if (seedRead) {
        mRandSeed = contents.mSeed;
        gMersenneRandom.Seed(mRandSeed);
    }
    if (!ok)
        return false;
    mDemoMarkers = std::move(contents.mMarkers);
    mDemoTotalUpdates = contents.mTotalUpdates;
    mDemoBuffer.Clear();
    mDemoBuffer.WriteBlock(contents.mCommands.data(), contents.mCommands.size());
    mDemoCommandUpdate = 0;
    mDemoHeaderConsumed = true;
    mDemoCommandCount = -1;
    mDemoStopped = false;
    mDemoTakenUpdates = DemoUpdatesTakingFrames(mDemoBuffer);
    return true;
}

void PavoAppBase::WriteDemoFile()
{
    if (!mRecording)
        return;
    // The per-user folder may not exist yet on a first run.
    const std::string folder = GetPathFolder(mDemoFileName);
    if (!folder.empty())
        MakeDirectories(folder);
    FILE* file = PavoFopen(mDemoFileName.c_str(), "w+b");
    if (!file)
        return; // recording never fails visibly
    DemoFileContents contents;
    contents.mSeed = mRandSeed;
    contents.mVersionText = mProductVersion;
    contents.mMarkers = mDemoMarkers;
    contents.mTotalUpdates = mUpdateCount;
    if (mDemoBuffer.Bytes())
        contents.mCommands.assign(mDemoBuffer.Bytes(), mDemoBuffer.Bytes() + mDemoBuffer.ByteSize());
    std::vector<uint8_t> bytes = BuildDemoFile(contents);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// ---- Recording ----

void PavoAppBase::DemoWriteCommand(const DemoCommand& command)
{
    int32_t headers =
        WriteDemoCommandHeader(mDemoBuffer, mDemoCommandUpdate, mUpdateCount, command.mShort, command.mId);
    mDemoCommandUpdate = std::max(mDemoCommandUpdate, mUpdateCount);
    mDemoCommandCount += headers;
    WriteDemoCommandPayload(mDemoBuffer, command);
}

void PavoAppBase::RecordDemoMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        DemoWriteCommand(LongCommand(DEMO_MINIMIZE, wParam == SIZE_MINIMIZED));
        return;
    case WM_CLOSE:
        if (hwnd == mHWnd || hwnd == mInvisHWnd)
            DemoWriteCommand(LongCommand(DEMO_CLOSE));
        return;
    case WM_ACTIVATEAPP:
        if (hwnd == mHWnd)
            DemoWriteCommand(LongCommand(DEMO_ACTIVATE, wParam != 0));
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        DemoWriteCommand(LongCommand(DEMO_KEY_DOWN, static_cast<int32_t>(wParam & 0xFF)));
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        DemoWriteCommand(LongCommand(DEMO_KEY_UP, static_cast<int32_t>(wParam & 0xFF)));
        return;
    case WM_CHAR:
        DemoWriteCommand(LongCommand(DEMO_CHAR, 1, static_cast<int32_t>(wParam & 0xFFFF)));
        return;
    case WM_MOUSEWHEEL:
        DemoWriteCommand(LongCommand(DEMO_WHEEL, GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA));
        return;
    default:
        break;
    }
    if (!IsMouseMessage(message))
        return;
    // The position as the long form can carry it, so later relative moves start from what
    // playback will have.
    int32_t x = std::clamp<int32_t>(GET_X_LPARAM(lParam), -2048, 2047);
    int32_t y = std::clamp<int32_t>(GET_Y_LPARAM(lParam), -2048, 2047);
    int32_t dx = x - mDemoMouseX;
    int32_t dy = y - mDemoMouseY;
    if (std::abs(dx) >= 32 || std::abs(dy) >= 32) {
        DemoWriteCommand(LongCommand(DEMO_MOUSE_TO, x, y));
    } else if (dx != 0 || dy != 0) {
        DemoCommand move = LongCommand(DEMO_SHORT_MOUSE_MOVE, dx, dy);
        move.mShort = true;
        DemoWriteCommand(move);
    }
    bool down = false;
    int32_t code = ButtonCode(message, down);
    if (code != 0) {
        DemoCommand button = LongCommand(DEMO_SHORT_MOUSE_BUTTON, down ? 1 : 0, code);
        button.mShort = true;
        DemoWriteCommand(button);
    }
    mDemoMouseX = x;
    mDemoMouseY = y;
}

void PavoAppBase::RecordDisplaySettings()
{
    if (mDDInterface)
        mRefreshRate = mDDInterface->mRefreshRate;
    if (mRecording)
        DemoWriteCommand(LongCommand(DEMO_DISPLAY, mIsWindowed, std::clamp(mRefreshRate, 0, 255)));
}

// ---- Playback ----

bool PavoAppBase::DemoEnded() const
{
    // The shortest command takes 10 bits, so fewer than 8 left after a whole command are the
    // last byte's padding: the stream has ended whatever those bits hold.
    return mDemoStopped || mDemoEndedByClose ||
           (mDemoHeaderConsumed && mDemoBuffer.SizeInBits() - mDemoBuffer.ReadPosition() < 8);
}

void PavoAppBase::DemoStop(const std::string& command)
{
    if (mDemoStopped)
        return;
    mDemoStopped = true;
    // Nothing more is read: a header left pending would hold every later update back.
    mDemoHeaderConsumed = true;
    char line[160];
    std::snprintf(line, sizeof line, "Demo playback stopped: %s at update %d", command.c_str(),
                  static_cast<int>(mUpdateCount));
    mDemoStopReason = line;
    PLOG_ERROR("%s", line);
    EndHeadlessPlaybackIfIdle();
}

bool PavoAppBase::DemoReadCommandHeader()
{
    if (mDemoHeaderConsumed) {
        if (DemoEnded()) {
            // The writer pads with zero bits; anything else there is a command cut off.
            const int left = mDemoBuffer.SizeInBits() - mDemoBuffer.ReadPosition();
            if (!mDemoStopped && !mDemoEndedByClose && left > 0 && mDemoBuffer.ReadBits(left) != 0)
                DemoStop("a cut command header");
            return false;
        }
        mDemoHeaderBitPos = mDemoBuffer.ReadPosition();
        int32_t delta = 0;
        bool shortForm = false;
        int32_t id = 0;
        if (!ReadDemoCommandHeader(mDemoBuffer, delta, shortForm, id)) {
            // Padding ends the stream above, so this is a header cut off.
            DemoStop("a cut command header");
            return false;
        }
        mDemoCommandUpdate += delta;
        mDemoShortForm = shortForm;
        mDemoCommandId = id;
        ++mDemoCommandCount;
        mDemoHeaderConsumed = false;
    }
    return mDemoCommandUpdate == mUpdateCount;
}

bool PavoAppBase::DemoTakeCommand(bool shortForm, int32_t id, DemoCommand& command)
{
    for (;;) {
        if (DemoEnded())
            return false;
        DemoReadCommandHeader();
        if (mDemoHeaderConsumed)
            return false; // the stream ended at this header
        mDemoHeaderConsumed = true;
        // Fillers carry only time; the value asked for comes after them.
        if (!mDemoShortForm && mDemoCommandId == DEMO_FILLER)
            continue;
        break;
    }
    if (mDemoShortForm != shortForm || mDemoCommandId != id) {
        DemoStop(DemoCommandName(mDemoShortForm, mDemoCommandId) + " where " + DemoCommandName(shortForm, id) +
                 " was expected");
        return false;
    }
    command = DemoCommand();
    command.mShort = shortForm;
    command.mId = id;
    if (!ReadDemoCommandPayload(mDemoBuffer, command)) {
        DemoStop(DemoCommandName(shortForm, id) + " cut short");
        return false;
    }
    return true;
}

void PavoAppBase::PlayDemoCommands()
{
    // A frame still to be hashed is the one its update left, before this step's input.
    FlushFrameHash();
    if (!mPlaying)
        return;
    WidgetManager* manager = mWidgetManager;
    while (!mShutdown) {
        if (!DemoReadCommandHeader()) {
            if (DemoEnded())
                EndHeadlessPlaybackIfIdle();
            return;
        }
        // A value is taken by the code that asks for it, later in this step.
        if (DemoValuePending())
            return;
        mDemoHeaderConsumed = true;
        DemoCommand c;
        c.mShort = mDemoShortForm;
        c.mId = mDemoCommandId;
        std::string name = DemoCommandName(c.mShort, c.mId);
        if ((c.mShort || !DemoLongIdHasNoPayload(c.mId)) && !ReadDemoCommandPayload(mDemoBuffer, c)) {
            DemoStop(name + " cut short");
            return;
        }
        if (c.mShort) {
            if (c.mId == DEMO_SHORT_MOUSE_MOVE) {
                mDemoMouseX += c.mA;
                mDemoMouseY += c.mB;
                DemoDeliverMouse(0, 0);
            } else {
                // A live button message also moves the mouse first, to where it already is.
                DemoDeliverMouse(0, 0);
                DemoDeliverMouse(c.mA != 0 ? 1 : -1, c.mB);
            }
            continue;
        }
        switch (c.mId) {
        case DEMO_MOUSE_TO:
            mDemoMouseX = c.mA;
            mDemoMouseY = c.mB;
            DemoDeliverMouse(0, 0);
            break;
        case DEMO_ACTIVATE:
            mActive = c.mA != 0;
            UpdateFocus();
            if (mActive && !mIsWindowed && manager)
                manager->InvalidateAll();
            if (mWebPending && !mActive)
                OnWebAddressOpened(mWebAddress);
            break;
        case DEMO_MINIMIZE:
            if (!mShutdown && (c.mA != 0) != mMinimized) {
                mMinimized = c.mA != 0;
                if (mMinimized) {
                    MuteSound(true);
                } else {
                    UnmuteSound(true);
                    if (manager)
                        manager->InvalidateAll();
                }
                UpdateFocus();
            }
            break;
        case DEMO_KEY_DOWN:
            if (manager) {
                // The developer mode and the keys it let through replay as they happened.
                SwitchDeveloperModeOnKey(manager, c.mA);
                if (mDeveloperMode && OnPlayedDeveloperKey(c.mA))
                    break;
                manager->OnKeyDown(c.mA);
            }
            break;
        case DEMO_KEY_UP:
            if (manager)
                manager->OnKeyUp(c.mA);
            break;
        case DEMO_CHAR:
            // As the live procedure: the character is also the one an edit field types.
            if (manager) {
                manager->mLastTypedChar = static_cast<char16_t>(c.mB);
                manager->OnKeyChar(static_cast<char16_t>(c.mB));
            }
            break;
        case DEMO_CLOSE:
            mDemoEndedByClose = true;
            Shutdown();
            break;
        case DEMO_MOUSE_ENTER:
            mMouseInside = true;
            ApplyCursorImage();
            break;
        case DEMO_MOUSE_LEAVE:
            if (manager)
                manager->OnMouseExit();
            mMouseInside = false;
            ApplyCursorImage();
            break;
        case DEMO_LOADING_DONE:
            mDemoLoadingDoneReplayed = true;
            break;
        case DEMO_WHEEL:
            if (manager)
                manager->OnMouseWheel(c.mA);
            break;
        case DEMO_DISPLAY:
            mWantWindowed = c.mA != 0;
            mRefreshRate = c.mB;
            break;
        default:
            break; // fillers and ids never written
        }
    }
}

void PavoAppBase::DemoDeliverMouse(int32_t button, int32_t code)
{
    WidgetManager* manager = mWidgetManager;
    if (!manager)
        return;
    // The same mapping from client to logical coordinates as live mouse input.
    Point at = manager->MapWindowPoint(mDemoMouseX, mDemoMouseY);
    if (button == 0) {
        manager->mLastInputFrame = manager->mUpdateCount;
        if (manager->mButtonsDown != 0)
            manager->OnMouseDrag(at.mX, at.mY);
        else
            manager->OnMouseMove(at.mX, at.mY);
    } else if (button > 0) {
        manager->OnMouseDown(at.mX, at.mY, code);
    } else {
        manager->OnMouseUp(at.mX, at.mY, code);
    }
}

bool PavoAppBase::DemoValuePending() const
{
    return !mDemoHeaderConsumed && !mDemoShortForm &&
           (mDemoCommandId == DEMO_REGISTRY_READ || mDemoCommandId == DEMO_REGISTRY_WRITE ||
            mDemoCommandId == DEMO_DATA_BLOCK);
}

void PavoAppBase::EndHeadlessPlaybackIfIdle()
{
    if (!mPlaying || !PavoIsHeadless() || mHeadlessCloseSent || mShutdown || mDemoEndedByClose || !mHWnd)
        return;
    mHeadlessCloseSent = true;
    PostMessageW(mHWnd, WM_CLOSE, 0, 0);
}

// ---- Values from outside ----

void PavoAppBase::DemoExchangeBuffer(Buffer& buffer)
{
    if (mRecording) {
        DemoCommand block = LongCommand(DEMO_DATA_BLOCK);
        if (buffer.Bytes())
            block.mBytes.assign(buffer.Bytes(), buffer.Bytes() + buffer.ByteSize());
        DemoWriteCommand(block);
        return;
    }
    if (!mPlaying || mDemoEndedByClose)
        return;
    DemoCommand block;
    if (!DemoTakeCommand(false, DEMO_DATA_BLOCK, block))
        return;
    buffer.Clear();
    buffer.WriteBlock(block.mBytes.data(), block.mBytes.size());
}

void PavoAppBase::DemoExchangeText(std::string& text)
{
    Buffer buffer;
    buffer.WriteString16(text);
    DemoExchangeBuffer(buffer);
    text = buffer.ReadString16();
}

void PavoAppBase::DemoExchangeBool(bool& value)
{
    Buffer buffer;
    buffer.WriteBool(value);
    DemoExchangeBuffer(buffer);
    value = buffer.ReadBool();
}

} // namespace Pavo
