// A layer showing one painted layer of the scene's layer set: "Image" and "SeaBack" elements, the
// layers an item state makes from its "image" and "exit" attributes, and the static layers of
// fields.
#pragma once

#include "src/game/quest/Layer/QstPaintedLayerData.h"

namespace Pavo {

class QstImageLayerData : public QstPaintedLayerData
{
public:
    explicit QstImageLayerData(int32_t depth);

    bool DoInitFromXML(QstXmlElement* element, SLoadLayerDataCont& context, const std::string& ownerName,
                       TPoint<float>& position, QstFieldLayer* fieldLayer) override;
    void BuildProperties(LayerPropertySink& sink) override;
    std::string SavePoolImage(std::string& path, int32_t& width, int32_t& height) override;

    // Names the painted layer and applies the naming rules to it.
    void SetNames(const std::string& folder, const std::string& psdName);
    // What the layer list of the editor rows is given; the list never calls it.
    void OnLayerListEvent(int32_t a, int32_t b, int32_t c);
};

} // namespace Pavo
