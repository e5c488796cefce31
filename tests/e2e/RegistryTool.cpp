// Reads and writes the game's registry values for the whole-program tests, through the same
// registry functions the program uses.
//   registry_tool get NAME          prints the DWORD value, exits 1 when it is missing
//   registry_tool set NAME VALUE    writes a DWORD value
#include "platform/win32/Win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kKey = "SOFTWARE\\Brightleaf\\Lanternmoor";

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "get") == 0) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return 1;
        DWORD type = 0;
        DWORD value = 0;
        DWORD length = sizeof value;
        LONG result = RegQueryValueExA(key, argv[2], nullptr, &type, reinterpret_cast<BYTE*>(&value), &length);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS || type != REG_DWORD)
            return 1;
        std::printf("%ld\n", static_cast<long>(static_cast<int32_t>(value)));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "set") == 0) {
        HKEY key = nullptr;
        DWORD disposition = 0;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                            &disposition) != ERROR_SUCCESS)
            return 1;
        DWORD value = static_cast<DWORD>(std::strtol(argv[3], nullptr, 10));
        LONG result = RegSetValueExA(key, argv[2], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
        return result == ERROR_SUCCESS ? 0 : 1;
    }
    std::fprintf(stderr, "usage: registry_tool get NAME | set NAME VALUE\n");
    return 2;
}
