// fuzz-libs: lanternmoor_game
// The return record of a hidden-object level as the profile's "LastScene" holds it: any text
// parses without a crash, and the text written back from a parsed record parses to a record that
// writes the same text again. The scene "hall" exists, so item names can resolve.
#include "SceneFuzzFolder.h"

#include "framework/app/PavoAppBase.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/SBackFromHOGData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace Pavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        if (!SceneFuzz::SetUpSceneFolder("hogrecord", "hall"))
            return false;
        std::ofstream("data/scenes/hall.xml", std::ios::binary) << SceneFuzz::kRoomScene;
        return true;
    }();
    if (!ready)
        return 0;
    static PavoAppBase* app = new PavoAppBase();
    (void)app;
    const std::string text(reinterpret_cast<const char*>(data), size);
    SBackFromHOGData first;
    first.Parse(text);
    const std::string written = first.ToText();
    SBackFromHOGData second;
    second.Parse(written);
    if (second.ToText() != written)
        std::abort();
    (void)MakeHogLocation("library", second);
    // Scenes made for item names go, so the store does not grow over the run.
    QstGameControllerScene::Instance()->ClearStore();
    return 0;
}
