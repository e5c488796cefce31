// fuzz-libs: lanternmoor_game
// One click script of arbitrary bytes: put as the OnClick of an item of a fixed scene (a key, a
// door, a note, a close-up), read when the scene loads through the store, then run as a click
// runs it for a few seconds of updates, and the store emptied. Nothing may crash, leak or recurse
// without end, whatever the script names, nests or leaves out.
#include "SceneFuzzFolder.h"

#include "framework/app/PavoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/shell/GameParts.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

using namespace Pavo;

namespace {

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The game as the program puts it together: its host and its minigame kinds.
    Pavo::InstallGameParts();
    static const bool ready = SceneFuzz::SetUpSceneFolder("action", "fuzz");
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
