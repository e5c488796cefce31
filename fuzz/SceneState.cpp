// fuzz-libs: lanternmoor_game
// A saved scene state of arbitrary bytes applied to a whole scene (fields, items, visible groups,
// popups reopened), written back and applied again. Nothing may crash or leak.
#include "StoreFuzzScene.h"

#include "framework/app/PavoAppBase.h"
#include "src/game/quest/QstScene.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace Pavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = FuzzQuest::SetUpStoreScene("pavo-fuzz-scene-state");
    if (!ready)
        return 0;
    static PavoAppBase* app = new PavoAppBase();
    (void)app;
    auto scene = std::make_unique<QstScene>("fuzz");
    scene->Init();
    const std::string text(reinterpret_cast<const char*>(data), size);
    scene->LoadStateXml(text.c_str());
    const std::string saved = scene->SaveStateXml();
    scene->LoadStateXml(saved);
    // What it wrote reads back to the same text.
    if (scene->SaveStateXml() != saved)
        std::abort();
    return 0;
}
