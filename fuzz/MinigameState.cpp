// fuzz-libs: lanternmoor_game
// A minigame's saved state of arbitrary bytes: the sample minigame scene is loaded once from the
// generated content; the first byte picks a game, the rest is its field's state element read
// through LoadState, followed by updates, mouse events over the field taken from the bytes, a draw
// into a small image and a save whose result is read back. For the games listed in
// kElementGames, a first byte with an odd tens digit (17 for the music box) reads the rest as the
// game's Field element instead: a new field of that type over the scene's layer set, shown, played
// and drawn. Nothing may crash, hang or leak. Pictures are decoded once per process.
#include "framework/app/PavoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "src/game/minigames/QstFieldChain.h"
#include "src/game/minigames/QstFieldGorelka.h"
#include "src/game/minigames/QstFieldMinigame.h"
#include "src/game/quest/MinigameFieldTable.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/shell/GameParts.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Pavo;

namespace {

// The games of the sample scene, by the first byte modulo 10; each keeps its place whichever lands
// first, and a place still empty (a game not built yet) skips the input.
const char* const kGames[] = {"safe",      "buro",    "door_lock", "lock15", "puzzle",
                              "spy_glass", "gorelka", "musicbox",  "chain",   "mummy"};
// The games whose Field element the bytes may be.
const char* const kElementGames[] = {"musicbox", "mummy"};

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

// Every picture is decoded once per process: a field made from the bytes loads its layers' pictures
// anew each input, and decoding them was nearly all of such an input's time. Each caller still
// gets an image of its own, as from the application.
class CachedImagesApp : public PavoAppBase
{
public:
    Image* GetImage(const std::string& path, bool commit) override
    {
        auto found = mDecoded.find(path);
        if (found == mDecoded.end())
            found =
                mDecoded.emplace(path, dynamic_cast<MemoryImage*>(PavoAppBase::GetImage(path, false))).first;
        if (!found->second)
            return nullptr;
        auto* copy = new MemoryImage(*found->second);
        if (commit)
            copy->Commit();
        return copy;
    }

private:
    std::map<std::string, std::unique_ptr<MemoryImage>> mDecoded;
};

// Reports go nowhere: a bad state is the input's normal case.
struct Quiet
{
    bool Report(const std::string&, const TiXmlElement*) { return false; }
} gQuiet;

// Moves, presses and releases over the field taken from the bytes, between updates of their own
// lengths, then a second of updates.
void Play(PavoAppBase* app, QstField* field, const uint8_t* data, size_t size)
{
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
    for (int i = 0; i < 20; ++i) {
        field->Update(0.05f);
        app->SweepDeferredDeletes();
    }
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

// What a game takes beyond clicks on the field: the gorelka's parts dragged, the chain following
// the manager's pointer anywhere on the screen and beyond, every update.
void PlayGameExtras(PavoAppBase* app, QstField* field, const uint8_t* data, size_t size)
{
    if (auto* gorelka = dynamic_cast<QstFieldGorelka*>(field))
        DragGorelkaParts(gorelka, data, size);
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
}

void DrawSmall(QstField* field)
{
    MemoryImage image;
    image.CreateBlank(64, 64);
    Graphics g(&image);
    g.mTransX -= static_cast<float>(field->mWidth / 2);
    g.mTransY -= static_cast<float>(field->mHeight / 2);
    field->Draw(g);
}

// The bytes as the Field element of a game: a field made by the factory in a scene of its own over
// a copy of the sample scene's layer set, so nothing it registers outlives the input. Shown,
// played with the bytes (the game's own buttons released too), drawn and deleted.
void FuzzFieldElement(PavoAppBase* app, QstScene* sample, const char* type, const uint8_t* data, size_t size)
{
    TiXmlDocument doc;
    doc.Parse(std::string(reinterpret_cast<const char*>(data + 1), size - 1).c_str());
    TiXmlElement* root = doc.RootElement();
    if (!root)
        return;
    root->SetValue("Field");
    root->SetAttribute("type", type);
    QstScene scratch("workshop");
    scratch.mLayerSet = sample->mLayerSet;
    for (PsdLayerRecord& record : scratch.mLayerSet.mLayerRecords) {
        record.mUsed = false;
        record.mUsers.clear();
    }
    QstXmlElement element(root, QstXmlErrorHandler(&gQuiet, &Quiet::Report));
    std::unique_ptr<QstField> field(MinigameFieldTable::Get().Create(&scratch, &scratch.mLayerSet, &element));
    if (!field)
        return;
    field->InitFromXML(&element, scratch.mLayerSet);
    field->BuildLayers(scratch.mLayerSet);
    field->OnShow();
    // Any game button the bytes name (the music box's lever is 5433).
    field->OnButtonReleased(size > 1 ? 5433 - (data[1] & 1) : 5433, 1);
    Play(app, field.get(), data, size);
    DrawSmall(field.get());
    field->OnHide();
    field.reset();
    app->SweepDeferredDeletes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The game as the program puts it together: its host and its minigame kinds.
    Pavo::InstallGameParts();
    static const bool ready = SetUp();
    if (!ready)
        std::abort();
    static PavoAppBase* app = new CachedImagesApp();
    static QstScene* scene = [] {
        auto* made = new QstScene("workshop");
        made->Init();
        made->Prepare();
        return made;
    }();
    if (size == 0)
        return 0;
    const char* name = kGames[data[0] % std::size(kGames)];
    if (!name)
        return 0;
    if ((data[0] / 10) % 2 == 1) {
        for (const char* game : kElementGames)
            if (std::string(game) == name)
                FuzzFieldElement(app, scene, name, data, size);
        return 0;
    }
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
    Play(app, field, data, size);
    PlayGameExtras(app, field, data, size);
    DrawSmall(field);

    // What it wrote reads back.
    TiXmlElement saved("Field");
    QstXmlElement out(&saved, QstXmlErrorHandler(&gQuiet, &Quiet::Report));
    field->SaveState(&out);
    field->LoadState(&out);
    return 0;
}
