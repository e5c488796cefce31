// The player profiles: one narrow ini document per player in the "profiles" folder of the
// per-user folder, verified by a CRC-16 of its values, and "settings.ini" naming the profile
// that was current when the program last ended.  Values are read through ProfAnyVal, which
// falls back to the defaults of "res\game.ini".  Main thread only.
#pragma once

#include "framework/base/StringTokenizer.h"
#include "framework/resources/IniDocument.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A value of the current profile, or of the defaults when the profile lacks it.
class ProfAnyVal
{
public:
    ProfAnyVal(Pavo::IniDocument<char>* primary, Pavo::IniDocument<char>* fallback, std::string section,
               std::string key);

    std::string AnyValGet() const;
    std::string GetString() const { return AnyValGet(); }
    int GetInt() const;
    float GetFloat() const;
    // Sets the value in the profile (never in the defaults); nothing without a profile.
    void AnyValSet(const std::string& text);
    void SetInt(int value);

private:
    Pavo::IniDocument<char>* mPrimary;
    Pavo::IniDocument<char>* mFallback;
    std::string mSection;
    std::string mKey;
};

class Profiles
{
public:
    struct ProfileEntry
    {
        std::string fileName;                              // bare name inside the profiles folder
        std::unique_ptr<Pavo::IniDocument<char>> document; // null until loaded
        bool refused = false; // failed its checksum: not read (nor reported) again
    };
    using ProfileMap = std::map<std::wstring, ProfileEntry>;

    // The store, built on first use; at process exit SaveAll runs.
    static Profiles* Instance();

    // Where the store keeps its files: the per-user folder (default ".", set by the start-up
    // before the first Instance) and the game ini that holds the defaults.
    static void SetPerUserFolder(const std::wstring& folder);
    static std::wstring GetPerUserFolder();
    static std::wstring GetProfilesFolder();
    static void SetGameIniPath(const std::string& path);

    // A store over the folders set above (Instance makes the process's one).
    Profiles();
    ~Profiles();
    Profiles(const Profiles&) = delete;
    Profiles& operator=(const Profiles&) = delete;

    void PreloadProfiles();
    bool LoadCurrentProfile();
    void SaveCurrentProfile();
    void SaveAll();

    ProfAnyVal GetValue(const std::string& section, const std::string& key);
    std::string GetString(const std::string& section, const std::string& key);
    void SetValue(const std::string& section, const std::string& key, const std::string& text);
    void RemoveSection(const std::string& section);
    bool HasValue(const std::string& section, const std::string& key);
    bool GetKeyNames(const std::string& section, std::vector<std::string>& list);
    Pavo::StringTokenizer GetValueList(const std::string& section, const std::string& key);

    void GetProfileNames(std::vector<std::wstring>& list) const;
    std::wstring GetCurrentProfileName() const;
    // The current profile's file name inside the profiles folder (for messages); empty without one.
    std::string GetCurrentProfileFile() const;
    bool HasProfile(const std::wstring& name) const;
    void SelectProfile(const std::wstring& name);
    bool HasNoProfiles() const { return mProfiles.empty(); }
    bool CreateProfile(const std::wstring& name);
    bool RenameProfile(const std::wstring& oldName, const std::wstring& newName);
    bool DeleteProfile(const std::wstring& name);

    // CRC-16 (0xFFFF, reflected 0xA001, no final XOR, bytes sign-extended) over the values of
    // every key not named exactly "CRC", in document order.
    static uint16_t Checksum(const Pavo::IniDocument<char>& document);
    static uint16_t Checksum(const std::string& bytes, uint16_t crc = 0xFFFF);

    // The box shown when a profile's checksum does not match.
    static void ShowBadCrcMessage(const std::string& fileName);

private:
    std::wstring PathOf(const std::string& fileName) const;
    void StampChecksum(Pavo::IniDocument<char>& document);
    void WriteProfile(ProfileEntry& entry);
    void ReadSettings();
    void Unload();

    ProfileMap mProfiles;
    ProfileMap::iterator mCurrent;
    std::unique_ptr<Pavo::IniDocument<char>> mDefaults;
};

// Names and places of the store.
extern const char* const PROFILE_EXTENSION;  // ".prf"
extern const char* const PROFILE_STEM;       // "profile"
extern const wchar_t* const SETTINGS_FILE;   // "settings.ini"
extern const wchar_t* const PROFILES_FOLDER; // "profiles"
