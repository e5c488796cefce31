#include "src/game/quest/Layer/QstImageLayerData.h"

namespace Pavo {

QstImageLayerData::QstImageLayerData(int32_t depth) : QstPaintedLayerData(depth) {}

bool QstImageLayerData::DoInitFromXML(QstXmlElement* element, SLoadLayerDataCont& context,
                                      const std::string& ownerName, TPoint<float>& position,
                                      QstFieldLayer* fieldLayer)
{
    return BindPaintedLayer(element, context, ownerName, position, fieldLayer);
}

// Rows come with the scene editor.
void QstImageLayerData::BuildProperties(PropertyBase*) {}

std::string QstImageLayerData::SavePoolImage(std::string& path, int32_t& width, int32_t& height)
{
    EnsureLoaded();
    return ExportPoolImage(mImage, path, width, height);
}

void QstImageLayerData::SetNames(const std::string& folder, const std::string& psdName)
{
    mFolder = folder;
    mPsdName = psdName;
    ApplyNamingRules(psdName);
}

} // namespace Pavo
