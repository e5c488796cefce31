// The store targets' world: a folder of the process's own as the current directory holding one
// small scene ("data\scenes\room.xml", fields "main", "close" and "mat", a visible group, items
// with two states each) over a generated layer set, an empty language table, and headless
// settings. Removed at exit.
#pragma once

#include "framework/resources/ImageLib.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace QuestFuzz {

// One painted layer: its name (also its path under the layer folder, without ".png"), the position
// and depth written to the index, its size in pixels, and the single ARGB colour that fills every
// pixel.
struct Picture
{
    const char* mName;
    int mX, mY, mDepth, mWidth, mHeight;
    uint32_t mArgb;
};

// These names are the ones the scene's masks and images refer to; "room/_dust_fx" is the only name
// beginning "room/_", the visible group's mask.
const Picture kRoomPictures[] = {
    {"room/back", 0, 0, 0, 40, 30, 0xFF204060},   {"room/key", 10, 5, 2, 6, 4, 0xFFFF0000},
    {"room/door", 20, 10, 3, 4, 4, 0xFF00FF00},   {"room/door_open", 18, 8, 3, 8, 8, 0x800000FF},
    {"room/doormat", 5, 25, 4, 4, 2, 0xFFA0A0A0}, {"room/_dust_fx", 1, 1, 5, 3, 3, 0xFFFFFF00},
};

// The states "taken", "broken" and "gone" have no image, and the door starts in "closed", so items
// begin both with and without a picture.
const char* const kRoomScene = R"(<Scene ambient_sounds="">
  <Field name="main" mask="room/">
    <Item name="key"><State name="normal" image="room/key"/><State name="taken"/></Item>
    <Item name="door" start_state="closed">
      <State name="open" image="room/door_open"/><State name="closed" image="room/door"/>
    </Item>
    <VisibleGroup name="dust" mask="room/_"/>
  </Field>
  <Field name="close" mask="room/door">
    <Item name="latch"><State name="normal" image="room/door"/><State name="broken"/></Item>
  </Field>
  <Field name="mat" mask="room/doormat">
    <Item name="coin"><State name="normal" image="room/doormat"/><State name="gone"/></Item>
  </Field>
</Scene>
)";

// Returns false if the folder cannot be made, a picture fails to save, or the directory change
// fails; the targets call it once, keeping the result in a static.
inline bool SetUpRoomFolder(const char* tag)
{
    namespace fs = std::filesystem;
    // Static so the capture-less exit handler can reach the path.
    static std::string folder;
    std::string pattern = (fs::temp_directory_path() / (std::string("pavo-fuzz-") + tag + "-XXXXXX")).string();
    // mkdtemp fills in the six X's in place, which is why the string's own buffer is passed.
    if (!mkdtemp(pattern.data()))
        return false;
    folder = pattern;
    std::atexit([] {
        std::error_code error;
        fs::remove_all(folder, error);
    });
    const fs::path scenes = fs::path(folder) / "data" / "scenes";
    const fs::path layers = scenes / "room";
    // Names like "room/key" add a second "room" below the layer folder, so the pictures land in
    // data/scenes/room/room/.
    fs::create_directories(layers / "room");
    fs::create_directories(fs::path(folder) / "res");
    fs::create_directories(fs::path(folder) / "registry");
    std::ofstream index(layers / "layers.ini", std::ios::binary);
    index << "[room]\r\n";
    for (const Picture& p : kRoomPictures) {
        // For example, "room/key" gives the line "room/key=10 5 0 0 0 0 2", with CRLF endings like
        // the section line.
        index << p.mName << "=" << p.mX << " " << p.mY << " 0 0 0 0 " << p.mDepth << "\r\n";
        ImageLib::Image image(p.mWidth, p.mHeight);
        for (int i = 0; i < p.mWidth * p.mHeight; ++i)
            image.mBits[i] = p.mArgb;
        if (!ImageLib::SavePng(&image, (layers / (std::string(p.mName) + ".png")).c_str()))
            return false;
    }
    std::ofstream(scenes / "room.xml", std::ios::binary) << kRoomScene;
    // Only a UTF-16 little-endian byte order mark, so the language table holds no entries.
    std::ofstream(fs::path(folder) / "res" / "lang.ini", std::ios::binary) << "\xFF\xFE";
    setenv("PAVO_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    setenv("PAVO_HEADLESS", "1", 1);
    setenv("PAVO_BOX_ANSWER", "ok", 1);
    // The directory changes last, so the game's relative paths such as "data\scenes" and "res"
    // resolve inside the new folder.
    return chdir(folder.c_str()) == 0;
}

} // namespace QuestFuzz
