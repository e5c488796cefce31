// The player profile store.  Files are named by absolute paths built from the per-user folder;
// the process's current directory is never changed (the loading thread opens files meanwhile).
#include "src/Profiles.h"

#include "framework/base/StrUtil.h"
#include "framework/log/ProcessLog.h"
#include "platform/win32/Win32.h"

#include <cstdlib>
#include <set>

using namespace Pavo;

const char* const PROFILE_EXTENSION = ".prf";
const char* const PROFILE_STEM = "profile";
const wchar_t* const SETTINGS_FILE = L"settings.ini";
const wchar_t* const PROFILES_FOLDER = L"profiles";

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

// The bare names of the "*.prf" files in the profiles folder.
std::vector<std::string> ListProfileFiles()
{
    std::vector<std::string> names;
    std::wstring pattern = Profiles::GetProfilesFolder() + L"*" + AnsiToWide(PROFILE_EXTENSION);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L".." || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        names.push_back(WideToAnsi(name));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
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

Profiles::Profiles() : mCurrent(mProfiles.end())
{
    PreloadProfiles();
    mDefaults = std::make_unique<IniDocument<char>>();
    IniDocument<char>::LoadFile(gGameIniPath.c_str(), *mDefaults);
    ReadSettings();
    if (mCurrent == mProfiles.end() && !mProfiles.empty())
        mCurrent = mProfiles.begin();
}

Profiles::~Profiles() = default;

void Profiles::ReadSettings()
{
    IniDocument<wchar_t> settings;
    std::wstring path = gPerUserFolder + L"\\" + SETTINGS_FILE;
    if (!IniDocument<wchar_t>::LoadFile(path.c_str(), settings))
        return;
    auto c = settings.Find(L"Main", L"Profile");
    if (c == IniDocument<wchar_t>::EndCursor())
        return;
    std::wstring value = c.GetValue();
    if (value.size() > 2 && value.front() == L'"' && value.back() == L'"')
        mCurrent = mProfiles.find(value.substr(1, value.size() - 2));
}

void Profiles::Unload()
{
    mProfiles.clear();
    mCurrent = mProfiles.end();
}

void Profiles::PreloadProfiles()
{
    Unload();
    std::vector<std::string> files = ListProfileFiles();
    std::set<std::string> sorted(files.begin(), files.end()); // byte order
    for (const std::string& file : sorted) {
        IniDocument<char> scratch;
        std::wstring path = PathOf(file);
        IniStdIFile stream(path.c_str());
        if (!stream.IsOpen()) {
            PLOG_INFO("Error while loading profile: \"%s\"", file.c_str());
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
        if (!found) {
            PLOG_INFO("Error in profile ini: Can't find \"key\" in [Main] of \"%s\": no key \"Name\"",
                      file.c_str());
            continue;
        }
        if (mProfiles.count(name))
            continue; // the file that sorts first keeps the name
        mProfiles[name].fileName = file;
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

void Profiles::ShowBadCrcMessage(const std::string& fileName)
{
    std::wstring text = L"Bad CRC: \"" + AnsiToWide(fileName) + L"\"";
    MessageBoxW(nullptr, text.c_str(), L"Error!", MB_OK | MB_ICONWARNING);
}

bool Profiles::LoadCurrentProfile()
{
    if (mCurrent == mProfiles.end())
        return false;
    ProfileEntry& entry = mCurrent->second;
    if (entry.document)
        return true;
    if (entry.refused)
        return false;
    auto doc = std::make_unique<IniDocument<char>>();
    std::wstring path = PathOf(entry.fileName);
    if (!IniDocument<char>::LoadFile(path.c_str(), *doc))
        return false;
    int stored = FindOrAdd(*doc, "Main", "CRC").GetInt();
    if (stored != Checksum(*doc)) {
        // Once per run: values are read through here many times.
        entry.refused = true;
        ShowBadCrcMessage(entry.fileName);
        return false;
    }
    *FindOrAdd(*doc, "Main", "Name").value = WStringToHex(mCurrent->first);
    entry.document = std::move(doc);
    return true;
}

void Profiles::StampChecksum(IniDocument<char>& document)
{
    auto crc = FindOrAdd(document, "Main", "CRC");
    *crc.value = IntegerToText(Checksum(document));
}

void Profiles::WriteProfile(ProfileEntry& entry)
{
    if (!entry.document)
        return;
    StampChecksum(*entry.document);
    MakeDirectories(GetProfilesFolder());
    IniDocument<char>::SaveFile(PathOf(entry.fileName).c_str(), *entry.document);
}

void Profiles::SaveCurrentProfile()
{
    if (mCurrent == mProfiles.end())
        return;
    WriteProfile(mCurrent->second);
}

void Profiles::SaveAll()
{
    MakeDirectories(GetProfilesFolder());
    for (auto& [name, entry] : mProfiles)
        WriteProfile(entry);
    if (mCurrent != mProfiles.end()) {
        IniDocument<wchar_t> settings;
        std::wstring path = gPerUserFolder + L"\\" + SETTINGS_FILE;
        IniDocument<wchar_t>::LoadFile(path.c_str(), settings);
        *settings.AddKey(settings.AddSection(L"Main"), L"Profile").value = L"\"" + mCurrent->first + L"\"";
        IniDocument<wchar_t>::SaveFile(path.c_str(), settings);
    }
    Unload();
    mDefaults.reset();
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
    std::vector<std::string> taken = ListProfileFiles();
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
    if (it->second.document)
        *FindOrAdd(*it->second.document, "Main", "Name").value = WStringToHex(newName);
    bool wasCurrent = it == mCurrent;
    ProfileEntry moved = std::move(it->second);
    mProfiles.erase(it);
    auto renamed = mProfiles.emplace(newName, std::move(moved)).first;
    if (wasCurrent)
        mCurrent = renamed;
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
