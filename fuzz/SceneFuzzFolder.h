// What the scene targets share: a folder of the process's own as the current directory holding the
// layer set "data\scenes\<scene>\" of a few flat pictures, an empty language table (hint ids write
// into it) and headless settings. Removed at exit.
#pragma once

#include "framework/resources/ImageLib.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace SceneFuzz {

struct Picture
{
    const char* mName;
    int mX, mY, mDepth, mWidth, mHeight;
    uint32_t mArgb;
};

// The painted hall: names for masks, naming rules and item images.
inline const Picture kHallPictures[] = {
    {"room/back", 0, 0, 0, 40, 30, 0xFF204060},   {"room/key", 10, 5, 2, 6, 4, 0xFFFF0000},
    {"room/door", 20, 10, 3, 4, 4, 0xFF00FF00},   {"room/door_open", 18, 8, 3, 8, 8, 0x800000FF},
    {"room/_dust_fx", 1, 1, 5, 3, 3, 0xFFFFFF00}, {"room/exit", 30, 20, 6, 8, 4, 0xFF808080},
    {"pool/note", 0, 0, 7, 5, 5, 0xFFC0C0C0},     {"room/doormat", 5, 25, 4, 4, 2, 0xFFA0A0A0},
};

inline bool SetUpSceneFolder(const char* tag, const std::string& scene, const Picture* pictures = kHallPictures,
                             size_t count = std::size(kHallPictures))
{
    namespace fs = std::filesystem;
    static std::string folder;
    std::string pattern = (fs::temp_directory_path() / (std::string("pavo-fuzz-") + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return false;
    folder = pattern;
    std::atexit([] {
        std::error_code error;
        fs::remove_all(folder, error);
    });
    const fs::path layers = fs::path(folder) / "data" / "scenes" / scene;
    fs::create_directories(fs::path(folder) / "res");
    fs::create_directories(fs::path(folder) / "registry");
    fs::create_directories(layers);
    std::ofstream index(layers / "layers.ini", std::ios::binary);
    index << "[" << scene << "]\r\n";
    for (size_t n = 0; n < count; ++n) {
        const Picture& p = pictures[n];
        index << p.mName << "=" << p.mX << " " << p.mY << " 0 0 0 0 " << p.mDepth << "\r\n";
        const fs::path file = layers / (std::string(p.mName) + ".png");
        fs::create_directories(file.parent_path());
        ImageLib::Image image(p.mWidth, p.mHeight);
        for (int i = 0; i < p.mWidth * p.mHeight; ++i)
            image.mBits[i] = p.mArgb;
        if (!ImageLib::SavePng(&image, file.c_str()))
            return false;
    }
    std::ofstream(fs::path(folder) / "res" / "lang.ini", std::ios::binary) << "\xFF\xFE";
    setenv("PAVO_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    setenv("PAVO_HEADLESS", "1", 1);
    return chdir(folder.c_str()) == 0;
}

// The store targets' room: fields "main", "close" and "mat", a visible group, items with two
// states each, written as "data\scenes\room.xml" over the hall pictures.
inline const char* const kRoomScene = R"(<Scene ambient_sounds="">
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

inline bool SetUpRoomFolder(const char* tag)
{
    if (!SetUpSceneFolder(tag, "room"))
        return false;
    std::ofstream("data/scenes/room.xml", std::ios::binary) << kRoomScene;
    return true;
}

} // namespace SceneFuzz
