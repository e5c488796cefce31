/*
 * Reads and writes the duplicate-file redirect map held by the file layer's PakInterface.
 * LoadCommonFiles and ParseCommonFiles share ReadRedirects, so a map built in memory can be
 * checked against how the file will read back. AddCommonFile runs that check for each new pair,
 * and SaveCommonFiles renders the whole map through CommonFilesText.
 */
#include "framework/resources/CommonFiles.h"

#include "framework/resources/IniFile.h"
#include "framework/resources/PakInterface.h"
#include "platform/win32/AtomicFile.h"
#include "platform/win32/PathResolver.h"

#include <cctype>
#include <vector>

namespace {

std::string AsciiLowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string UpperEveryChar(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// What LoadCommonFiles takes from a loaded ini file.
std::map<std::string, std::string> ReadRedirects(Pavo::IniFile& ini)
{
    std::map<std::string, std::string> redirects;
    std::vector<std::string> keys;
    ini.GetKeyNames("common", keys);
    for (const std::string& key : keys)
        redirects[UpperEveryChar(key)] = UpperEveryChar(ini.GetString("", key, ""));
    return redirects;
}

} // namespace

std::map<std::string, std::string> ParseCommonFiles(std::string_view text)
{
    Pavo::IniFile ini;
    ini.Parse(AsciiLowered(text));
    return ReadRedirects(ini);
}

void LoadCommonFiles()
{
    PakInterface* pak = FindPakInterface();
    if (pak == nullptr)
        return;
    Pavo::IniFile ini;
    ini.Load(kCommonFilesPath);
    // Entries from the file overwrite same-named ones already in the map; any others stay.
    for (auto& [key, value] : ReadRedirects(ini))
        pak->mCommonFileMap[key] = value;
}

bool AddCommonFile(const std::string& kept, const std::string& duplicate)
{
    PakInterface* pak = FindPakInterface();
    if (pak == nullptr)
        return false;
    const std::string keptName = NormalizePakName(kept);
    const std::string duplicateName = NormalizePakName(duplicate);
    // A kept name that is itself redirected would form a chain, so it is refused; an existing
    // redirect for the duplicate is overwritten.
    if (pak->mCommonFileMap.count(keptName) != 0)
        return false;
    // The one line this redirect adds must come back exactly, and on its own.
    std::map<std::string, std::string> single{{duplicateName, keptName}};
    // Renders the pair as file text and parses it again; any difference means the saved file would
    // produce a different map, so nothing is recorded.
    if (ParseCommonFiles(CommonFilesText(single)) != single)
        return false;
    pak->mCommonFileMap[duplicateName] = keptName;
    return true;
}

std::string CommonFilesText(const std::map<std::string, std::string>& redirects)
{
    std::string text = "[common]\n";
    for (const auto& [duplicate, kept] : redirects)
        text += duplicate + "=" + kept + "\n";
    return text;
}

bool SaveCommonFiles()
{
    PakInterface* pak = FindPakInterface();
    if (pak == nullptr)
        return false;
    // Text mode on the disk: every line feed is preceded by a carriage return.
    std::string bytes;
    // E.g. "[common]\nA=B\n" becomes "[common]\r\nA=B\r\n".
    for (char c : CommonFilesText(pak->mCommonFileMap)) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return Pavo::Platform::WriteFileAtomic(Pavo::Platform::ResolveAnsiPath(kCommonFilesPath), bytes);
}
