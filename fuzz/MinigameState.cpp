// fuzz-libs: lanternmoor_game
// A minigame's saved state of arbitrary bytes: the sample minigame scene is loaded once from the
// generated content; the first byte picks a game, the rest is its field's state element read
// through LoadState, followed by updates, mouse events over the field taken from the bytes, a draw
// into a small image and a save whose result is read back. Nothing may crash, hang or leak.
#include "framework/app/PavoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "src/game/minigames/QstFieldChain.h"
#include "src/game/minigames/QstFieldGorelka.h"
#include "src/game/minigames/QstFieldMinigame.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstXmlElement.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Pavo;

namespace {

// The games of the sample scene by the first byte, at fixed places so that a seed keeps its game
// whichever games are built; null: not built (the input is skipped).
const char* GameName(uint8_t b)
{
    static const char* const kNames[10] = {"safe",      "buro",    "door_lock", "lock15", "puzzle",
                                           "spy_glass", "gorelka", nullptr,     "chain",  "mummy"};
    return kNames[b % 10];
}

// The gorelka's parts take the mouse themselves: the bytes press, drag and drop them as well.
void DragGorelkaParts(QstFieldGorelka* gorelka, const uint8_t* data, size_t size)
{
    if (gorelka->mParts.empty())
        return;
    for (size_t i = 1; i + 3 < size && i < 96; i += 4) {
        QstFieldGorelka::Part* part = gorelka->mParts[data[i] % gorelka->mParts.size()];
        const int32_t x = data[i + 1] * gorelka->mWidth / 256 - part->mX;
        const int32_t y = data[i + 2] * gorelka->mHeight / 256 - part->mY;
        part->OnMouseDown(part->mWidth / 2, part->mHeight / 2, CLICK_LEFT);
        part->OnMouseDrag(x, y);
        part->OnMouseUp(x, y, CLICK_LEFT);
        gorelka->Update(static_cast<float>(data[i + 3]) * 0.004f);
    }
}

std::string gFolder;

bool SetUp()
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "pavo-fuzz-minigame-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return false;
    gFolder = pattern;
    std::atexit([] {
        std::error_code error;
        fs::remove_all(gFolder, error);
    });
    const fs::path game(PAVO_GAME_DIR);
    const fs::path scenes = fs::path(gFolder) / "data" / "scenes";
    std::error_code error;
    fs::create_directories(scenes, error);
    fs::create_directories(fs::path(gFolder) / "res", error);
    fs::create_directories(fs::path(gFolder) / "registry", error);
    fs::copy(game / "data" / "scenes" / "workshop", scenes / "workshop", fs::copy_options::recursive, error);
    fs::copy_file(game / "data" / "scenes" / "workshop.xml", scenes / "workshop.xml", error);
    if (error)
        return false;
    // The popup frame when the content build wrote it: the skip button then takes part.
    if (fs::exists(game / "data" / "gui" / "ramka"))
        fs::copy(game / "data" / "gui" / "ramka", fs::path(gFolder) / "data" / "gui" / "ramka",
                 fs::copy_options::recursive, error);
    std::ofstream(fs::path(gFolder) / "res" / "lang.ini", std::ios::binary) << "\xFF\xFE";
    setenv("PAVO_REGISTRY_DIR", (gFolder + "/registry").c_str(), 1);
    setenv("XDG_DATA_HOME", gFolder.c_str(), 1);
    setenv("PAVO_HEADLESS", "1", 1);
    return chdir(gFolder.c_str()) == 0;
}

// Reports go nowhere: a bad state is the input's normal case.
struct Quiet
{
    bool Report(const std::string&, const TiXmlElement*) { return false; }
} gQuiet;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = SetUp();
    if (!ready)
        std::abort();
    static PavoAppBase* app = new PavoAppBase();
    static QstScene* scene = [] {
        auto* made = new QstScene("workshop");
        made->Init();
        made->Prepare();
        return made;
    }();
    if (size == 0)
        return 0;
    const char* name = GameName(data[0]);
    if (!name)
        return 0;
    auto* field = dynamic_cast<QstFieldMinigame*>(scene->FindField(name));
    if (!field || !field->mPlayable)
        std::abort();
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    TiXmlDocument doc;
    doc.Parse(text.c_str());
    TiXmlElement* root = doc.RootElement();
    if (root) {
        root->SetValue("Field");
        root->SetAttribute("name", name);
        QstXmlElement element(root, QstXmlErrorHandler(&gQuiet, &Quiet::Report));
        field->LoadState(&element);
    }
    if (std::find(scene->mFieldStack.begin(), scene->mFieldStack.end(), field) == scene->mFieldStack.end())
        scene->OpenField(name, true);

    // The bytes again as a few moves, presses and releases over the field, between updates.
    for (size_t i = 1; i + 2 < size && i < 64; i += 3) {
        const int32_t x = data[i] * field->mWidth / 256;
        const int32_t y = data[i + 1] * field->mHeight / 256;
        field->OnMouseMove(x, y);
        if (data[i + 2] & 1)
            field->OnMouseButtonDown(x, y, 1, 1);
        if (data[i + 2] & 2)
            field->OnMouseButtonUp(x, y, 1, 1);
        field->Update(static_cast<float>(data[i + 2] >> 2) * 0.01f);
        app->SweepDeferredDeletes();
    }
    if (auto* gorelka = dynamic_cast<QstFieldGorelka*>(field))
        DragGorelkaParts(gorelka, data, size);
    // The chain follows the manager's pointer, anywhere on the screen and beyond, every update.
    if (dynamic_cast<QstFieldChain*>(field) && app->mWidgetManager) {
        for (int i = 0; i < 300; ++i) {
            const uint8_t b = data[static_cast<size_t>(i) % size];
            app->mWidgetManager->mMouseX = (b * 13 + i * 7) % 2200 - 600;
            app->mWidgetManager->mMouseY = (b * 29 + i * 3) % 1800 - 500;
            if (b & 0x80)
                field->OnMouseButtonDown(b & 0x7f, i % 480, 1, 1);
            field->Update(0.01f);
            app->SweepDeferredDeletes();
        }
    }
    for (int i = 0; i < 20; ++i) {
        field->Update(0.05f);
        app->SweepDeferredDeletes();
    }
    MemoryImage image;
    image.CreateBlank(64, 64);
    Graphics g(&image);
    g.mTransX -= static_cast<float>(field->mWidth / 2);
    g.mTransY -= static_cast<float>(field->mHeight / 2);
    field->Draw(g);

    // What it wrote reads back.
    TiXmlElement saved("Field");
    QstXmlElement out(&saved, QstXmlErrorHandler(&gQuiet, &Quiet::Report));
    field->SaveState(&out);
    field->LoadState(&out);
    return 0;
}
