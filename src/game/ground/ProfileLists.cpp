/*
 * Builds the load order for a profile list: the list's names first, each taken once and matched to
 * the section's keys, then every section key the list leaves out, logged when its value is not
 * empty.
 */
#include "src/game/ground/ProfileLists.h"

#include "framework/base/StringTokenizer.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/IniDocument.h"
#include "src/Profiles.h"

#include <set>

namespace Pavo {

std::vector<ListedEntry> ListedProfileEntries(const char* listSection, const char* listKey,
                                              const char* section, const char* what)
{
    Profiles* profiles = Profiles::Instance();
    // Key names as the profile document matches them, without regard to case.
    std::vector<std::string> keyList;
    profiles->GetKeyNames(section, keyList);
    // Compares without ASCII case, so a list name "pool1" finds the key "Pool1" and the entry
    // takes the key's spelling.
    const std::set<std::string, IniLessNoCase<char>> keys(keyList.begin(), keyList.end());
    // Shared by both passes: a name listed twice, or a key the list already gave, is skipped.
    std::set<std::string, IniLessNoCase<char>> taken;
    std::vector<ListedEntry> entries;
    if (profiles->HasValue(listSection, listKey)) {
        StringTokenizer names = profiles->GetValueList(listSection, listKey);
        std::string name;
        while (names.NextToken(name)) {
            if (name.empty() || !taken.insert(name).second)
                continue;
            const auto key = keys.find(name);
            // A name with no key still becomes an entry, with mHasEntry false.
            entries.push_back({key != keys.end() ? *key : name, key != keys.end()});
        }
    }
    const std::string file = profiles->GetCurrentProfileFile();
    for (const std::string& name : keyList) {
        if (!taken.insert(name).second)
            continue;
        if (!name.empty() && !profiles->GetString(section, name).empty()) {
            PLOG_ERROR(
                "Saved %s \"%s\" is not named in [%s] \"%s\"; it is loaded all the same (\"%s [%s] %s\")",
                what, name.c_str(), listSection, listKey, file.c_str(), section, name.c_str());
        }
        entries.push_back({name, true});
    }
    return entries;
}

} // namespace Pavo
