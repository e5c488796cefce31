// The language table: every on-screen text, looked up by section and key in the wide ini file
// "res\lang.ini".  A missing text answers "???" and is added to the file, so the file collects
// the texts still to translate.  Main thread only.
#pragma once

#include "framework/resources/IniDocument.h"

#include <string>

class Lang
{
public:
    // The table of "res\lang.ini", loaded on first use and destroyed at process exit.
    static Lang* Instance();

    // A table over another file (Instance uses "res\lang.ini").
    explicit Lang(const std::string& path = "res\\lang.ini");

    std::wstring operator()(const std::string& section, const std::string& key);
    bool HasString(const std::string& section, const std::string& key);
    void Reload();

private:
    std::string mPath;
    Pavo::IniDocument<wchar_t> mDocument;
};

void GetLangString(std::wstring& result, const std::string& section, const std::string& key);
