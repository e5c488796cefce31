// Music back-end tests: songs made by sox and oggenc in a folder that is the current folder, a
// file layer with an archive, and the library's view of a channel.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/resources/PakInterface.h"
#include "platform/bass/Bass.h"
#include "platform/win32/WinTime.h"
#include "tests/framework/resources/PakTestSupport.h"
#include "tests/platform/dsound/SoundTestUtil.h"

namespace MusicTest {

// The channel volume (0..100) the library holds for a handle.
inline int ChannelVolume(DWORD handle)
{
    DWORD volume = 999;
    BASS_ChannelGetAttributes(handle, nullptr, &volume, nullptr);
    return static_cast<int>(volume);
}

// Interleaved 16-bit samples of sox's own decode of a file, as raw signed 16-bit.
inline std::vector<int16_t> SoxDecode(const std::string& path, const std::string& scratch)
{
    std::string raw = scratch + "/decoded.raw";
    SoundTest::Run("sox -D '" + path + "' -t raw -e signed-integer -b 16 '" + raw + "'");
    std::vector<uint8_t> bytes = SoundTest::ReadFile(raw);
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

} // namespace MusicTest
