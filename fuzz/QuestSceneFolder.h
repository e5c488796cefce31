// The painted hall the quest fuzz targets load their scenes over: a folder of the process's own as
// the current directory, holding the layer set "data\scenes\fuzz\" (index and pictures), an empty
// language table and the settings folders. Removed at exit.
#pragma once

#include "framework/resources/ImageLib.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace FuzzQuest {

struct Picture
{
    const char* mName;
    int mX, mY, mDepth, mWidth, mHeight;
    uint32_t mArgb;
};

// Names for masks, naming rules and item images.
inline const Picture kPictures[] = {
    {"room/back", 0, 0, 0, 40, 30, 0xFF204060},   {"room/key", 10, 5, 2, 6, 4, 0xFFFF0000},
    {"room/door", 20, 10, 3, 4, 4, 0xFF00FF00},   {"room/door_open", 18, 8, 3, 8, 8, 0x800000FF},
    {"room/_dust_fx", 1, 1, 5, 3, 3, 0xFFFFFF00}, {"room/exit", 30, 20, 6, 8, 4, 0xFF808080},
    {"pool/note", 0, 0, 7, 5, 5, 0xFFC0C0C0},
};

// Once per process; false when the folder cannot be made.
inline bool SetUpFolder(const char* prefix)
{
    namespace fs = std::filesystem;
    static std::string folder;
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return false;
    folder = pattern;
    std::atexit([] {
        std::error_code error;
        fs::remove_all(folder, error);
    });
    const fs::path layers = fs::path(folder) / "data" / "scenes" / "fuzz";
    fs::create_directories(layers / "room");
    fs::create_directories(layers / "pool");
    fs::create_directories(fs::path(folder) / "res");
    fs::create_directories(fs::path(folder) / "registry");
    std::ofstream index(layers / "layers.ini", std::ios::binary);
    index << "[fuzz]\r\n";
    for (const Picture& p : kPictures) {
        index << p.mName << "=" << p.mX << " " << p.mY << " 0 0 0 0 " << p.mDepth << "\r\n";
        ImageLib::Image image(p.mWidth, p.mHeight);
        for (int i = 0; i < p.mWidth * p.mHeight; ++i)
            image.mBits[i] = p.mArgb;
        if (!ImageLib::SavePng(&image, (layers / (std::string(p.mName) + ".png")).c_str()))
            return false;
    }
    std::ofstream(fs::path(folder) / "res" / "lang.ini", std::ios::binary) << "\xFF\xFE";
    setenv("PAVO_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    setenv("PAVO_HEADLESS", "1", 1);
    return chdir(folder.c_str()) == 0;
}

} // namespace FuzzQuest
