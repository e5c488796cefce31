// The record a registered message travels in between instances: "PAVOMSG1", the name's length
// (16 bits, little-endian) and UTF-8 bytes, then wParam and lParam (64 bits each, little-endian).
// Numbers only: a pointer means nothing in another process.  Internal to the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Pavo::Platform {

constexpr size_t kBroadcastNameMax = 255;
constexpr size_t kBroadcastRecordMax = 8 + 2 + kBroadcastNameMax + 16;

std::string WriteBroadcastRecord(const std::string& name, uint64_t wParam, uint64_t lParam);
// False for anything but one whole record with a name of 1 to 255 bytes.
bool ParseBroadcastRecord(const uint8_t* data, size_t size, std::string* name, uint64_t* wParam,
                          uint64_t* lParam);

} // namespace Pavo::Platform
