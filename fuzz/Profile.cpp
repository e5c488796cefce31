// fuzz-libs: lanternmoor_game
// Profile loading over arbitrary bytes: the name scan and the checksum check of a raw file, and
// a profile given the file's sections, keys and values, and the bytes themselves as a diary name
// and its value, saved through the store: a new store must load it (its checksum matching) and
// read every value back under its name.
#include "framework/base/StrUtil.h"
#include "src/Profiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace Pavo;
namespace fs = std::filesystem;

namespace {

// The scratch folder, removed when the process ends.
struct ScratchFolder
{
    fs::path path;
    ~ScratchFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

const fs::path& Folder()
{
    static const ScratchFolder dir{[] {
        fs::path d = fs::temp_directory_path() / ("pavo-fuzz-profile-" + std::to_string(::getpid()));
        fs::create_directories(d / "raw" / "profiles");
        fs::create_directories(d / "plain" / "profiles");
        Profiles::SetGameIniPath((d / "game.ini").string());
        ::setenv("PAVO_BOX_ANSWER", "ok", 1);
        ::setenv("PAVO_HEADLESS", "1", 1);
        return d;
    }()};
    return dir.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path& dir = Folder();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // The raw file: scanned for its name, loaded and checked (a damaged one is moved aside, so the
    // folder starts empty each time).
    std::error_code ignored;
    fs::remove_all(dir / "raw" / "profiles", ignored);
    fs::create_directories(dir / "raw" / "profiles");
    std::ofstream(dir / "raw" / "profiles" / "profile0.prf", std::ios::binary) << bytes;
    Profiles::SetPerUserFolder((dir / "raw").wstring());
    {
        Profiles store;
        std::vector<std::wstring> names;
        store.GetProfileNames(names);
        for (const std::wstring& name : names) {
            store.SelectProfile(name);
            store.LoadCurrentProfile();
            std::vector<std::string> keys;
            store.GetKeyNames("Main", keys);
        }
    }

    // Everything the file held, under the names it held them (the store's own keys aside), and
    // the raw bytes as a diary name: set and saved by one store, read back by the next.
    IniDocument<char> parsed;
    {
        std::istringstream in(bytes);
        IniStdIStream stream(&in);
        IniDocument<char>::ReadAll(parsed, stream);
    }
    struct Entry
    {
        std::string section, key, value;
    };
    std::vector<Entry> entries;
    for (auto c = parsed.MakeCursor(true, INI_KEY); c != IniDocument<char>::EndCursor(); c.Next()) {
        const std::string& section = parsed.GetSection(c.sectionIndex).name;
        const bool own = EqualsNoCase(section, "Main") && EqualsNoCase(c.GetName(), "Name");
        if (!own && !EqualsNoCase(c.GetName(), "CRC"))
            entries.push_back({section, c.GetName(), c.GetValue()});
    }
    entries.push_back({"Notebook", bytes, bytes});
    fs::remove_all(dir / "plain", ignored);
    fs::create_directories(dir / "plain" / "profiles");
    Profiles::SetPerUserFolder((dir / "plain").wstring());
    std::vector<std::string> values;
    {
        Profiles store;
        store.PreloadProfiles();
        store.CreateProfile(L"Fuzz");
        store.SelectProfile(L"Fuzz");
        for (const Entry& e : entries)
            store.SetValue(e.section, e.key, e.value);
        // Names equal but for letter case share one value: the last one set.
        for (const Entry& e : entries)
            values.push_back(store.GetString(e.section, e.key));
        if (!store.SaveCurrentProfile())
            std::abort();
    }
    Profiles store;
    store.PreloadProfiles();
    store.SelectProfile(L"Fuzz");
    if (!store.LoadCurrentProfile())
        std::abort();
    for (size_t i = 0; i < entries.size(); ++i)
        if (store.GetString(entries[i].section, entries[i].key) != values[i])
            std::abort();
    return 0;
}
