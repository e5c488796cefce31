/*
 * Registers each minigame type string with a factory that builds the matching field class from a
 * scene, a layer set and the type string itself.
 */
#include "src/game/minigames/CreateMinigameField.h"

#include "src/game/minigames/QstFieldBuro.h"
#include "src/game/minigames/QstFieldChain.h"
#include "src/game/minigames/QstFieldDoorLock.h"
#include "src/game/minigames/QstFieldGorelka.h"
#include "src/game/minigames/QstFieldLock15.h"
#include "src/game/minigames/QstFieldMummy.h"
#include "src/game/minigames/QstFieldMusicBox.h"
#include "src/game/minigames/QstFieldPuzzle.h"
#include "src/game/minigames/QstFieldSeif.h"
#include "src/game/minigames/QstFieldSpyGlass.h"
#include "src/game/quest/MinigameFieldTable.h"

#include <string>

namespace Pavo {

namespace {

// One instantiation per field class; each class needs a constructor taking (QstScene*,
// SLoadLayerDataCont*, const std::string&).
template <class T>
QstField* NewMinigame(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& type)
{
    return new T(scene, layerSet, type);
}

} // namespace

// The string is the type a Field element must name to get that class, and a new minigame needs an
// include and one line here.
void AddMinigameFields(MinigameFieldTable& table)
{
    table.Add("safe", &NewMinigame<QstFieldSeif>);
    table.Add("buro", &NewMinigame<QstFieldBuro>);
    table.Add("door_lock", &NewMinigame<QstFieldDoorLock>);
    table.Add("lock15", &NewMinigame<QstFieldLock15>);
    table.Add("puzzle", &NewMinigame<QstFieldPuzzle>);
    table.Add("gorelka", &NewMinigame<QstFieldGorelka>);
    table.Add("spy_glass", &NewMinigame<QstFieldSpyGlass>);
    table.Add("musicbox", &NewMinigame<QstFieldMusicBox>);
    table.Add("chain", &NewMinigame<QstFieldChain>);
    table.Add("mummy", &NewMinigame<QstFieldMummy>);
}

} // namespace Pavo
