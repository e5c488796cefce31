// fuzz-libs: lanternmoor_game
// One click script of arbitrary bytes: put as the OnClick of an item of a fixed scene (a key, a
// door, a note, a close-up), read when the scene loads through the store, then run as a click
// runs it for a few seconds of updates, and the store emptied. Nothing may crash, leak or recurse
// without end, whatever the script names, nests or leaves out.
#include "framework/app/PavoAppBase.h"
#include "framework/resources/ImageLib.h"
#include "framework/widgets/WidgetManager.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/shell/GameControllerCommon.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

const Picture kPictures[] = {
    {"room/back", 0, 0, 0, 40, 30, 0xFF204060}, {"room/key", 10, 5, 2, 6, 4, 0xFFFF0000},
    {"room/door", 20, 10, 3, 4, 4, 0xFF00FF00}, {"room/door_open", 18, 8, 3, 8, 8, 0x800000FF},
    {"pool/note", 0, 0, 7, 5, 5, 0xFFC0C0C0},
};

// The scene around the script; its items and fields are what scripts are likely to name.
const char* const kHead = R"(<Scene ambient_sounds="">
  <Item name="note"><State name="normal" image="pool/note"/><State name="pool"/></Item>
  <Field name="main" mask="room/">
    <Item name="door" start_state="closed"><State name="closed" image="room/door"/><State name="open"/></Item>
    <Item name="key" start_state="normal"><State name="pool"/><State name="normal" image="room/key"><OnClick>)";
const char* const kTail = R"(</OnClick></State></Item>
  </Field>
  <Field name="close" mask="room/door_open"/>
</Scene>)";

bool SetUpFolder()
{
    namespace fs = std::filesystem;
    static std::string folder;
    std::string pattern = (fs::temp_directory_path() / "pavo-fuzz-action-XXXXXX").string();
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
    static PavoAppBase* app = new PavoAppBase();
    {
        std::ofstream file("data/scenes/fuzz.xml", std::ios::binary | std::ios::trunc);
        file << kHead;
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        file << kTail;
        if (!file)
            return 0;
    }
    QstGameControllerScene* store = QstGameControllerScene::Instance();
    store->mCurrentName = "fuzz";
    QstScene* scene = store->GetCurrentScene();
    if (QstItem* key = scene->FindItem("key"))
        scene->DoCreateAction(key, "key.normal_OnClick", true, true);
    // Four seconds of updates: waits of a few seconds end, nested ones run their end groups.
    for (int i = 0; i < 40; ++i) {
        ++app->mWidgetManager->mUpdateCount;
        scene->Update(0.1f);
    }
    store->ClearStore();
    store->mCurrentName.clear();
    GameControllerCommon::Instance()->ReleaseCurrentLevel();
    GameControllerCommon::Instance()->GetPlayerInfo()->mDiary.clear();
    return 0;
}
