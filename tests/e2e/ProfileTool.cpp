// Reads and writes the game's player profiles for the whole-program tests, through the game's own
// profile store, so a test can prepare a starting profile and check what a run left behind.
// The store lives in the game's per-user folder ("$XDG_DATA_HOME/Lanternmoor"), or in DIR with
// --folder DIR before the command. Names and values are UTF-8 on the command line.
//   profile_tool create NAME              makes the profile (when missing), makes it the current
//                                         one and writes its file and "settings.ini"
//   profile_tool select NAME              makes an existing profile current in "settings.ini"
//   profile_tool current                  prints the current profile's name (exit 1: none)
//   profile_tool list                     prints every profile's name, one a line
//   profile_tool file [NAME]              prints the path of the profile's file
//   profile_tool hex NAME                 prints the name as the profile file stores it
//   profile_tool get SECTION KEY          prints the current profile's value (exit 1: missing)
//   profile_tool set SECTION KEY VALUE    writes it into the current profile's file
//   profile_tool field SCENE FIELD        prints the field's saved state in the scene's state
//                                         (exit 1: the scene or field has none)
// "get", "set", "field" and "file" act on another profile with --profile NAME (before the
// command); "settings.ini" then keeps naming the current one. Only the game ini's defaults are
// never read: "get" reports what the profile itself holds.
#include "framework/app/PavoAppBase.h"
#include "framework/base/StrUtil.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Win32.h"
#include "src/Profiles.h"

#include <tinyxml.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kProductFolder = "Lanternmoor";
const char* const kScenesSection = "Scenes";

std::wstring FromUtf8(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string ToUtf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr,
                            nullptr);
    return out;
}

int Usage()
{
    std::fprintf(stderr, "usage: profile_tool [--folder DIR] [--profile NAME] create NAME | select NAME | current | "
                         "list | file [NAME] | hex NAME | get SECTION KEY | set SECTION KEY VALUE | "
                         "field SCENE FIELD\n");
    return 2;
}

// The profile file of the current profile, found by the name its [Main] "Name" holds.
std::wstring FileOf(const std::wstring& name)
{
    const std::wstring folder = Profiles::GetProfilesFolder();
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"*.prf").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return std::wstring();
    std::wstring found;
    const std::string hex = Pavo::WStringToHex(name);
    do {
        Pavo::IniDocument<char> doc;
        const std::wstring path = folder + data.cFileName;
        if (!Pavo::IniDocument<char>::LoadFile(path.c_str(), doc))
            continue;
        auto c = doc.Find("Main", "Name");
        // The store keeps the file that sorts first when two name the same player.
        if (c != Pavo::IniDocument<char>::EndCursor() && c.GetValue() == hex &&
            (found.empty() || path < found))
            found = path;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return found;
}

// The <Field name="FIELD"> element of a scene's saved state, printed as XML.
int PrintFieldState(Profiles& store, const std::string& scene, const std::string& field)
{
    if (!store.HasValue(kScenesSection, scene))
        return 1;
    TiXmlDocument doc;
    doc.Parse(store.GetString(kScenesSection, scene).c_str());
    TiXmlElement* root = doc.FirstChildElement("Scene");
    if (doc.Error() || !root) {
        std::fprintf(stderr, "the saved state of \"%s\" is not a scene's XML\n", scene.c_str());
        return 1;
    }
    for (TiXmlElement* e = root->FirstChildElement("Field"); e; e = e->NextSiblingElement("Field")) {
        const char* name = e->Attribute("name");
        if (name && field == name) {
            TiXmlPrinter printer;
            printer.SetStreamPrinting();
            e->Accept(&printer);
            std::printf("%s\n", printer.CStr());
            return 0;
        }
    }
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::wstring folder;
    std::wstring other;
    bool hasOther = false;
    while (args.size() >= 2 && (args[0] == "--folder" || args[0] == "--profile")) {
        if (args[0] == "--folder") {
            folder = FromUtf8(args[1]);
        } else {
            other = FromUtf8(args[1]);
            hasOther = true;
        }
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty())
        return Usage();
    const std::string command = args[0];
    const size_t count = args.size() - 1;

    if (command == "hex" && count == 1) {
        std::printf("%s\n", Pavo::WStringToHex(FromUtf8(args[1])).c_str());
        return 0;
    }

    if (folder.empty()) {
        std::wstring appData = Pavo::ApplicationFolder(CSIDL_APPDATA);
        if (appData.empty()) {
            std::fprintf(stderr, "no per-user folder (set XDG_DATA_HOME or pass --folder)\n");
            return 1;
        }
        folder = appData + L"/" + FromUtf8(kProductFolder);
    }
    Profiles::SetPerUserFolder(folder);
    // No defaults: a value is reported only when the profile itself holds it.
    Profiles::SetGameIniPath(std::string());
    Profiles store;

    if (command == "create" && count == 1) {
        const std::wstring name = FromUtf8(args[1]);
        if (name.empty())
            return Usage();
        if (!store.HasProfile(name))
            store.CreateProfile(name);
        store.SelectProfile(name);
        if (!store.LoadCurrentProfile()) {
            std::fprintf(stderr, "the profile \"%s\" cannot be read\n", args[1].c_str());
            return 1;
        }
        store.SaveAll(); // the profile's file and "settings.ini" naming it
        return 0;
    }
    if (command == "select" && count == 1) {
        const std::wstring name = FromUtf8(args[1]);
        if (!store.HasProfile(name)) {
            std::fprintf(stderr, "no profile \"%s\"\n", args[1].c_str());
            return 1;
        }
        store.SelectProfile(name);
        store.LoadCurrentProfile();
        store.SaveAll();
        return 0;
    }
    if (command == "list" && count == 0) {
        std::vector<std::wstring> names;
        store.GetProfileNames(names);
        for (const std::wstring& name : names)
            std::printf("%s\n", ToUtf8(name).c_str());
        return 0;
    }
    if (command == "current" && count == 0) {
        const std::wstring name = store.GetCurrentProfileName();
        if (name.empty())
            return 1;
        std::printf("%s\n", ToUtf8(name).c_str());
        return 0;
    }

    if (hasOther) {
        if (!store.HasProfile(other)) {
            std::fprintf(stderr, "no profile \"%s\"\n", ToUtf8(other).c_str());
            return 1;
        }
        store.SelectProfile(other);
    }
    const std::wstring current = store.GetCurrentProfileName();
    if (command == "file" && count <= 1) {
        const std::wstring path = FileOf(count == 1 ? FromUtf8(args[1]) : current);
        if (path.empty())
            return 1;
        std::printf("%s\n", Pavo::Platform::ResolveWidePath(path.c_str()).c_str());
        return 0;
    }
    if (current.empty() || !store.LoadCurrentProfile()) {
        std::fprintf(stderr, "no current profile that can be read\n");
        return 1;
    }
    if (command == "get" && count == 2) {
        if (!store.HasValue(args[1], args[2]))
            return 1;
        std::printf("%s\n", store.GetString(args[1], args[2]).c_str());
        return 0;
    }
    if (command == "set" && count == 3) {
        store.SetValue(args[1], args[2], args[3]);
        store.SaveCurrentProfile(); // with its checksum, as the game writes it
        return 0;
    }
    if (command == "field" && count == 2)
        return PrintFieldState(store, args[1], args[2]);
    return Usage();
}
