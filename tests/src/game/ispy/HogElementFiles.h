// Paint elements built from layers.ini and pic.ini text held in memory.
#pragma once

#include "src/game/ispy/TPaintElement.h"

#include <memory>
#include <string>

namespace HogTest {

// Both ini texts in memory with the section "p" current, as the picture hands them to an element.
// (Defined in a unit of its own: the ini reader's header clashes with the profile's.)
class ElementFiles
{
public:
    explicit ElementFiles(const std::string& layers, const std::string& pic = std::string());
    ~ElementFiles();
    // Deferred loading: the element's frames wait in PendingFrameImages until a test fills them.
    std::unique_ptr<Pavo::TPaintElement> Make(const std::string& name);

private:
    std::unique_ptr<Pavo::IniFile> mLayers;
    std::unique_ptr<Pavo::IniFile> mPic;
};

// The value SaveToIni writes for the element into a section "p".
std::string SavedLine(const Pavo::TPaintElement& element);

} // namespace HogTest
