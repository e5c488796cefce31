#include "src/game/minigames/CreateMinigameField.h"

#include "src/game/minigames/QstFieldBuro.h"
#include "src/game/minigames/QstFieldChain.h"
#include "src/game/minigames/QstFieldDoorLock.h"
#include "src/game/minigames/QstFieldGorelka.h"
#include "src/game/minigames/QstFieldLock15.h"
#include "src/game/minigames/QstFieldMusicBox.h"

#include "src/game/minigames/QstFieldMummy.h"
#include "src/game/minigames/QstFieldPuzzle.h"
#include "src/game/minigames/QstFieldSeif.h"
#include "src/game/minigames/QstFieldSpyGlass.h"
#include "src/game/quest/QstXmlElement.h"

#include "framework/log/ProcessLog.h"

#include <string>

namespace Pavo {

namespace {

using MakeMinigame = QstField* (*)(QstScene*, SLoadLayerDataCont*, const std::string&);

template <class T>
QstField* NewMinigame(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& type)
{
    return new T(scene, layerSet, type);
}

struct MinigameType
{
    const char* mType;
    // Null while the game is not built yet.
    MakeMinigame mMake;
};

// Exact and case-sensitive, in this order.
const MinigameType kMinigameTypes[] = {
    {"safe", &NewMinigame<QstFieldSeif>},
    {"buro", &NewMinigame<QstFieldBuro>},
    {"door_lock", &NewMinigame<QstFieldDoorLock>},
    {"lock15", &NewMinigame<QstFieldLock15>},
    {"puzzle", &NewMinigame<QstFieldPuzzle>},
    {"gorelka", &NewMinigame<QstFieldGorelka>},
    {"spy_glass", &NewMinigame<QstFieldSpyGlass>},
    {"musicbox", &NewMinigame<QstFieldMusicBox>},
    {"chain", &NewMinigame<QstFieldChain>},
    {"mummy", &NewMinigame<QstFieldMummy>},
};

} // namespace

QstField* CreateMinigameField(QstScene* scene, SLoadLayerDataCont* layerSet, QstXmlElement* element)
{
    const std::string type = element->GetString("type", "");
    if (type.empty())
        return nullptr;
    for (const MinigameType& known : kMinigameTypes) {
        if (type != known.mType)
            continue;
        if (!known.mMake) {
            PLOG_ERROR("minigame \"%s\" is not built yet (%s)", type.c_str(), element->Source().c_str());
            return nullptr;
        }
        return known.mMake(scene, layerSet, type);
    }
    element->ReportError("Can't create minigame of type \"" + type + "\"");
    return nullptr;
}

} // namespace Pavo
