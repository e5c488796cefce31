#include "src/Lang.h"

#include "framework/base/StrUtil.h"
#include "framework/log/ProcessLog.h"

#include <cstdlib>

using namespace Pavo;

namespace {

Lang* gLang = nullptr;

void DestroyLang()
{
    delete gLang;
    gLang = nullptr;
}

} // namespace

Lang* Lang::Instance()
{
    if (!gLang) {
        gLang = new Lang();
        std::atexit(DestroyLang);
    }
    return gLang;
}

Lang::Lang(const std::string& path) : mPath(path)
{
    IniDocument<wchar_t>::LoadFile(mPath.c_str(), mDocument);
}

void Lang::Reload()
{
    mDocument.Clear();
    IniDocument<wchar_t>::LoadFile(mPath.c_str(), mDocument);
}

bool Lang::HasString(const std::string& section, const std::string& key)
{
    return mDocument.HasKey(StringToWString(section), AnsiToWString(key));
}

std::wstring Lang::operator()(const std::string& section, const std::string& key)
{
    if (key.empty())
        return std::wstring();
    // The section is widened byte for byte, the key through the ANSI code page.
    std::wstring wideSection = StringToWString(section);
    std::wstring wideKey = AnsiToWString(key);
    auto found = mDocument.Find(wideSection, wideKey);
    if (found != IniDocument<wchar_t>::EndCursor())
        return found.GetValue();

    PLOG_INFO("Lang string not found: [\"%s\"][\"%s\"] in \"%s\"", section.c_str(), key.c_str(),
              mPath.c_str());
    *mDocument.AddKey(mDocument.AddSection(wideSection), wideKey).value = L"???";
    // Written to the disk also when the table came from an archive: the file collects misses.
    IniDocument<wchar_t>::SaveFile(mPath.c_str(), mDocument);
    return L"???";
}

void GetLangString(std::wstring& result, const std::string& section, const std::string& key)
{
    result = (*Lang::Instance())(section, key);
}
