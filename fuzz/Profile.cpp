// fuzz-libs: lanternmoor_game
// Profile loading over arbitrary bytes: the name scan and the checksum check of a raw file, and
// a profile holding the file's values (under plain names) that must load back with its checksum.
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

bool Plain(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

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

    // The same values under plain names, with a fresh checksum: must load.
    IniDocument<char> parsed;
    {
        std::istringstream in(bytes);
        IniStdIStream stream(&in);
        IniDocument<char>::ReadAll(parsed, stream);
    }
    IniDocument<char> plain;
    for (auto c = parsed.MakeCursor(true, INI_KEY); c != IniDocument<char>::EndCursor(); c.Next()) {
        const std::string& section = parsed.GetSection(c.sectionIndex).name;
        if (Plain(section) && Plain(c.GetName()) && !EqualsNoCase(c.GetName(), "CRC"))
            *plain.AddKey(plain.AddSection(section), c.GetName()).value = c.GetValue();
    }
    *plain.AddKey(plain.AddSection("Main"), "Name").value = WStringToHex(L"Fuzz");
    *plain.AddKey(plain.AddSection("Main"), "CRC").value = IntegerToText(Profiles::Checksum(plain));
    Profiles::SetPerUserFolder((dir / "plain").wstring());
    std::wstring path = Profiles::GetProfilesFolder() + L"profile0.prf";
    IniDocument<char>::SaveFile(path.c_str(), plain);
    Profiles store;
    store.SelectProfile(L"Fuzz");
    if (!store.LoadCurrentProfile())
        std::abort();
    return 0;
}
