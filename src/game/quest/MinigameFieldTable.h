// The minigame kinds a scene's Field elements may name: a type to the function that makes its field.
// The engine names no minigame itself; the game's parts fill the table at start-up (InstallGameParts).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Pavo {

class QstField;
class QstScene;
class QstXmlElement;
class SLoadLayerDataCont;

class MinigameFieldTable
{
public:
    using Make = QstField* (*)(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& type);

    // The process's one.
    static MinigameFieldTable& Get();

    // A type added again takes the new function.
    void Add(const std::string& type, Make make);
    void Clear();
    bool Empty() const { return mTypes.empty(); }

    // Null when the element has no type; a type the table does not hold is reported through the
    // element first. The scene then makes a plain field.
    QstField* Create(QstScene* scene, SLoadLayerDataCont* layerSet, QstXmlElement* element) const;

private:
    // Exact and case-sensitive, in the order added.
    std::vector<std::pair<std::string, Make>> mTypes;
};

} // namespace Pavo
