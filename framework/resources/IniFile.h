// The simple narrow ini reader of the game's data files ("res\\game.ini", "layers.ini",
// "pic.ini", ...).  The whole file is lower-cased when read; a key holds a comma-separated
// list of values that is read one value at a time through a cursor.  No comments, no
// escapes: ";x=1" defines the key ";x".
#pragma once

#include "framework/graphics/Rect.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Pavo {

class IniValueList
{
public:
    std::vector<std::string> mValues;
    int mCursor = 0;

    // Splits at every ',' and trims spaces (not tabs) from each part; "" gives one empty value.
    void Parse(std::string_view text);
    // The value under the cursor, advancing it; null when none is left (the cursor stays).
    const std::string* Next();
    // Values left from the cursor on.
    int Remaining() const;
};

class IniSection
{
public:
    std::vector<std::pair<std::string, IniValueList>> mKeys;
    // Index into mKeys of the key selected last, -1 for none.
    int mCurrentKey = -1;

    // Creates or replaces the key (trimmed of spaces, lower-cased) and makes it current.
    void SetValue(std::string_view key, std::string_view text);
    // Makes the named key current with its cursor rewound; null (and no current key) when missing.
    IniValueList* SelectKey(std::string_view name);
    IniValueList* CurrentKey();
    // The next value of the key, through atof; the default when there is none.
    float GetFloat(std::string_view key, float defaultValue);
};

class IniFile
{
public:
    std::string mPath;
    bool mModified = false;
    std::vector<std::pair<std::string, std::unique_ptr<IniSection>>> mSections;
    IniSection* mCurrentSection = nullptr;

    IniFile() = default;
    // Saves to the load path first when the modified flag is set.
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Reads and parses a file through the file layer, merging into what is already held.
    // A file that cannot be opened leaves the object as it was.
    void Load(const std::string& path);
    // Parses text that is already lower-cased and in memory (what Load does after reading).
    void Parse(std::string_view text);
    // Writes every section to the disk; an empty path means the load path.  False when the
    // file cannot be written.
    bool Save(const std::string& path = std::string());

    // Makes the section (exact name) current, appending an empty one when missing.
    IniSection& SelectSection(std::string_view name);

    // Empty section names keep the current section; names are lower-cased before lookup.
    std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue);
    std::string GetValueText(std::string_view section, std::string_view key);
    void GetValueList(std::string_view section, std::string_view key, std::vector<std::string>& list);
    void GetKeyNames(std::string_view section, std::vector<std::string>& list);
    void GetSectionNames(std::vector<std::string>& list) const;
    int NextInt(int defaultValue);
    float NextFloat(float defaultValue);

private:
    // Selects the lower-cased section when the name is not empty; the current section after.
    IniSection* SelectIfNamed(std::string_view section);
};

// Conversions as the runtime's atoi and atof, but defined for every input: out-of-range
// numbers saturate.
int IniAtoi(const std::string& text);
float IniAtof(const std::string& text);

// The global game ini ("res\\game.ini"), loaded by the game's initialisation.  Its current
// section and key cursor are shared by every getter: empty names continue where the last
// getter stopped.
IniFile& GameIni();

// index -1 takes the value under the cursor; any other index moves the cursor there first.
int GameIniGetInt(std::string_view section, std::string_view key, int index, int defaultValue);
// Hexadecimal: any character that is not a hex digit counts as 0 ("0x1f" reads as 0x1f).
int GameIniGetHex(std::string_view section, std::string_view key, int defaultValue);
Point GameIniGetPoint(std::string_view section, std::string_view key, const Point& defaultValue);
Rect GameIniGetRect(std::string_view section, std::string_view key, const Rect& defaultValue);
float GameIniGetFloat(std::string_view section, std::string_view key, float defaultValue);

} // namespace Pavo
