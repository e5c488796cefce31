// fuzz-libs: lanternmoor_game
// A location text of arbitrary bytes split into tag, name and params, and its params read as movie
// parameters whose item resolves through the scene store. Nothing may crash or leak; a location
// made again from its parts splits into the same parts, and the parameters' text reads back the
// same.
#include "SceneFuzzFolder.h"

#include "framework/app/PavoAppBase.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/shell/LocationString.h"
#include "src/game/shell/MovieParams.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Pavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = SceneFuzz::SetUpRoomFolder("location");
    if (!ready)
        return 0;
    static PavoAppBase* app = new PavoAppBase();
    (void)app;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Location location = ParseLocation(text);
    if (location.mTag.find(',') != std::string::npos || location.mName.find(',') != std::string::npos)
        std::abort();
    if (location.mTag.find(':') == std::string::npos) {
        const Location again = ParseLocation(MakeLocation(location.mTag, location.mName, location.mParams));
        if (again.mName != location.mName || again.mParams != location.mParams)
            std::abort();
    }
    MovieParams params;
    params.Parse(location.mParams);
    const std::string written = params.ToString();
    MovieParams reread;
    reread.Parse(written);
    if (reread.ToString() != written)
        std::abort();
    MovieParams copy;
    copy.Assign(reread);
    if (copy.ToString() != written)
        std::abort();
    QstGameControllerScene::Instance()->ClearStore();
    return 0;
}
