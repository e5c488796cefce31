#include "src/game/quest/Layer/QstImageLayerData.h"

#include "framework/base/AnsiText.h"
#include "src/game/editor/LayerListProp.h"
#include "src/game/editor/QstGameControllerSceneEditor.h"
#include "src/game/editor/TextProp.h"

namespace Pavo {

QstImageLayerData::QstImageLayerData(int32_t depth) : QstPaintedLayerData(depth) {}

bool QstImageLayerData::DoInitFromXML(QstXmlElement* element, SLoadLayerDataCont& context,
                                      const std::string& ownerName, TPoint<float>& position,
                                      QstFieldLayer* fieldLayer)
{
    return BindPaintedLayer(element, context, ownerName, position, fieldLayer);
}

void QstImageLayerData::BuildProperties(PropertyBase* panel)
{
    panel->AddProperty(new TextProp(AnsiToWideText(mPsdName)));
    QstPaintedLayerData::BuildProperties(panel);
    const LayerListProp::Callback callback(this, &QstImageLayerData::OnLayerListEvent);
    auto* list = new LayerListProp(callback, callback, LayerListProp::Callback());
    panel->AddProperty(list);
    QstSceneEditor* scene = gQstGameControllerSceneEditor ? gQstGameControllerSceneEditor->GetCurrentEditor() : nullptr;
    LayerListProp::AddSceneLayers(scene, list);
}

void QstImageLayerData::OnLayerListEvent(int32_t, int32_t, int32_t) {}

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
