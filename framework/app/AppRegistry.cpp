// The application's settings in HKEY_CURRENT_USER\SOFTWARE\<key>. Every read and write goes
// through RegistryRead/RegistryWrite, the one place where demo recording and playback see them;
// the order of reads and writes in LoadSettings/SaveSettings is therefore part of the demo format.
#include "framework/app/PavoAppBase.h"

#include "framework/base/AnsiText.h"
#include "platform/win32/PlatformLog.h"
#include "platform/win32/Win32.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Pavo {

// Rounded, not truncated: 0.57 * 100 is 56.99..., which truncation would store as 56, and the
// value would sink a step over a few saves and reloads.
int32_t PavoAppBase::StoredVolume(double volume)
{
    return static_cast<int32_t>(std::lround(volume * 100.0));
}

bool PavoAppBase::RegistryLocation(const std::string& name, bool splitAtLast, std::string& keyPath,
                                   std::string& valueName) const
{
    if (mRegKey.empty())
        return false;
    keyPath = "SOFTWARE\\" + mRegKey;
    if (keyPath.back() == '\\' || keyPath.back() == '/')
        keyPath.pop_back();
    size_t cut = splitAtLast ? name.rfind('\\') : name.find('\\');
    if (cut == std::string::npos) {
        valueName = name;
    } else {
        keyPath += '\\';
        keyPath += name.substr(0, cut);
        valueName = name.substr(cut + 1);
    }
    return true;
}

bool PavoAppBase::RegistryRead(const std::string& name, DWORD& type, uint8_t* data, DWORD& length)
{
    std::string keyPath;
    std::string valueName;
    if (!RegistryLocation(name, false, keyPath, valueName))
        return false;
    if (mPlaying)
        return DemoRegistryAnswer(type, data, length);
    HKEY key = nullptr;
    bool ok = false;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        ok = RegQueryValueExA(key, valueName.c_str(), nullptr, &type, data, &length) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    if (mRecording) {
        DemoCommand answer;
        answer.mId = DEMO_REGISTRY_READ;
        answer.mA = ok;
        answer.mType = type;
        if (ok && data)
            answer.mBytes.assign(data, data + length);
        DemoWriteCommand(answer);
    }
    return ok;
}

bool PavoAppBase::RegistryWrite(const std::string& name, DWORD type, const uint8_t* data, DWORD length)
{
    std::string keyPath;
    std::string valueName;
    if (!RegistryLocation(name, false, keyPath, valueName))
        return false;
    if (mPlaying) {
        // Playback never writes; it answers what the recording's write answered.
        DemoCommand answer;
        if (DemoEnded())
            return true;
        return DemoTakeCommand(false, DEMO_REGISTRY_WRITE, answer) && answer.mA != 0;
    }
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_WRITE, &key);
    if (status != ERROR_SUCCESS) {
        char keyClass[] = "Key";
        DWORD disposition = 0;
        status = RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, keyClass, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &key, &disposition);
    }
    const bool written = status == ERROR_SUCCESS;
    if (written) {
        // Once the key is open the write counts as done, whatever setting the value answers (the
        // demo format records this answer); the log still hears of a value not kept.
        status = RegSetValueExA(key, valueName.c_str(), 0, type, data, length);
        RegCloseKey(key);
    }
    TellRegistryChange(keyPath, valueName, "saved", status);
    if (mRecording) {
        DemoCommand answer;
        answer.mId = DEMO_REGISTRY_WRITE;
        answer.mA = written;
        DemoWriteCommand(answer);
    }
    return written;
}

bool PavoAppBase::DemoRegistryAnswer(DWORD& type, uint8_t* data, DWORD& length)
{
    DemoCommand answer;
    if (!DemoTakeCommand(false, DEMO_REGISTRY_READ, answer) || answer.mA == 0)
        return false;
    if (answer.mBytes.size() > length || (!data && !answer.mBytes.empty())) {
        // A recorded value longer than the caller's buffer: the demo is corrupt, the value missing.
        DemoStop("a registry value longer than its buffer");
        return false;
    }
    type = answer.mType;
    length = static_cast<DWORD>(answer.mBytes.size());
    std::copy(answer.mBytes.begin(), answer.mBytes.end(), data);
    return true;
}

bool PavoAppBase::RegistryReadInt(const std::string& name, int32_t& value)
{
    uint8_t bytes[4];
    DWORD type = REG_NONE;
    DWORD length = sizeof bytes;
    if (!RegistryRead(name, type, bytes, length) || type != REG_DWORD || length != sizeof bytes)
        return false;
    std::memcpy(&value, bytes, sizeof bytes);
    return true;
}

bool PavoAppBase::RegistryReadBool(const std::string& name, bool& value)
{
    int32_t number = 0;
    if (!RegistryReadInt(name, number))
        return false;
    value = number != 0;
    return true;
}

bool PavoAppBase::RegistryWriteInt(const std::string& name, int32_t value)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &value, sizeof bytes);
    return RegistryWrite(name, REG_DWORD, bytes, sizeof bytes);
}

bool PavoAppBase::RegistryWriteBool(const std::string& name, bool value)
{
    return RegistryWriteInt(name, value ? 1 : 0);
}

bool PavoAppBase::RegistryWriteText(const std::string& name, const std::string& text)
{
    return RegistryWrite(name, REG_SZ, reinterpret_cast<const uint8_t*>(text.c_str()),
                         static_cast<DWORD>(text.size() + 1));
}

bool WriteRegistryText(const std::string& name, const std::string& text)
{
    return gAppBase && gAppBase->RegistryWriteText(name, text);
}

void PavoAppBase::RegistryDeleteValue(const std::wstring& name)
{
    std::string keyPath;
    std::string valueName;
    if (!RegistryLocation(WideToAnsiText(name), true, keyPath, valueName))
        return;
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_WRITE, &key);
    if (status == ERROR_SUCCESS) {
        status = RegDeleteValueA(key, valueName.c_str());
        RegCloseKey(key);
    }
    // No key, or no such value in it: nothing stored to remove. Any other answer, from the open
    // as from the removal (a store behind a link whose drive is away), left the value in place.
    TellRegistryChange(keyPath, valueName, "removed",
                       status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status);
}

void PavoAppBase::TellRegistryChange(const std::string& keyPath, const std::string& valueName,
                                     const char* what, LONG status)
{
    // Once per value and kind of change until a change of it goes through again: the settings are
    // saved twice at the exit, and a value written at every failing draw would flood the log. A
    // failed removal is told after a failed save of the same value and the other way round: Is3D is
    // removed at the start and saved at the exit, and the log hears of both.
    const std::string name = "HKEY_CURRENT_USER\\" + keyPath + " \"" + valueName + "\"";
    const std::string told = name + '\n';
    std::lock_guard<std::mutex> lock(mRegistryFailuresLock);
    if (status == ERROR_SUCCESS) {
        // Either change going through leaves the value as the program meant it.
        auto from = mRegistryFailuresTold.lower_bound(told);
        auto to = from;
        while (to != mRegistryFailuresTold.end() && to->compare(0, told.size(), told) == 0)
            ++to;
        mRegistryFailuresTold.erase(from, to);
        return;
    }
    if (!mRegistryFailuresTold.insert(told + what).second)
        return;
    // Through the platform's lines, which are held until the log opens: the start writes the
    // first value before it.
    PavoLogLine(std::string("Registry value not ") + what + ": " + name + ": " +
                PavoErrorText(static_cast<DWORD>(status)));
}

void PavoAppBase::LoadSettings()
{
    mSettingsLoaded = true;
    mRegKey = WideToAnsiText(GetString("RegistryKey", AnsiToWideText(mRegKey)));
    if (mRegKey.empty())
        return;

    int32_t value = 0;
    if (RegistryReadInt("MusicVolume", value))
        mMusicVolume = value / 100.0;
    if (RegistryReadInt("SfxVolume", value))
        mEffectsVolume = value / 100.0;
    if (RegistryReadInt("ScreenMode", value))
        mWantWindowed = value == 0;
    if (RegistryReadInt("Muted", value))
        mMuteCount = value;
    RegistryReadInt("PreferredX", mPreferredX);
    RegistryReadInt("PreferredY", mPreferredY);
    if (RegistryReadInt("CustomCursors", value))
        SetCustomCursorsEnabled(value != 0);
    RegistryReadBool("WaitForVSync", mWaitForVSync);
    if (RegistryReadInt("InProgress", value))
        mLastRunEndedNormally = value == 0;
    if (!mScreenSaverMode)
        RegistryWriteInt("InProgress", 1);
}

void PavoAppBase::SaveSettings()
{
    RegistryWriteInt("MusicVolume", StoredVolume(mMusicVolume));
    RegistryWriteInt("SfxVolume", StoredVolume(mEffectsVolume));
    RegistryWriteInt("Muted", mMuteCount > mAutoMuteCount ? 1 : 0);
    RegistryWriteInt("ScreenMode", mWantWindowed ? 0 : 1);
    RegistryWriteInt("PreferredX", mPreferredX);
    RegistryWriteInt("PreferredY", mPreferredY);
    RegistryWriteInt("CustomCursors", mCustomCursorsEnabled ? 1 : 0);
    RegistryWriteInt("InProgress", 0);
    RegistryWriteBool("WaitForVSync", mWaitForVSync);
}

} // namespace Pavo
