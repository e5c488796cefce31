// fuzz-libs: lanternmoor_game
// A saved scene state of arbitrary bytes applied to whole scenes (fields, items, visible groups,
// minigame fields, popups reopened), written back and applied again: the fuzz room and the sample
// game's scenes from the generated content, each made once per process. A scene the input changed
// is made anew for the next input, so every input meets scenes in their start state. Nothing may
// crash or leak, and what a scene wrote reads back to the same text.
#include "SceneFuzzFolder.h"

#include "framework/app/PavoAppBase.h"
#include "src/game/quest/QstScene.h"
#include "src/game/shell/GameParts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using namespace Pavo;

namespace {

const char* const kStateScenes[] = {"room", "hall", "gallery", "workshop"};

struct StateScene
{
    std::unique_ptr<QstScene> mScene;
    // What the scene writes in its start state.
    std::string mStart;

    void Make(const char* name)
    {
        mScene.reset();
        mScene = std::make_unique<QstScene>(name);
        mScene->Init();
        mStart = mScene->SaveStateXml();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The game as the program puts it together: its host and its minigame kinds.
    Pavo::InstallGameParts();
    static const bool ready =
        SceneFuzz::SetUpRoomFolder("scene-state") && SceneFuzz::CopySampleScenes(PAVO_GAME_DIR);
    if (!ready)
        std::abort();
    static PavoAppBase* app = new PavoAppBase();
    (void)app;
    static StateScene* scenes = [] {
        auto* made = new StateScene[std::size(kStateScenes)];
        for (size_t i = 0; i < std::size(kStateScenes); ++i)
            made[i].Make(kStateScenes[i]);
        return made;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t i = 0; i < std::size(kStateScenes); ++i) {
        QstScene* scene = scenes[i].mScene.get();
        scene->LoadStateXml(text);
        const std::string saved = scene->SaveStateXml();
        scene->LoadStateXml(saved);
        // What it wrote reads back to the same text.
        if (scene->SaveStateXml() != saved)
            std::abort();
        if (saved != scenes[i].mStart)
            scenes[i].Make(kStateScenes[i]);
    }
    return 0;
}
