/*
 * Keeps the process-wide list of minigame types with their make functions. Add replaces the
 * function of a type already held, so each type appears once. Create reads the element's "type"
 * attribute and calls the function of the matching entry.
 */
#include "src/game/quest/MinigameFieldTable.h"

#include "src/game/quest/QstXmlElement.h"

namespace Pavo {

MinigameFieldTable& MinigameFieldTable::Get()
{
    static MinigameFieldTable table;
    return table;
}

void MinigameFieldTable::Add(const std::string& type, Make make)
{
    // A linear search keeps types unique; a type added again keeps its place in the order and only
    // takes the new function.
    for (auto& known : mTypes) {
        if (known.first == type) {
            known.second = make;
            return;
        }
    }
    mTypes.emplace_back(type, make);
}

void MinigameFieldTable::Clear()
{
    mTypes.clear();
}

QstField* MinigameFieldTable::Create(QstScene* scene, SLoadLayerDataCont* layerSet, QstXmlElement* element) const
{
    const std::string type = element->GetString("type", "");
    if (type.empty())
        return nullptr;
    for (const auto& known : mTypes)
        if (known.first == type)
            return known.second(scene, layerSet, type);
    element->ReportError("Can't create minigame of type \"" + type + "\"");
    return nullptr;
}

} // namespace Pavo
