// The user's folders on the host.  Internal to the platform layer.
#pragma once

#include <string>

namespace Pavo::Platform {

// $HOME when it is an absolute path, else the password database's entry, else "/tmp".
std::string HomeDir();

// The user's private runtime folder: $XDG_RUNTIME_DIR, else /tmp/pavo-<uid> made private; empty
// when that folder exists but is not the user's own private folder.
std::string RuntimeFolder();

} // namespace Pavo::Platform
