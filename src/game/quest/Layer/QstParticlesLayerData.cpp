/*
 * Parses a particle placement: an effect name, an x and y of its own, and a reference painted
 * layer that fixes its depth. The common attributes are read first, and then exactly one of
 * "insert_after" or "insert_before" must name a layer. An optional "align_layer" shifts the
 * position by that layer's corner. The description never loads anything and ends up disabled and
 * not mouse-visible. It belongs only to a visible group whose name matches mGroupName, which
 * nothing sets.
 */
#include "src/game/quest/Layer/QstParticlesLayerData.h"

#include "src/game/ground/SLoadLayerDataCont.h"
#include "src/game/quest/Layer/LayerMath.h"
#include "src/game/quest/QstXmlElement.h"

namespace Pavo {

QstParticlesLayerData::QstParticlesLayerData(int32_t depth) : QstLayerData(depth) {}

bool QstParticlesLayerData::DoInitFromXML(QstXmlElement* element, SLoadLayerDataCont& context,
                                          const std::string& ownerName, TPoint<float>& position,
                                          QstFieldLayer* fieldLayer)
{
    if (!QstLayerData::DoInitFromXML(element, context, ownerName, position, fieldLayer))
        return false;
    // "particles_name", "x" and "y" are all required.
    if (!element->ReadString("particles_name", mEffectName) || !element->ReadFloat("x", mX) ||
        !element->ReadFloat("y", mY))
        return false;
    const std::string after = element->GetString("insert_after", "");
    const std::string before = element->GetString("insert_before", "");
    mStartTime = element->GetFloat("start_time", 0);
    // Exactly one of the two must be present; both missing and both present are each refused.
    if (after.empty() && before.empty()) {
        element->ReportError("\"insert_after\" and \"insert_before\" attributes not found");
        return false;
    }
    if (!after.empty() && !before.empty()) {
        element->ReportError("Use only one of \"insert_after\" and \"insert_before\" attributes");
        return false;
    }
    const std::string alignName = element->GetString("align_layer", "");
    if (!alignName.empty()) {
        const PsdLayerRecord* align = context.FindLayer(alignName);
        if (!align) {
            element->ReportError("Psd layer \"" + alignName + "\" for particles pos not found");
            return false;
        }
        // An x of 10 against an align layer at x 200 places the effect at 210.
        mX += align->mX;
        mY += align->mY;
    }
    const std::string& referenceName = after.empty() ? before : after;
    // After a layer with 3 users gives OffsetDepth(depth, 3); before it gives OffsetDepth(depth,
    // -3).
    const int64_t sign = after.empty() ? -1 : 1;
    PsdLayerRecord* reference = context.FindLayer(referenceName);
    if (!reference) {
        element->ReportError("Psd layer \"" + referenceName + "\"not found");
        return false;
    }
    mDepth = OffsetDepth(reference->mDepth, sign * static_cast<int64_t>(reference->mUsers.size()));
    position.mX = mX;
    position.mY = mY;
    // Unlike a painted binding, the reference record is not marked used.
    reference->mUsers.push_back(fieldLayer);
    // These override whatever the attributes said.
    mMouseVisible = false;
    mDisabled = true;
    return true;
}

// The effect is made by the layer, not loaded by the description.
void QstParticlesLayerData::DoLoad() {}

void QstParticlesLayerData::DoUnload() {}

// With mGroupName empty, only an empty group name matches.
bool QstParticlesLayerData::DoIsInVisibleGroup(const std::string& groupName, const std::string&)
{
    return groupName == mGroupName;
}

std::string QstParticlesLayerData::GetName()
{
    return mEffectName;
}

void QstParticlesLayerData::BuildProperties(LayerPropertySink&) {}

} // namespace Pavo
