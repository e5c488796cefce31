// fuzz-libs: lanternmoor_game
// A scene file of arbitrary bytes loaded over a fixed layer set written at start (index and
// pictures): read, its uses linked, its hint ids made, every state of every item drawn outside the
// scene into a small picture, and the scene deleted. Nothing may crash or leak, whatever the file
// holds or lacks. The layer set holds the fuzz hall's pictures and every painted layer of the
// sample game's scenes (small flat pictures at their places), so the sample scene files bind
// their layers, texts and actions as they do in the game.
#include "SceneFuzzFolder.h"

#include "framework/app/PavoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "src/AmbientSound.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstItemStateDraw.h"
#include "src/game/quest/QstScene.h"
#include "src/game/shell/GameParts.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Pavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The game as the program puts it together: its host and its minigame kinds.
    Pavo::InstallGameParts();
    static const bool ready = [] {
        const std::vector<SceneFuzz::Picture> pictures = SceneFuzz::WithSamplePictures(PAVO_GAME_DIR);
        return SceneFuzz::SetUpSceneFolder("scene", "fuzz", pictures.data(), pictures.size());
    }();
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
