// Whole files as bytes for the generator's writers; each reports a failure on stderr.
#pragma once

#include <string>

namespace ContentGen {

bool ReadWholeFile(const std::string& path, std::string& bytes);
bool WriteWholeFile(const std::string& path, const std::string& bytes);

} // namespace ContentGen
