/*
 * Builds paint elements from layers and pic ini text held in memory instead of on disk. The
 * constructor parses each text as one section "p" after lowercasing all of it, then leaves that
 * section current in the pic reader. Make hands both readers to a new element under the folder
 * data/hog/p/. SavedLine has an element save itself into a fresh reader and returns the value
 * written under the element's name.
 */
#include "HogElementFiles.h"

#include "framework/resources/IniFile.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace HogTest {

namespace {

std::string Lower(std::string text)
{
    // Each char is cast to unsigned char first, because std::tolower is undefined for negative
    // values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

} // namespace

ElementFiles::ElementFiles(const std::string& layers, const std::string& pic)
    : mLayers(std::make_unique<Pavo::IniFile>()), mPic(std::make_unique<Pavo::IniFile>())
{
    // The "[p]" header is added before lowercasing, so keys and values reach the reader in lower
    // case whatever case the test wrote.
    mLayers->Parse(Lower("[p]\n" + layers));
    mPic->Parse(Lower("[p]\n" + pic));
    std::vector<std::string> keys;
    mLayers->GetKeyNames("p", keys);
    mPic->SelectSection("p");
}

ElementFiles::~ElementFiles() = default;

std::unique_ptr<Pavo::TPaintElement> ElementFiles::Make(const std::string& name)
{
    return std::make_unique<Pavo::TPaintElement>(name, "data/hog/p/", *mLayers, *mPic, false);
}

std::string SavedLine(const Pavo::TPaintElement& element)
{
    Pavo::IniFile out;
    out.SelectSection("p");
    element.SaveToIni(out);
    return out.GetValueText("p", element.mName);
}

} // namespace HogTest
