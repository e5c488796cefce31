// fuzz-libs: lanternmoor_game
// A saved field state of arbitrary bytes, as a profile holds it, loaded into the fields of a fixed
// scene (two fields, groups over painted layers, items in states) through the scene's own error
// path; then saved again, its groups set in play, and the scene deleted. Nothing may crash or
// leak; a group the field lacks stops the loading.
#include "framework/app/PavoAppBase.h"
#include "framework/resources/ImageLib.h"
#include "src/AmbientSound.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstXmlElement.h"

#include <tinyxml.h>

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
    std::string pattern = (fs::temp_directory_path() / "pavo-fuzz-field-XXXXXX").string();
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

const char kScene[] = R"(<Scene ambient_sounds="fuzz">
  <Field name="main" mask="room/">
    <Item name="key"><State name="normal" image="room/key"/><State name="taken"/></Item>
    <Item name="door" start_state="closed">
      <State name="closed" image="room/door" exit="room/exit"/>
      <State name="open" image="room/door_open"/>
    </Item>
    <VisibleGroup name="dust" mask="room/_"/>
    <VisibleGroup name="doors" mask="room/door"/>
    <VisibleGroup name="none" mask="nothing/"/>
  </Field>
  <Field name="pool" mask="pool/"/>
</Scene>)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = SetUpFolder() && static_cast<bool>(std::ofstream("data/scenes/fuzz.xml") << kScene);
    if (!ready)
        return 0;
    // Images are read through the application; one for the whole run.
    static PavoAppBase* app = new PavoAppBase();
    (void)app;
    auto scene = std::make_unique<QstScene>("fuzz");
    if (!scene->Load())
        return 0;
    scene->Prepare();
    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument doc;
    if (QstScene::ParseBoundedXml(doc, text.c_str()) && doc.RootElement()) {
        QstXmlElement root(doc.RootElement(), QstXmlErrorHandler(scene.get(), &QstScene::OnXmlError));
        for (auto& [name, field] : scene->mFields) {
            field->LoadState(&root);
            TiXmlElement saved("Field");
            QstXmlElement parent(&saved, root.mErrorHandler);
            QstXmlElement element(&parent, "Field");
            field->SaveState(&element);
            field->SetGroupVisible("dust", true, false);
            field->Update(0.01f);
        }
    }
    scene.reset();
    UpdateAmbientSounds(0.01f);
    return 0;
}
