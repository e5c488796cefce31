// The minigame factory: a Field element's "type" to a new minigame field.
#pragma once

namespace Pavo {

class QstField;
class QstScene;
class QstXmlElement;
class SLoadLayerDataCont;

// Null when the element has no type, or none the game builds yet; a type that names no minigame
// is reported through the element first. The scene then makes a plain field.
QstField* CreateMinigameField(QstScene* scene, SLoadLayerDataCont* layerSet, QstXmlElement* element);

} // namespace Pavo
