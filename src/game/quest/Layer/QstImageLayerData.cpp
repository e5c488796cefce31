/*
 * Binds an image description to one painted layer of the layer set and shows it to the editor and
 * the pool. Binding and loading come from the painted-layer base; this class adds the editor rows,
 * the pool export and the naming.
 */
#include "src/game/quest/Layer/QstImageLayerData.h"

#include "framework/base/AnsiText.h"
#include "src/game/quest/Layer/LayerPropertySink.h"

namespace Pavo {

QstImageLayerData::QstImageLayerData(int32_t depth) : QstPaintedLayerData(depth) {}

bool QstImageLayerData::DoInitFromXML(QstXmlElement* element, SLoadLayerDataCont& context,
                                      const std::string& ownerName, TPoint<float>& position,
                                      QstFieldLayer* fieldLayer)
{
    return BindPaintedLayer(element, context, ownerName, position, fieldLayer);
}

void QstImageLayerData::BuildProperties(LayerPropertySink& sink)
{
    // The painted layer's name comes first, as a plain line above the base rows.
    sink.AddText(AnsiToWideText(mPsdName));
    QstPaintedLayerData::BuildProperties(sink);
    const LayerPropertySink::LayerListCallback callback(this, &QstImageLayerData::OnLayerListEvent);
    // The list gets the empty handler for its first two callbacks and an empty delegate for the
    // third.
    sink.AddSceneLayerList(callback, callback, LayerPropertySink::LayerListCallback());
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
