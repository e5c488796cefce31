#include "src/game/minigames/CreateMinigameField.h"

#include "src/game/quest/QstXmlElement.h"

#include <string>

namespace Pavo {

namespace {

const char* const kMinigameTypes[] = {"safe",     "buro",     "door_lock", "lock15",   "puzzle",
                                      "gorelka",  "spy_glass", "musicbox", "chain",    "mummy"};

} // namespace

QstField* CreateMinigameField(QstScene*, SLoadLayerDataCont*, QstXmlElement* element)
{
    const std::string type = element->GetString("type", "");
    if (type.empty())
        return nullptr;
    for (const char* known : kMinigameTypes)
        if (type == known)
            return nullptr;
    element->ReportError("Can't create minigame of type \"" + type + "\"");
    return nullptr;
}

} // namespace Pavo
