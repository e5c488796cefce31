// fuzz-libs: lanternmoor_game
// A saved field state of arbitrary bytes, as a profile holds it, loaded into every field of a fixed
// scene (groups over painted layers, items in states) through the scene's own error path; then
// saved again, a group set in play, the fields updated, and the scene deleted. Nothing may crash
// or leak; a group the field lacks stops the loading.
#include "SceneFuzzFolder.h"

#include "framework/app/PavoAppBase.h"
#include "src/AmbientSound.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/shell/GameParts.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace Pavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The game as the program puts it together: its host and its minigame kinds.
    Pavo::InstallGameParts();
    static const bool ready = SceneFuzz::SetUpRoomFolder("field");
    if (!ready)
        return 0;
    // Images are read through the application; one for the whole run.
    static PavoAppBase* app = new PavoAppBase();
    (void)app;
    auto scene = std::make_unique<QstScene>("room");
    if (!scene->Load())
        return 0;
    scene->Prepare();
    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument doc;
    if (QstScene::ParseBoundedXml(doc, text.c_str()) && doc.RootElement()) {
        QstXmlElement root(doc.RootElement(), QstXmlErrorHandler(scene.get(), &QstScene::OnXmlError));
        for (auto& [name, field] : scene->mFields) {
            field->LoadState(&root);
            TiXmlElement saved("Scene");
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
