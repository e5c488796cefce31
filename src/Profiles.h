// The player profiles: one narrow ini document per player in the "profiles" folder of the
// per-user folder, verified by a CRC-16 of its values, and "settings.ini" naming the profile
// that was current when the program last ended (when it is there but cannot be read, no profile
// is current: the player chooses, and nothing is written for anyone until then).  Values are
// read through ProfAnyVal, which falls back to the defaults of "res\game.ini".  A profile whose
// checksum fails is moved aside ("<file>.damaged") and leaves the store, with a box naming it; so
// is a profile file without a name, when the store lists the folder.  A file that cannot be read
// is told in a box and left as it is; of two files with one name the one written last keeps it
// and the other is listed under a name of its own.  A file that cannot be written is told in a
// box and logged.  Main thread only.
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
    // A count the player's file may hold in any form, read as a number and bounded to an int's
    // range: "1e39" reads as the largest int, "inf" (no number) as 0, the text of an integer as
    // GetInt reads it.
    int GetBoundedInt() const;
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
        // The bytes a write of this file last failed with, already told: the same bytes failing
        // again are only logged.
        std::string failedBytes;
        // The file could not be read the last time the profile was wanted, and the player was told.
        bool unreadableTold = false;
    };
    using ProfileMap = std::map<std::wstring, ProfileEntry>;

    // The store, built on first use; at process exit SaveAll runs.
    static Profiles* Instance();
    // The exit's save of the process's store now (the one at process exit then finds it emptied):
    // false when a file could not be written. True without a store.
    static bool SaveAtExit();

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
    // False without a current profile, when its file cannot be read, or when it is damaged (then
    // told, moved aside and no longer in the store; no profile is current).
    bool LoadCurrentProfile();
    // Writes the current profile when it is loaded; false when its file could not be written
    // (told and logged).
    bool SaveCurrentProfile();
    // Writes every loaded profile and "settings.ini", then empties the store; false when a file
    // could not be written.
    bool SaveAll();

    ProfAnyVal GetValue(const std::string& section, const std::string& key);
    std::string GetString(const std::string& section, const std::string& key);
    void SetValue(const std::string& section, const std::string& key, const std::string& text);
    void RemoveSection(const std::string& section);
    bool HasValue(const std::string& section, const std::string& key);
    bool GetKeyNames(const std::string& section, std::vector<std::string>& list);
    Pavo::StringTokenizer GetValueList(const std::string& section, const std::string& key);
    // A value a named profile itself holds (not the defaults), read without making it current or
    // keeping it loaded; false when the profile is missing, unreadable or damaged (then handled as
    // LoadCurrentProfile does), or lacks the key.
    bool PeekValue(const std::wstring& profile, const std::string& section, const std::string& key,
                   std::string& value);

    void GetProfileNames(std::vector<std::wstring>& list) const;
    std::wstring GetCurrentProfileName() const;
    // The current profile's file name inside the profiles folder (for messages); empty without one.
    std::string GetCurrentProfileFile() const;
    bool HasProfile(const std::wstring& name) const;
    void SelectProfile(const std::wstring& name);
    bool HasNoProfiles() const { return mProfiles.empty(); }
    bool CreateProfile(const std::wstring& name);
    // The profile's file is written under the new name at once; false when either name is wrong or
    // the profile turns out damaged.
    bool RenameProfile(const std::wstring& oldName, const std::wstring& newName);
    bool DeleteProfile(const std::wstring& name);

    // CRC-16 (0xFFFF, reflected 0xA001, no final XOR, bytes sign-extended) over the values of
    // every key not named exactly "CRC", in document order.
    static uint16_t Checksum(const Pavo::IniDocument<char>& document);
    static uint16_t Checksum(const std::string& bytes, uint16_t crc = 0xFFFF);

    // The box shown when a profile's checksum does not match: the profile, its file, and the name
    // it was kept aside under (empty when it could not be moved; reason then says why).
    static void ShowBadCrcMessage(const std::wstring& profileName, const std::string& fileName,
                                  const std::string& keptAs, const std::string& reason);

private:
    std::wstring PathOf(const std::string& fileName) const;
    void StampChecksum(Pavo::IniDocument<char>& document);
    // The entry's file read and verified; null when it cannot be read (told once) or is damaged
    // (handled).
    std::unique_ptr<Pavo::IniDocument<char>> ReadVerified(ProfileMap::iterator it);
    // The file renamed to the first free "<file>.damaged[N]"; false (reason says why) when it stays.
    bool MoveAside(const std::string& file, std::string& keptAs, std::string& reason) const;
    void SetAside(ProfileMap::iterator it);
    bool WriteProfile(ProfileEntry& entry);
    bool WriteSettings();
    // Writes the bytes as the file's new content; a failure is logged, and told unless the same
    // bytes failed there last time (told then). `what` ("Profile", "Settings") names the file in
    // the log's lines, also in that of a folder flush that failed after the file was in place.
    static bool WriteReported(const char* what, const std::wstring& path, const std::string& bytes,
                              std::string& failedBytes);
    // What "settings.ini" tells of the player last played: nothing (the file is missing, as on a
    // first run, or names no one), a name (made current when it is in the store), or that it cannot
    // be known (the file is there but cannot be read: logged).
    enum class LastPlayer
    {
        None,
        Named,
        Unknown
    };
    LastPlayer ReadSettings();
    void Unload();

    ProfileMap mProfiles;
    ProfileMap::iterator mCurrent;
    std::unique_ptr<Pavo::IniDocument<char>> mDefaults;
    std::string mSettingsFailedBytes;
    // A profile file could not be read when the store listed the folder (told).
    bool mUnreadableAtStart = false;
};

// Names and places of the store.
extern const char* const PROFILE_EXTENSION;  // ".prf"
extern const char* const PROFILE_STEM;       // "profile"
extern const wchar_t* const SETTINGS_FILE;   // "settings.ini"
extern const wchar_t* const PROFILES_FOLDER; // "profiles"
// The longest name a player types; the profile list shows none longer (those are developer save
// states').
extern const size_t PROFILE_NAME_LONGEST; // 10
