// The player profile store.  Files are named by absolute paths built from the per-user folder;
// the process's current directory is never changed (the loading thread opens files meanwhile).
#include "src/Profiles.h"

#include "framework/app/PavoAppBase.h"
#include "framework/base/StrUtil.h"
#include "framework/log/ProcessLog.h"
#include "platform/win32/AtomicFile.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Win32.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <locale>
#include <set>
#include <sstream>

#include <sys/stat.h>

using namespace Pavo;

const char* const PROFILE_EXTENSION = ".prf";
const char* const PROFILE_STEM = "profile";
const wchar_t* const SETTINGS_FILE = L"settings.ini";
const wchar_t* const PROFILES_FOLDER = L"profiles";
const size_t PROFILE_NAME_LONGEST = 10;

namespace {

std::wstring gPerUserFolder = L".";
std::string gGameIniPath = "res\\game.ini";

IniCursor<char> FindOrAdd(IniDocument<char>& doc, const std::string& section, const std::string& key)
{
    return doc.AddKey(doc.AddSection(section), key);
}

std::string WideToAnsi(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                nullptr);
    if (n <= 0)
        return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

std::wstring AnsiToWide(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::wstring Utf8ToWide(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// A warning box through the application (which leaves full screen for it) while it runs; before
// and after (the exit's save), a box of its own.
void ShowStoreBox(const std::wstring& text)
{
    if (gAppBase && !gAppBase->mShutdown)
        gAppBase->ShowMessageBox(text, std::wstring(L"Error!"), MB_OK | MB_ICONWARNING);
    else
        MessageBoxW(nullptr, text.c_str(), L"Error!", MB_OK | MB_ICONWARNING);
}

// The box for a damaged profile file: what is damaged and how, where its file went (or why it
// stayed).
void ShowDamagedMessage(const std::wstring& what, const std::wstring& cause, const std::string& keptAs,
                        const std::string& reason)
{
    std::wstring text = what + L" is damaged (" + cause + L"). ";
    if (!keptAs.empty())
        text += L"Its file is kept aside as \"" + AnsiToWide(keptAs) + L"\"";
    else
        text += L"Its file could not be moved aside (" + Utf8ToWide(reason) + L") and is left as it is";
    text += L"; choose or create another profile.";
    ShowStoreBox(text);
}

// Whether a stored name has a character the player could have typed and can see: not only
// controls (a "0000" or "zzzz" decodes to one NUL), noncharacters or halves of surrogate pairs.
bool NamesAPlayer(const std::wstring& name)
{
    for (size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = name[i];
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF)
            continue;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF)
                return true;
            continue;
        }
        if (c >= 0xDC00 && c <= 0xDFFF)
            continue;
        return true;
    }
    return false;
}

// A "*.prf" file of the profiles folder: its bare name and when it was last written (a linked
// file's target's time).
struct ProfileFile
{
    std::string name;
    uint64_t written = 0;
};

std::vector<ProfileFile> ListProfileFiles()
{
    std::vector<ProfileFile> files;
    std::wstring pattern = Profiles::GetProfilesFolder() + L"*" + AnsiToWide(PROFILE_EXTENSION);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return files;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L".." || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        files.push_back({WideToAnsi(name), static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 |
                                               data.ftLastWriteTime.dwLowDateTime});
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return files;
}

// The box for a profile file that cannot be read (a synced or removable drive away, a link into
// nowhere): nothing is moved or written, so the file comes back as it was once it can be read.
void TellUnreadable(const std::string& file, int error)
{
    PLOG_ERROR("Error while loading profile: \"%s\": %s", file.c_str(), std::strerror(error));
    ShowStoreBox(L"The profile file \"" + AnsiToWide(file) + L"\" cannot be read (" +
                 Utf8ToWide(std::strerror(error)) +
                 L"). It is left as it is and listed again once it can be read; choose or create another "
                 L"profile.");
}

// A name of its own for a profile whose file carries a name another file keeps: "<name> 2", "<name>
// 3", ... (a blank no typed name holds), the name cut to leave it no longer than a typed name can
// be, so the list shows it.
std::wstring ClashName(const std::wstring& name, const std::set<std::wstring>& taken)
{
    for (int n = 2;; ++n) {
        const std::wstring suffix = L" " + std::to_wstring(n);
        const size_t room =
            name.size() > PROFILE_NAME_LONGEST ? name.size() + suffix.size() : PROFILE_NAME_LONGEST;
        std::wstring base = name.substr(0, room > suffix.size() ? room - suffix.size() : 0);
        // Never half a surrogate pair.
        if (base.size() < name.size() && !base.empty() && base.back() >= 0xD800 && base.back() <= 0xDBFF)
            base.pop_back();
        if (!taken.count(base + suffix))
            return base + suffix;
    }
}

// Whether a read of "settings.ini" that could not open the host path found nothing there, as a save
// would: no file (nor a folder to hold one), or a symbolic link whose last target is missing in a
// folder that exists (a synced folder holding no settings yet: the save makes them there). A link
// into a folder that is gone (a synced or removable drive away), a loop of links, a link through a
// file or a folder that may not be searched is no absence: what the file says cannot be known.
bool SettingsNothingThere(const std::string& host)
{
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0 && errno == ENOENT)
        return true;
    bool present = false;
    return Platform::ReachLinkEnd(host, &present) == 0 && !present;
}

// What a read of "settings.ini" found.
enum class SettingsRead
{
    Absent,    // nothing there (SettingsNothingThere)
    Read,      // every byte of it
    Unreadable // there, but it could not be opened or read to its end
};

// Reads "settings.ini" at the host path into bytes; error gets the errno of what failed.
SettingsRead ReadSettingsBytes(const std::string& host, std::string& bytes, int& error)
{
    bytes.clear();
    error = 0;
    errno = 0;
    std::ifstream in(host, std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        error = errno != 0 ? errno : EIO;
        return SettingsNothingThere(host) ? SettingsRead::Absent : SettingsRead::Unreadable;
    }
    // A read that fails (an I/O error, a folder in the file's place) leaves the stream bad, where
    // the end of the file only ends it.
    char buffer[4096];
    for (;;) {
        errno = 0;
        in.read(buffer, sizeof buffer);
        const int readError = errno;
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
        if (in.bad()) {
            error = readError != 0 ? readError : EIO;
            return SettingsRead::Unreadable;
        }
        if (!in)
            return SettingsRead::Read;
    }
}

Profiles* gInstance = nullptr;

void SaveAllAtExit()
{
    if (gInstance)
        gInstance->SaveAll();
    delete gInstance;
    gInstance = nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ProfAnyVal

ProfAnyVal::ProfAnyVal(IniDocument<char>* primary, IniDocument<char>* fallback, std::string section,
                       std::string key)
    : mPrimary(primary), mFallback(fallback), mSection(std::move(section)), mKey(std::move(key))
{
}

std::string ProfAnyVal::AnyValGet() const
{
    if (mPrimary) {
        auto c = mPrimary->Find(mSection, mKey);
        if (c != IniDocument<char>::EndCursor())
            return c.GetValue();
    }
    if (mFallback) {
        auto c = mFallback->Find(mSection, mKey);
        if (c != IniDocument<char>::EndCursor())
            return c.GetValue();
    }
    PLOG_ERROR("String not found in profile: section=\"%s\"; key=\"%s\"", mSection.c_str(), mKey.c_str());
    return std::string();
}

int ProfAnyVal::GetInt() const
{
    return ParseInteger(AnyValGet());
}

int ProfAnyVal::GetBoundedInt() const
{
    std::istringstream in(AnyValGet());
    in.imbue(std::locale::classic());
    // Past a double's range the stream gives the largest double, which is bounded like the rest.
    double value = 0;
    in >> value;
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp<double>(value, INT_MIN, INT_MAX));
}

float ProfAnyVal::GetFloat() const
{
    return StringToFloat(AnyValGet());
}

void ProfAnyVal::AnyValSet(const std::string& text)
{
    if (!mPrimary)
        return;
    *FindOrAdd(*mPrimary, mSection, mKey).value = text;
}

void ProfAnyVal::SetInt(int value)
{
    AnyValSet(IntegerToText(value));
}

// ---------------------------------------------------------------------------------------------
// Profiles: places

void Profiles::SetPerUserFolder(const std::wstring& folder)
{
    gPerUserFolder = folder;
}

std::wstring Profiles::GetPerUserFolder()
{
    return gPerUserFolder;
}

std::wstring Profiles::GetProfilesFolder()
{
    return gPerUserFolder + L"\\" + PROFILES_FOLDER + L"\\";
}

void Profiles::SetGameIniPath(const std::string& path)
{
    gGameIniPath = path;
}

std::wstring Profiles::PathOf(const std::string& fileName) const
{
    return GetProfilesFolder() + AnsiToWide(fileName);
}

// ---------------------------------------------------------------------------------------------
// Profiles: life cycle

Profiles* Profiles::Instance()
{
    if (!gInstance) {
        gInstance = new Profiles();
        std::atexit(SaveAllAtExit);
    }
    return gInstance;
}

bool Profiles::SaveAtExit()
{
    return gInstance ? gInstance->SaveAll() : true;
}

Profiles::Profiles() : mCurrent(mProfiles.end())
{
    // What saves cut off by a kill left behind; the next save of the same file would only clear
    // its own.
    Platform::RemoveStaleTempFilesIn(Platform::ResolveWidePath(GetProfilesFolder().c_str()),
                                     PROFILE_EXTENSION);
    Platform::RemoveStaleTempFiles(
        Platform::ResolveWidePath((gPerUserFolder + L"\\" + SETTINGS_FILE).c_str()));
    PreloadProfiles();
    mDefaults = std::make_unique<IniDocument<char>>();
    IniDocument<char>::LoadFile(gGameIniPath.c_str(), *mDefaults);
    // When the player last played cannot be known (settings.ini is there but cannot be read,
    // logged) or may be the one whose file could not be read (told), no one is current: the main
    // menu asks who plays, rather than play on in another player's profile and save over it.
    const LastPlayer last = ReadSettings();
    const bool unknown = last == LastPlayer::Unknown ||
                         (last == LastPlayer::Named && mCurrent == mProfiles.end() && mUnreadableAtStart);
    if (mCurrent == mProfiles.end() && !mProfiles.empty() && !unknown)
        mCurrent = mProfiles.begin();
}

Profiles::~Profiles() = default;

Profiles::LastPlayer Profiles::ReadSettings()
{
    const std::wstring path = gPerUserFolder + L"\\" + SETTINGS_FILE;
    const std::string host = Platform::ResolveWidePath(path.c_str());
    std::string bytes;
    int error = 0;
    const SettingsRead read = ReadSettingsBytes(host, bytes, error);
    if (read == SettingsRead::Unreadable) {
        // There but unreadable (a link into a drive that is away, a permission or I/O error): it
        // may name any player. Its next save, once a player is chosen, is told if it fails.
        PLOG_ERROR("Settings cannot be read: \"%s\": %s; no player is current until one is chosen",
                   host.c_str(), std::strerror(error));
        return LastPlayer::Unknown;
    }
    // None there is a first run, or a fresh folder.
    if (read == SettingsRead::Absent)
        return LastPlayer::None;
    IniDocument<wchar_t> settings;
    std::istringstream text(bytes);
    IniStdIStream stream(&text);
    IniDocument<wchar_t>::ReadAll(settings, stream);
    auto c = settings.Find(L"Main", L"Profile");
    if (c == IniDocument<wchar_t>::EndCursor())
        return LastPlayer::None;
    std::wstring value = c.GetValue();
    if (value.size() <= 2 || value.front() != L'"' || value.back() != L'"')
        return LastPlayer::None;
    mCurrent = mProfiles.find(value.substr(1, value.size() - 2));
    return LastPlayer::Named;
}

void Profiles::Unload()
{
    mProfiles.clear();
    mCurrent = mProfiles.end();
}

void Profiles::PreloadProfiles()
{
    Unload();
    mUnreadableAtStart = false;
    std::vector<ProfileFile> files = ListProfileFiles();
    std::sort(files.begin(), files.end(), [](const ProfileFile& a, const ProfileFile& b) {
        return a.name < b.name; // byte order
    });
    struct Named
    {
        std::wstring name;
        const ProfileFile* file;
    };
    std::vector<Named> named;
    for (const ProfileFile& listed : files) {
        const std::string& file = listed.name;
        IniDocument<char> scratch;
        std::wstring path = PathOf(file);
        errno = 0;
        IniStdIFile stream(path.c_str());
        if (!stream.IsOpen()) {
            TellUnreadable(file, errno != 0 ? errno : EIO);
            mUnreadableAtStart = true;
            continue;
        }
        IniReader<char> reader(scratch, stream, INI_SECTION | INI_KEY);
        bool inMain = false;
        bool found = false;
        std::wstring name;
        for (; reader.cursor != IniDocument<char>::EndCursor(); reader.Next()) {
            if (reader.cursor.kind == INI_SECTION) {
                inMain = IniCompareNoCase<char>(reader.cursor.GetName(), "Main") == 0;
            } else if (inMain && IniCompareNoCase<char>(reader.cursor.GetName(), "Name") == 0) {
                name = HexToWString(reader.cursor.GetValue());
                found = true;
            }
        }
        if (!found)
            PLOG_INFO("Error in profile ini: Can't find \"key\" in [Main] of \"%s\": no key \"Name\"",
                      file.c_str());
        else if (!NamesAPlayer(name))
            PLOG_INFO("Error in profile ini: [Main] \"Name\" of \"%s\" names no player", file.c_str());
        if (!NamesAPlayer(name)) {
            // Cut off, zeroed or edited: no player can reach it, so it is told and set aside as a
            // damaged one is, rather than lie unseen in the folder.
            std::string keptAs;
            std::string reason;
            MoveAside(file, keptAs, reason);
            PLOG_ERROR("Profile damaged (no name): \"%s\"; %s%s", file.c_str(),
                       keptAs.empty() ? "not moved: " : "kept as ",
                       keptAs.empty() ? reason.c_str() : keptAs.c_str());
            ShowDamagedMessage(L"The profile file \"" + AnsiToWide(file) + L"\"", L"no name in [Main]",
                               keptAs, reason);
            continue;
        }
        named.push_back({name, &listed});
    }
    // Two files with one name (a player who made the name again while its file was away): the one
    // written last keeps it, as the progress seen last, and each other is listed under a name of its
    // own, which its next save stores. Neither is hidden, moved or written here.
    std::stable_sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
        return a.name != b.name ? a.name < b.name : a.file->written > b.file->written;
    });
    std::set<std::wstring> taken;
    for (const Named& entry : named)
        taken.insert(entry.name);
    for (size_t i = 0; i < named.size(); ++i) {
        std::wstring name = named[i].name;
        if (i > 0 && named[i - 1].name == name) {
            name = ClashName(name, taken);
            taken.insert(name);
            PLOG_INFO("Profile \"%s\" carries the name of \"%s\", written later: listed as \"%s\"",
                      named[i].file->name.c_str(), mProfiles[named[i].name].fileName.c_str(),
                      WideToAnsi(name).c_str());
        }
        mProfiles[name].fileName = named[i].file->name;
    }
}

// ---------------------------------------------------------------------------------------------
// Profiles: checksum, loading and saving

uint16_t Profiles::Checksum(const std::string& bytes, uint16_t crc)
{
    for (char byte : bytes) {
        // Bytes are sign-extended: 0x80 and above also flip the upper eight bits.
        crc ^= static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(byte)));
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

uint16_t Profiles::Checksum(const IniDocument<char>& document)
{
    uint16_t crc = 0xFFFF;
    for (int s = 0; s < document.SectionCount(); ++s)
        for (const auto& entry : document.GetSection(s).order)
            if (entry->kind == INI_KEY && entry->name != "CRC")
                crc = Checksum(entry->value, crc);
    return crc;
}

void Profiles::ShowBadCrcMessage(const std::wstring& profileName, const std::string& fileName,
                                 const std::string& keptAs, const std::string& reason)
{
    ShowDamagedMessage(L"The profile \"" + profileName + L"\"", L"Bad CRC: \"" + AnsiToWide(fileName) + L"\"",
                       keptAs, reason);
}

bool Profiles::MoveAside(const std::string& file, std::string& keptAs, std::string& reason) const
{
    const std::wstring from = PathOf(file);
    keptAs.clear();
    reason.clear();
    // Never over another file: an earlier damaged copy keeps its name.
    for (int n = 1; n < 1000 && keptAs.empty() && reason.empty(); ++n) {
        const std::string aside = file + ".damaged" + (n == 1 ? std::string() : std::to_string(n));
        if (MoveFileExW(from.c_str(), PathOf(aside).c_str(), 0))
            keptAs = aside;
        else if (GetLastError() != ERROR_ALREADY_EXISTS)
            reason = "error " + std::to_string(GetLastError());
    }
    if (keptAs.empty() && reason.empty())
        reason = "no free name";
    return !keptAs.empty();
}

void Profiles::SetAside(ProfileMap::iterator it)
{
    const std::wstring name = it->first;
    const std::string file = it->second.fileName;
    std::string keptAs;
    std::string reason;
    MoveAside(file, keptAs, reason);
    PLOG_ERROR("Profile damaged (Bad CRC): \"%s\"; %s%s", file.c_str(),
               keptAs.empty() ? "not moved: " : "kept as ", keptAs.empty() ? reason.c_str() : keptAs.c_str());
    // Out of the store for this run: nothing reads it, and no save ever writes over it.
    if (it == mCurrent)
        mCurrent = mProfiles.end();
    mProfiles.erase(it);
    ShowBadCrcMessage(name, file, keptAs, reason);
}

std::unique_ptr<IniDocument<char>> Profiles::ReadVerified(ProfileMap::iterator it)
{
    auto doc = std::make_unique<IniDocument<char>>();
    std::wstring path = PathOf(it->second.fileName);
    errno = 0;
    if (!IniDocument<char>::LoadFile(path.c_str(), *doc)) {
        // Gone since the list was made (a drive taken away): told once; the game goes on with the
        // defaults, and nothing is written over the file.
        if (!it->second.unreadableTold)
            TellUnreadable(it->second.fileName, errno != 0 ? errno : EIO);
        it->second.unreadableTold = true;
        return nullptr;
    }
    it->second.unreadableTold = false;
    int stored = FindOrAdd(*doc, "Main", "CRC").GetInt();
    if (stored != Checksum(*doc)) {
        SetAside(it);
        return nullptr;
    }
    *FindOrAdd(*doc, "Main", "Name").value = WStringToHex(it->first);
    return doc;
}

bool Profiles::LoadCurrentProfile()
{
    if (mCurrent == mProfiles.end())
        return false;
    if (mCurrent->second.document)
        return true;
    auto doc = ReadVerified(mCurrent);
    if (!doc)
        return false;
    mCurrent->second.document = std::move(doc);
    return true;
}

void Profiles::StampChecksum(IniDocument<char>& document)
{
    auto crc = FindOrAdd(document, "Main", "CRC");
    *crc.value = IntegerToText(Checksum(document));
}

bool Profiles::WriteReported(const char* what, const std::wstring& path, const std::string& bytes,
                             std::string& failedBytes)
{
    const std::string host = Platform::ResolveWidePath(path.c_str());
    int error = 0;
    if (Platform::WriteFileAtomic(host, bytes, 0666, &error)) {
        // Saved: only a power cut right now could still undo it, which is no news for the player.
        if (error != 0)
            PLOG_ERROR("%s saved, but its folder could not be flushed to the disk: \"%s\": %s", what,
                       host.c_str(), std::strerror(error));
        failedBytes.clear();
        return true;
    }
    const std::string reason = std::strerror(error);
    PLOG_ERROR("%s not saved: \"%s\": %s", what, host.c_str(), reason.c_str());
    // A save point that fails is told once; the same content failing again (the exit's save after
    // it) adds nothing the player does not know.
    if (bytes != failedBytes) {
        failedBytes = bytes;
        ShowStoreBox(L"The game could not be saved to \"" + Utf8ToWide(host) + L"\": " + Utf8ToWide(reason) +
                     L". What was played since the last save may be lost.");
    }
    return false;
}

bool Profiles::WriteProfile(ProfileEntry& entry)
{
    if (!entry.document)
        return true;
    StampChecksum(*entry.document);
    MakeDirectories(GetProfilesFolder());
    return WriteReported("Profile", PathOf(entry.fileName), entry.document->SerializeBytes(),
                         entry.failedBytes);
}

bool Profiles::SaveCurrentProfile()
{
    if (mCurrent == mProfiles.end())
        return true;
    return WriteProfile(mCurrent->second);
}

bool Profiles::WriteSettings()
{
    IniDocument<wchar_t> settings;
    std::wstring path = gPerUserFolder + L"\\" + SETTINGS_FILE;
    IniDocument<wchar_t>::LoadFile(path.c_str(), settings);
    *settings.AddKey(settings.AddSection(L"Main"), L"Profile").value = L"\"" + mCurrent->first + L"\"";
    return WriteReported("Settings", path, settings.SerializeBytes(), mSettingsFailedBytes);
}

bool Profiles::SaveAll()
{
    MakeDirectories(GetProfilesFolder());
    bool ok = true;
    for (auto& [name, entry] : mProfiles)
        ok &= WriteProfile(entry);
    if (mCurrent != mProfiles.end())
        ok &= WriteSettings();
    Unload();
    mDefaults.reset();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Profiles: values

ProfAnyVal Profiles::GetValue(const std::string& section, const std::string& key)
{
    IniDocument<char>* primary = LoadCurrentProfile() ? mCurrent->second.document.get() : nullptr;
    return ProfAnyVal(primary, mDefaults.get(), section, key);
}

std::string Profiles::GetString(const std::string& section, const std::string& key)
{
    return GetValue(section, key).GetString();
}

void Profiles::SetValue(const std::string& section, const std::string& key, const std::string& text)
{
    GetValue(section, key).AnyValSet(text);
}

void Profiles::RemoveSection(const std::string& section)
{
    if (mCurrent == mProfiles.end() || !mCurrent->second.document)
        return;
    IniDocument<char>& doc = *mCurrent->second.document;
    auto c = doc.FindSection(section);
    if (c != IniDocument<char>::EndCursor())
        doc.Erase(c);
}

bool Profiles::HasValue(const std::string& section, const std::string& key)
{
    if (!LoadCurrentProfile())
        return false;
    return mCurrent->second.document->HasKey(section, key);
}

bool Profiles::GetKeyNames(const std::string& section, std::vector<std::string>& list)
{
    if (!LoadCurrentProfile())
        return false;
    mCurrent->second.document->GetKeyNames(section, list);
    return true;
}

StringTokenizer Profiles::GetValueList(const std::string& section, const std::string& key)
{
    return StringTokenizer(GetString(section, key));
}

bool Profiles::PeekValue(const std::wstring& profile, const std::string& section, const std::string& key,
                         std::string& value)
{
    auto it = mProfiles.find(profile);
    if (it == mProfiles.end())
        return false;
    std::unique_ptr<IniDocument<char>> read;
    IniDocument<char>* doc = it->second.document.get();
    if (!doc) {
        read = ReadVerified(it);
        doc = read.get();
    }
    if (!doc)
        return false;
    auto c = doc->Find(section, key);
    if (c == IniDocument<char>::EndCursor())
        return false;
    value = c.GetValue();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Profiles: the set of profiles

void Profiles::GetProfileNames(std::vector<std::wstring>& list) const
{
    list.clear();
    for (const auto& [name, entry] : mProfiles)
        list.push_back(name);
}

std::wstring Profiles::GetCurrentProfileName() const
{
    return mCurrent == mProfiles.end() ? std::wstring() : mCurrent->first;
}

std::string Profiles::GetCurrentProfileFile() const
{
    return mCurrent == mProfiles.end() ? std::string() : mCurrent->second.fileName;
}

bool Profiles::HasProfile(const std::wstring& name) const
{
    return mProfiles.count(name) != 0;
}

void Profiles::SelectProfile(const std::wstring& name)
{
    mCurrent = mProfiles.find(name);
}

bool Profiles::CreateProfile(const std::wstring& name)
{
    if (mProfiles.count(name))
        return false;
    auto doc = std::make_unique<IniDocument<char>>();
    *FindOrAdd(*doc, "Main", "Name").value = WStringToHex(name);

    // A free name on disk and among the profiles not yet written; the disk matches names
    // without regard to case.
    std::vector<std::string> taken;
    for (const ProfileFile& file : ListProfileFiles())
        taken.push_back(file.name);
    for (const auto& [other, entry] : mProfiles)
        taken.push_back(entry.fileName);
    std::string fileName;
    for (int n = 0;; ++n) {
        fileName = PROFILE_STEM + std::to_string(n) + PROFILE_EXTENSION;
        bool used = false;
        for (const std::string& t : taken)
            if (EqualsNoCase(t, fileName)) {
                used = true;
                break;
            }
        if (!used)
            break;
    }
    ProfileEntry& entry = mProfiles[name];
    entry.fileName = fileName;
    entry.document = std::move(doc);
    return true;
}

bool Profiles::RenameProfile(const std::wstring& oldName, const std::wstring& newName)
{
    auto it = mProfiles.find(oldName);
    if (it == mProfiles.end() || mProfiles.count(newName))
        return false;
    // The file is written under the new name at once: the exit's save writes loaded profiles only.
    if (!it->second.document) {
        auto doc = ReadVerified(it);
        if (!doc)
            return false;
        it->second.document = std::move(doc);
    }
    *FindOrAdd(*it->second.document, "Main", "Name").value = WStringToHex(newName);
    bool wasCurrent = it == mCurrent;
    ProfileEntry moved = std::move(it->second);
    mProfiles.erase(it);
    auto renamed = mProfiles.emplace(newName, std::move(moved)).first;
    if (wasCurrent)
        mCurrent = renamed;
    WriteProfile(renamed->second);
    return true;
}

bool Profiles::DeleteProfile(const std::wstring& name)
{
    auto it = mProfiles.find(name);
    if (it == mProfiles.end())
        return false;
    it->second.document.reset();
    DeleteFileW(PathOf(it->second.fileName).c_str());
    mCurrent = mProfiles.erase(it);
    return true;
}
