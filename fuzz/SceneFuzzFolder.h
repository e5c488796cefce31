// What the scene targets share: a folder of the process's own as the current directory holding the
// layer set "data\scenes\<scene>\" of a few flat pictures, an empty language table (hint ids write
// into it) and headless settings. Removed at exit.
#pragma once

#include "framework/resources/ImageLib.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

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
    // The minigames' layers: a safe, a buro and a door lock.
    {"safe/back", 0, 0, 8, 40, 30, 0xFF303840},   {"safe/r", 15, 10, 9, 10, 10, 0x80C0C0C0},
    {"safe/00_ac", 18, 1, 9, 4, 4, 0xFFFFE080},   {"safe/01_ac", 24, 3, 9, 4, 4, 0xFFFFE080},
    {"safe/02_ac", 27, 8, 9, 4, 4, 0xFFFFE080},   {"safe/03_ac", 27, 15, 9, 4, 4, 0xFFFFE080},
    {"safe/04_ac", 24, 20, 9, 4, 4, 0xFFFFE080},  {"safe/05_ac", 18, 23, 9, 4, 4, 0xFFFFE080},
    {"safe/06_ac", 12, 20, 9, 4, 4, 0xFFFFE080},  {"safe/07_ac", 9, 15, 9, 4, 4, 0xFFFFE080},
    {"safe/08_ac", 9, 8, 9, 4, 4, 0xFFFFE080},    {"safe/09_ac", 12, 3, 9, 4, 4, 0xFFFFE080},
    {"buro/round/round", 5, 5, 10, 20, 20, 0xFFA08060},
    {"buro/round/01_ac", 7, 7, 11, 4, 4, 0xFFFF8080},  {"buro/round/01_put", 7, 7, 12, 4, 4, 0xFF802020},
    {"buro/round/02_ac", 17, 7, 11, 4, 4, 0xFF80FF80}, {"buro/round/02_put", 17, 7, 12, 4, 4, 0xFF208020},
    {"buro/round/03_ac", 7, 17, 11, 4, 4, 0xFF8080FF}, {"buro/round/03_put", 7, 17, 12, 4, 4, 0xFF202080},
    {"buro/round/04_ac", 17, 17, 11, 4, 4, 0x40FFFF80}, {"buro/round/04_put", 17, 17, 12, 4, 4, 0xFF808020},
    {"lock/round", 10, 10, 13, 12, 12, 0xFFA0A0C0}, {"lock/hairpin", 14, 6, 15, 3, 12, 0xFFE0E0E0},
    {"lock/arrow", 15, 0, 14, 2, 12, 0xFFFF4040},   {"lock/01", 2, 26, 14, 3, 3, 0xFF40FF40},
    {"lock/02", 6, 26, 14, 3, 3, 0xFF40FF40},       {"lock/03", 10, 26, 14, 3, 3, 0xFF40FF40},
    {"lock/04", 14, 26, 14, 3, 3, 0xFF40FF40},
    // A lock15 (tiles, knobs with key bows, the backs), a spy glass and a puzzle of three parts.
    {"l15/back_clear", 0, 0, 16, 12, 12, 0xFF101010}, {"l15/back_redy", 0, 0, 18, 12, 12, 0x80808080},
    {"l15/01", 0, 0, 17, 4, 4, 0xFF204040},
    {"l15/02", 4, 0, 17, 4, 4, 0xFF384040},
    {"l15/03", 8, 0, 17, 4, 4, 0xFF504040},
    {"l15/04", 0, 4, 17, 4, 4, 0xFF684040},
    {"l15/05", 4, 4, 17, 4, 4, 0xFF804040},
    {"l15/06", 8, 4, 17, 4, 4, 0xFF984040},
    {"l15/07", 0, 8, 17, 4, 4, 0xFFB04040},
    {"l15/08", 4, 8, 17, 4, 4, 0xFFC84040},
    {"l15/09", 8, 8, 17, 4, 4, 0xFFE04040},
    {"l15/zamok_01/round_01", 2, 2, 19, 4, 4, 0xFFC0C0C0}, {"l15/zamok_01/key_01", 3, 3, 20, 2, 2, 0xFFE0C040},
    {"l15/zamok_02/round_02", 6, 2, 19, 4, 4, 0xFFC0C0C0}, {"l15/zamok_02/key_02", 7, 3, 20, 2, 2, 0xFFE0C040},
    {"l15/zamok_03/round_03", 2, 6, 19, 4, 4, 0xFFC0C0C0}, {"l15/zamok_03/key_03", 3, 7, 20, 2, 2, 0xFFE0C040},
    {"l15/zamok_04/round_04", 6, 6, 19, 4, 4, 0xFFC0C0C0}, {"l15/zamok_04/key_04", 7, 7, 20, 2, 2, 0xFFE0C040},
    {"spy/_back_01", 0, 0, 21, 20, 15, 0xFFFF0000}, {"spy/_ramka", 0, 0, 22, 8, 8, 0x80C0A060},
    {"spy/_blik", 0, 0, 23, 4, 3, 0x80FFFFFF},     {"spy/_riski", 1, 1, 24, 6, 6, 0xFF202020},
    {"puz/redy", 20, 0, 25, 20, 30, 0xFF404040},   {"puz/parts/01", 0, 0, 26, 5, 5, 0xFFFF0000},
    {"puz/parts/02", 5, 0, 27, 5, 5, 0x8000FF00},  {"puz/parts/03", 0, 5, 28, 5, 5, 0xFF0000FF},
};

// The fuzz hall's pictures followed by every painted layer of the sample game's scenes that the
// hall does not name (layer sets "data/scenes/<scene>/layers.ini" of the generated program
// folder), each a flat picture of at most 6 x 6 at its place and depth.
inline std::vector<Picture> WithSamplePictures(const std::string& gameDir)
{
    static std::deque<std::string> names;
    std::vector<Picture> pictures(std::begin(kHallPictures), std::end(kHallPictures));
    std::set<std::string> taken;
    for (const Picture& p : pictures)
        taken.insert(p.mName);
    for (const char* scene : {"hall", "gallery", "workshop"}) {
        std::ifstream index(gameDir + "/data/scenes/" + scene + "/layers.ini", std::ios::binary);
        for (std::string line; std::getline(index, line);) {
            const size_t equals = line.find('=');
            if (line.empty() || line[0] == '[' || equals == std::string::npos)
                continue;
            int x = 0, y = 0, width = 0, height = 0, unused = 0, alpha = 0, depth = 0;
            if (std::sscanf(line.c_str() + equals + 1, "%d %d %d %d %d %d %d", &x, &y, &width, &height,
                            &unused, &alpha, &depth) != 7)
                continue;
            const std::string name = line.substr(0, equals);
            if (!taken.insert(name).second)
                continue;
            names.push_back(name);
            const uint32_t shade = static_cast<uint32_t>(std::hash<std::string>()(name)) & 0xFFFFFFu;
            pictures.push_back({names.back().c_str(), x, y, depth, std::clamp(width, 1, 6),
                                std::clamp(height, 1, 6),
                                (static_cast<uint32_t>(alpha & 0xFF) << 24) | shade});
        }
    }
    return pictures;
}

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

// The sample game's scenes from the generated program folder, files and layer sets, beside the
// fuzz scenes of the current folder (made by SetUpSceneFolder), with the popup frame's layout.
inline bool CopySampleScenes(const std::string& gameDir)
{
    namespace fs = std::filesystem;
    const fs::path game(gameDir);
    std::error_code error;
    for (const char* scene : {"hall", "gallery", "workshop"}) {
        const fs::path from = game / "data" / "scenes";
        fs::copy(from / scene, fs::path("data") / "scenes" / scene, fs::copy_options::recursive, error);
        fs::copy_file(from / (std::string(scene) + ".xml"),
                      fs::path("data") / "scenes" / (std::string(scene) + ".xml"), error);
        if (error)
            return false;
    }
    if (fs::exists(game / "data" / "gui" / "ramka")) {
        fs::create_directories(fs::path("data") / "gui", error);
        fs::copy(game / "data" / "gui" / "ramka", fs::path("data") / "gui" / "ramka",
                 fs::copy_options::recursive, error);
    }
    return !error;
}

} // namespace SceneFuzz
