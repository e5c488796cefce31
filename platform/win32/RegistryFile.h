// The stored form of one registry key's values.  Internal to the platform layer; a reader of
// outside bytes (fuzzed by fuzz/RegistryFile.cpp).
//
// Layout: the 8 bytes "PAVOREG1", then per value: name length, type, data length (each a
// little-endian uint32), the name (UTF-8) and the data.  String values are kept as UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Pavo::Platform {

struct RegistryValue
{
    std::string name; // as given, compared case-insensitively
    uint32_t type = 0;
    std::string data;
};

constexpr size_t kRegistryMaxNameBytes = 16383 * 3;   // 16383 characters
constexpr size_t kRegistryMaxDataBytes = 1024 * 1024; // generous for settings
constexpr size_t kRegistryMaxValues = 65536;

std::string SerializeRegistryValues(const std::vector<RegistryValue>& values);
// False (and no values) when the bytes are not a well-formed values file.
bool ParseRegistryValues(const std::string& bytes, std::vector<RegistryValue>& values);

} // namespace Pavo::Platform
