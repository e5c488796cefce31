// fuzz-libs: lanternmoor_game
// A saved pool of arbitrary bytes loaded into a new pool whose items resolve through the scene
// store (the fuzz room and the sample game's scenes), written back, and the pool deleted. Nothing
// may crash or leak; a text the pool keeps instead of loading (a damaged one, or one of more places
// than a pool loads) applies nothing and comes back byte for byte, and a text loaded never makes
// more places than that bound.
#include "SceneFuzzFolder.h"

#include "framework/app/PavoAppBase.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstPoolData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using namespace Pavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready =
        SceneFuzz::SetUpRoomFolder("pool-state") && SceneFuzz::CopySampleScenes(PAVO_GAME_DIR);
    if (!ready)
        return 0;
    static PavoAppBase* app = new PavoAppBase();
    (void)app;
    // A profile value holds no NUL: the text is what comes before the first one.
    const std::string text = std::string(reinterpret_cast<const char*>(data), size).c_str();
    auto pool = std::make_unique<QstPoolData>();
    pool->LoadXml(text);
    const std::string saved = pool->SaveXml();
    // A text not taken whole applies nothing and is written back as it was read.
    if (!pool->mKeptText.empty()) {
        for (const QstPoolPlace& place : pool->mPlaces) {
            if (place.mItem)
                std::abort();
        }
        if (saved != text)
            std::abort();
    }
    if (pool->mPlaces.size() > 1000)
        std::abort();
    auto again = std::make_unique<QstPoolData>();
    again->LoadXml(saved);
    if (again->SaveXml() != saved)
        std::abort();
    pool.reset();
    again.reset();
    // The scenes go while what they reach (ambient sets, the log) still exists.
    QstGameControllerScene::Instance()->ClearStore();
    return 0;
}
