#include "src/game/ground/SLoadLayerDataCont.h"

#include "src/game/ground/GuiLayout.h"

#include "framework/base/FileNumber.h"

#include <algorithm>
#include <limits>

namespace Pavo {

void SLoadLayerDataCont::AddLayoutRecords(const GuiLayout& layout)
{
    for (const GuiLayer* layer : layout.mLayers) {
        PsdLayerRecord& record = mLayerRecords.emplace_back();
        record.mName = layer->mName;
        // Depths come from the file and may be anything 32 bits hold.
        record.mDepth = static_cast<int32_t>(std::clamp<int64_t>(int64_t(layer->mDepth) * 100,
                                                                 std::numeric_limits<int32_t>::min(),
                                                                 std::numeric_limits<int32_t>::max()));
        // Positions become floats that fields and layers add up and cast back to integers.
        record.mX = BoundFileNumber(layer->mX);
        record.mY = BoundFileNumber(layer->mY);
    }
}

PsdLayerRecord* SLoadLayerDataCont::FindLayer(const std::string& name)
{
    for (PsdLayerRecord& record : mLayerRecords)
        if (record.mName == name)
            return &record;
    return nullptr;
}

} // namespace Pavo
