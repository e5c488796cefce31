// The profile's lists of another section's entries ([Main] Pools names the [Pools] entries,
// [Main] Notebook the [Notebook] ones): what to load, whatever the list says.
#pragma once

#include <string>
#include <vector>

namespace Pavo {

struct ListedEntry
{
    // The key's own spelling when the section has one, else the list's.
    std::string mName;
    // The section holds an entry under this name.
    bool mHasEntry = false;
};

// The names the list at [listSection] listKey gives, in its order and each once without regard to
// ASCII case, then the section's entries the list leaves out: a hand edit or a cut list must not
// lose what they hold, so they are read all the same (logged, as "Saved <what>", when they hold
// something). The empty name is never taken from the list; an empty key is read unlogged.
std::vector<ListedEntry> ListedProfileEntries(const char* listSection, const char* listKey,
                                              const char* section, const char* what);

} // namespace Pavo
