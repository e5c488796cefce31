// A particle effect placed between the painted layers: it stacks just above ("insert_after") or
// below ("insert_before") a named painted layer, at a position of its own.
#pragma once

#include "src/game/quest/Layer/QstLayerData.h"

namespace Pavo {

class QstParticlesLayerData : public QstLayerData
{
public:
    // The name the effect is made under.
    std::string mEffectName;
    float mX = 0;
    float mY = 0;
    // Nothing sets it: particles belong to no named visible group.
    std::string mGroupName;
    // Seconds the effect is run forward when it starts.
    float mStartTime = 0;

    explicit QstParticlesLayerData(int32_t depth);

    bool DoInitFromXML(QstXmlElement* element, SLoadLayerDataCont& context, const std::string& ownerName,
                       TPoint<float>& position, QstFieldLayer* fieldLayer) override;
    void DoLoad() override;
    void DoUnload() override;
    bool DoIsInVisibleGroup(const std::string& groupName, const std::string& mask) override;
    std::string GetName() override;
    // No editor rows.
    void BuildProperties(LayerPropertySink& sink) override;
};

} // namespace Pavo
