/*
 * Leaves the loading, grouping, naming and editor hooks empty for a chain description made in
 * code: it loads nothing itself, is never in a visible group and has an empty name.
 */
#include "src/game/quest/Layer/QstChainLayerData.h"

namespace Pavo {

QstChainLayerData::QstChainLayerData(int32_t depth) : QstLayerData(depth) {}

QstChainLayerData::~QstChainLayerData()
{
    EnsureUnloaded();
}

// The link picture belongs to the minigame's layout.
void QstChainLayerData::DoLoad() {}

void QstChainLayerData::DoUnload() {}

bool QstChainLayerData::DoIsInVisibleGroup(const std::string&, const std::string&)
{
    return false;
}

std::string QstChainLayerData::GetName()
{
    return std::string();
}

void QstChainLayerData::BuildProperties(LayerPropertySink&) {}

} // namespace Pavo
