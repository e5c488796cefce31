/*
 * Reads an INI-style text through the pak layer, lowercases all of it, and splits it into named
 * sections, each holding keys that map to comma-separated value lists. Reads go through shared
 * selection state: a current section on the file, a current key on each section, and a read cursor
 * on each value list. Selecting a key rewinds its cursor, and the Next-style getters then walk the
 * remaining values of that same key. Save writes every section back with CRLF line ends through an
 * atomic write, and the destructor calls it when mModified is set. GameIni supplies one
 * process-wide instance that the free GameIni getters read from.
 */
#include "framework/resources/IniFile.h"

#include "framework/resources/PakInterface.h"
#include "platform/win32/AtomicFile.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Win32.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Pavo {

namespace {

// Only ASCII 'A'-'Z' change; every other byte, including non-ASCII, is copied as is.
std::string Lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Only the space character is stripped, so tabs and other whitespace stay part of keys and values.
std::string_view TrimSpaces(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Values are joined with a bare ',' and no space, e.g. {"1","2"} gives "1,2".
std::string JoinValues(const std::vector<std::string>& values)
{
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ',';
        out += values[i];
    }
    return out;
}

} // namespace

// strtoll reads leading digits and stops at the first other character, so "12px" gives 12 and
// "abc" gives 0. Results outside int are clamped, e.g. "3000000000" gives INT_MAX.
int IniAtoi(const std::string& text)
{
    errno = 0;
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// NaN passes through unchanged, and magnitudes beyond float range become signed infinity, e.g.
// "1e40" gives HUGE_VALF.
float IniAtof(const std::string& text)
{
    double v = std::strtod(text.c_str(), nullptr);
    if (std::isnan(v))
        return static_cast<float>(v);
    if (v > FLT_MAX)
        return HUGE_VALF;
    if (v < -FLT_MAX)
        return -HUGE_VALF;
    return static_cast<float>(v);
}

// ---------------------------------------------------------------------------------------

void IniValueList::Parse(std::string_view text)
{
    // Every parse replaces the old values and rewinds the cursor.
    mValues.clear();
    mCursor = 0;
    // Every comma yields a value, so empty text gives one empty value, and "a, b,," gives four
    // values: "a", "b", "", "".
    for (;;) {
        size_t comma = text.find(',');
        mValues.emplace_back(TrimSpaces(text.substr(0, comma)));
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
}

// The returned pointer points into mValues, so the next Parse of this list can invalidate it. A
// negative cursor also yields null.
const std::string* IniValueList::Next()
{
    if (mCursor < 0 || mCursor >= static_cast<int>(mValues.size()))
        return nullptr;
    return &mValues[mCursor++];
}

int IniValueList::Remaining() const
{
    // The negative-cursor case counts as nothing left, matching Next returning null.
    if (mCursor < 0)
        return 0;
    return std::max(0, static_cast<int>(mValues.size()) - mCursor);
}

// ---------------------------------------------------------------------------------------

void IniSection::SetValue(std::string_view key, std::string_view text)
{
    // Keys are trimmed and lowered. A repeated key reuses its first entry, so its last line wins
    // while the key keeps its first position for Save.
    std::string name = Lowered(TrimSpaces(key));
    int index = -1;
    for (size_t i = 0; i < mKeys.size(); ++i) {
        if (mKeys[i].first == name) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0) {
        mKeys.emplace_back(std::move(name), IniValueList());
        index = static_cast<int>(mKeys.size()) - 1;
    }
    mCurrentKey = index;
    mKeys[index].second.Parse(text);
}

IniValueList* IniSection::SelectKey(std::string_view name)
{
    // The comparison is exact, so callers pass an already lowered name. A miss clears the current
    // key, so later Next calls on this section return their defaults.
    mCurrentKey = -1;
    for (size_t i = 0; i < mKeys.size(); ++i) {
        if (mKeys[i].first == name) {
            mCurrentKey = static_cast<int>(i);
            // Rewinding makes every fresh selection read from the first value.
            mKeys[i].second.mCursor = 0;
            return &mKeys[i].second;
        }
    }
    return nullptr;
}

IniValueList* IniSection::CurrentKey()
{
    return mCurrentKey >= 0 ? &mKeys[mCurrentKey].second : nullptr;
}

float IniSection::GetFloat(std::string_view key, float defaultValue)
{
    // Only the first value of the key is read.
    IniValueList* list = SelectKey(Lowered(key));
    const std::string* value = list != nullptr ? list->Next() : nullptr;
    return value != nullptr ? IniAtof(*value) : defaultValue;
}

// ---------------------------------------------------------------------------------------

IniFile::~IniFile()
{
    // The result of Save is ignored, so a failed write goes unreported.
    if (mModified)
        Save(mPath);
}

void IniFile::Load(const std::string& path)
{
    // mPath is stored even if the open fails, so a later Save with an empty path still targets it.
    mPath = path;
    PakFile* file = PakOpen(path.c_str());
    if (file == nullptr)
        return;
    long size = 0;
    // If seeking to the end fails, size stays 0 and nothing is parsed.
    if (PakSeek(file, 0, SEEK_END) == 0)
        size = PakTell(file);
    PakSeek(file, 0, SEEK_SET);
    if (size > 0) {
        std::string text(static_cast<size_t>(size), '\0');
        size_t got = PakRead(text.data(), 1, text.size(), file);
        text.resize(got);
        // The text ends at its first 0 byte, as the zero-terminated reading buffer did.
        text.resize(std::strlen(text.c_str()));
        // Lowering the whole text makes section names, keys and values all lower case. This is why
        // lookups lower their arguments.
        Parse(Lowered(text));
    }
    PakClose(file);
}

void IniFile::Parse(std::string_view text)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Runs of CR and LF are skipped together, so blank lines never reach the checks below.
        pos = text.find_first_not_of("\r\n", end);
        if (pos == std::string_view::npos)
            pos = text.size();
        if (line.empty())
            continue;

        // Any line holding both '[' and ']' is taken as a header, even "a=[1]". For "[video]",
        // open is 0 and close is 6, giving the name "video". The name is not trimmed.
        size_t open = line.find('[');
        size_t close = line.find(']');
        if (open != std::string_view::npos && close != std::string_view::npos) {
            // The name ends at the line's first ']', or at the end of the line when that ']'
            // stands before the '['.
            SelectSection(close < open ? line.substr(open + 1) : line.substr(open + 1, close - open - 1));
            continue;
        }
        // Lines without '=' are skipped.
        size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        // A key line before any section header has nowhere to go.
        if (mCurrentSection == nullptr)
            continue;
        // Only the first '=' splits the line, so the value may contain further '=' signs.
        mCurrentSection->SetValue(line.substr(0, eq), line.substr(eq + 1));
    }
}

bool IniFile::Save(const std::string& path)
{
    // An empty argument falls back to the path given to Load.
    const std::string target = path.empty() ? mPath : path;
    if (target.empty())
        return false;

    std::string text;
    // Sections and keys come out in insertion order as "key = v1,v2", with a blank line after each
    // section.
    for (const auto& [name, section] : mSections) {
        text += "[" + name + "]\n";
        for (const auto& [key, list] : section->mKeys)
            text += key + " = " + JoinValues(list.mValues) + "\n";
        text += "\n";
    }

    // A text file: line ends go out as the runtime's text mode writes them.
    std::string bytes;
    // The extra sixteenth is only a size estimate for the inserted CR bytes.
    bytes.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return Platform::WriteFileAtomic(Platform::ResolveAnsiPath(target.c_str()), bytes);
}

IniSection& IniFile::SelectSection(std::string_view name)
{
    // The search is linear with an exact match. A missing name is appended as an empty section and
    // becomes current, so it then shows up in GetSectionNames and in Save.
    for (auto& [sectionName, section] : mSections) {
        if (sectionName == name) {
            mCurrentSection = section.get();
            return *section;
        }
    }
    mSections.emplace_back(std::string(name), std::make_unique<IniSection>());
    mCurrentSection = mSections.back().second.get();
    return *mCurrentSection;
}

IniSection* IniFile::SelectIfNamed(std::string_view section)
{
    // An empty section name keeps the current section, letting calls continue from an earlier
    // selection. A named but missing section is created.
    if (!section.empty())
        SelectSection(Lowered(section));
    return mCurrentSection;
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view defaultValue)
{
    IniSection* current = SelectIfNamed(section);
    if (current == nullptr)
        return std::string(defaultValue);
    // An empty key keeps the current key and its cursor, so each call returns that key's next
    // value.
    if (!key.empty())
        current->SelectKey(Lowered(key));
    IniValueList* list = current->CurrentKey();
    const std::string* value = list != nullptr ? list->Next() : nullptr;
    return value != nullptr ? *value : std::string(defaultValue);
}

std::string IniFile::GetValueText(std::string_view section, std::string_view key)
{
    IniSection* current = SelectIfNamed(section);
    if (current == nullptr)
        return {};
    // The key is always reselected here, which rewinds its cursor.
    IniValueList* list = current->SelectKey(Lowered(key));
    return list != nullptr ? JoinValues(list->mValues) : std::string();
}

void IniFile::GetValueList(std::string_view section, std::string_view key, std::vector<std::string>& list)
{
    IniSection* current = SelectIfNamed(section);
    if (current == nullptr)
        return;
    if (!key.empty())
        current->SelectKey(Lowered(key));
    // On a miss the caller's vector is left untouched; on a hit it is replaced.
    if (IniValueList* values = current->CurrentKey())
        list = values->mValues;
}

void IniFile::GetKeyNames(std::string_view section, std::vector<std::string>& list)
{
    IniSection* current = SelectIfNamed(section);
    if (current == nullptr)
        return;
    // Names are appended; the caller's vector is not cleared.
    for (const auto& entry : current->mKeys)
        list.push_back(entry.first);
}

void IniFile::GetSectionNames(std::vector<std::string>& list) const
{
    for (const auto& entry : mSections)
        list.push_back(entry.first);
}

int IniFile::NextInt(int defaultValue)
{
    // These continue the current key of the current section without reselecting anything.
    IniValueList* list = mCurrentSection != nullptr ? mCurrentSection->CurrentKey() : nullptr;
    const std::string* value = list != nullptr ? list->Next() : nullptr;
    return value != nullptr ? IniAtoi(*value) : defaultValue;
}

float IniFile::NextFloat(float defaultValue)
{
    IniValueList* list = mCurrentSection != nullptr ? mCurrentSection->CurrentKey() : nullptr;
    const std::string* value = list != nullptr ? list->Next() : nullptr;
    return value != nullptr ? IniAtof(*value) : defaultValue;
}

// ---------------------------------------------------------------------------------------

IniFile& GameIni()
{
    // This is constructed on first use and destroyed at exit, which runs the saving destructor.
    static IniFile gameIni;
    return gameIni;
}

namespace {

// Section and key selection shared by the game-ini getters: the current key, or null.
IniValueList* SelectGameIniKey(std::string_view section, std::string_view key)
{
    IniFile& ini = GameIni();
    // As with SelectSection, a missing named section is created here.
    if (!section.empty())
        ini.SelectSection(Lowered(section));
    if (ini.mCurrentSection == nullptr)
        return nullptr;
    if (!key.empty())
        ini.mCurrentSection->SelectKey(Lowered(key));
    return ini.mCurrentSection->CurrentKey();
}

int HexValue(const std::string& text)
{
    // Characters that are not hex digits count as digit 0 but still shift, so "1g" gives 0x10.
    // Digits beyond eight drop out of the 32-bit value, and "ffffffff" converts to -1.
    uint32_t result = 0;
    for (char c : text) {
        uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        result = (result << 4) + digit;
    }
    return static_cast<int>(result);
}

} // namespace

int GameIniGetInt(std::string_view section, std::string_view key, int index, int defaultValue)
{
    IniValueList* list = SelectGameIniKey(section, key);
    if (list == nullptr)
        return defaultValue;
    // Any index other than -1 positions the cursor directly. For "a,b,c", index 2 reads "c", while
    // an index past the end or below zero returns the default.
    if (index != -1)
        list->mCursor = index;
    const std::string* value = list->Next();
    return value != nullptr ? IniAtoi(*value) : defaultValue;
}

int GameIniGetHex(std::string_view section, std::string_view key, int defaultValue)
{
    IniValueList* list = SelectGameIniKey(section, key);
    const std::string* value = list != nullptr ? list->Next() : nullptr;
    return value != nullptr ? HexValue(*value) : defaultValue;
}

Point GameIniGetPoint(std::string_view section, std::string_view key, const Point& defaultValue)
{
    IniValueList* list = SelectGameIniKey(section, key);
    // At least two unread values are needed. With a key given, the cursor was just rewound, so
    // these are the first two, and any extras are ignored.
    if (list == nullptr || list->Remaining() < 2)
        return defaultValue;
    int x = IniAtoi(*list->Next());
    int y = IniAtoi(*list->Next());
    return Point(x, y);
}

Rect GameIniGetRect(std::string_view section, std::string_view key, const Rect& defaultValue)
{
    IniValueList* list = SelectGameIniKey(section, key);
    // The four values are read in x, y, w, h order.
    if (list == nullptr || list->Remaining() < 4)
        return defaultValue;
    int x = IniAtoi(*list->Next());
    int y = IniAtoi(*list->Next());
    int w = IniAtoi(*list->Next());
    int h = IniAtoi(*list->Next());
    return Rect(x, y, w, h);
}

float GameIniGetFloat(std::string_view section, std::string_view key, float defaultValue)
{
    // Only the next single value is read.
    IniValueList* list = SelectGameIniKey(section, key);
    const std::string* value = list != nullptr ? list->Next() : nullptr;
    return value != nullptr ? IniAtof(*value) : defaultValue;
}

} // namespace Pavo
