// The user's home folder on the host.  Internal to the platform layer.
#pragma once

#include <string>

namespace Pavo::Platform {

// $HOME when it is an absolute path, else the password database's entry, else "/tmp".
std::string HomeDir();

} // namespace Pavo::Platform
