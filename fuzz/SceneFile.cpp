// fuzz-libs: lanternmoor_game
// A scene file of arbitrary bytes loaded over a fixed layer set written at start (index and
// pictures): read, its uses linked, its hint ids made, every state of every item drawn outside the
// scene into a small picture, and the scene deleted. Nothing may crash or leak, whatever the file
// holds or lacks.
#include "framework/app/PavoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ImageLib.h"
#include "src/AmbientSound.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstItemStateDraw.h"
#include "src/game/quest/QstScene.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Pavo;

namespace {

struct Picture
{
    const char* mName;
    int mX, mY, mDepth, mWidth, mHeight;
    uint32_t mArgb;
};

// The painted hall every input loads over: names for masks, naming rules and item images.
const Picture kPictures[] = {
    {"room/back", 0, 0, 0, 40, 30, 0xFF204060},   {"room/key", 10, 5, 2, 6, 4, 0xFFFF0000},
    {"room/door", 20, 10, 3, 4, 4, 0xFF00FF00},   {"room/door_open", 18, 8, 3, 8, 8, 0x800000FF},
    {"room/_dust_fx", 1, 1, 5, 3, 3, 0xFFFFFF00}, {"room/exit", 30, 20, 6, 8, 4, 0xFF808080},
    {"pool/note", 0, 0, 7, 5, 5, 0xFFC0C0C0},
};

// A folder of the process's own as the current directory: the scene and its layer set, the
// language table the hint ids write into. Removed at exit.
bool SetUpFolder()
{
    namespace fs = std::filesystem;
    static std::string folder;
    std::string pattern = (fs::temp_directory_path() / "pavo-fuzz-scene-XXXXXX").string();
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = SetUpFolder();
    if (!ready)
        return 0;
    // Images are read through the application; one for the whole run.
    static PavoAppBase* app = new PavoAppBase();
    (void)app;
    {
        std::ofstream file("data/scenes/fuzz.xml", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!file)
            return 0;
    }
    auto scene = std::make_unique<QstScene>("fuzz");
    scene->Load();
    scene->LinkItemUses();
    scene->GenerateItemHintIds();
    MemoryImage target;
    target.CreateBlank(32, 32);
    Graphics g(&target);
    g.mColor = Color(255, 255, 255, 255);
    for (auto& [itemName, item] : scene->mItems) {
        for (auto& [stateName, state] : item->mStates) {
            QstItemStateDraw draw(item, stateName);
            draw.mX = -draw.mWidth / 2;
            draw.Draw(&g);
        }
    }
    scene.reset();
    // Released ambient sets go once their sounds are finished.
    UpdateAmbientSounds(0.01f);
    return 0;
}
