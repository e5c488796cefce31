/*
 * Binds a description to one named record of the scene's painted layer set. The binding reads the
 * common attributes and the "image" name, takes its depth and position from the record, and joins
 * the record's users. A failed later check can undo that users entry. Loading reads the record's
 * picture from the set's folder and takes its size. The description's name and visible-group
 * matching come from the record's name.
 */
#include "src/game/quest/Layer/QstPaintedLayerData.h"

#include "src/game/ground/SLoadLayerDataCont.h"
#include "src/game/quest/Layer/LayerMath.h"
#include "src/game/quest/QstXmlElement.h"

#include "framework/images/Image.h"

#include <vector>

namespace Pavo {

QstPaintedLayerData::QstPaintedLayerData(int32_t depth) : QstLayerData(depth) {}

QstPaintedLayerData::~QstPaintedLayerData()
{
    EnsureUnloaded();
}

bool QstPaintedLayerData::BindPaintedLayer(QstXmlElement* element, SLoadLayerDataCont& context,
                                           const std::string& ownerName, TPoint<float>& position,
                                           QstFieldLayer* fieldLayer)
{
    // The folder is set first, so the "not found" message can show the full name.
    mFolder = context.mFolder;
    if (!QstLayerData::DoInitFromXML(element, context, ownerName, position, fieldLayer))
        return false;
    if (!element->ReadString("image", mPsdName))
        return false;
    PsdLayerRecord* record = context.FindLayer(mPsdName);
    if (!record) {
        element->ReportError("Image \"" + mFolder + mPsdName + "\"not found in psd");
        return false;
    }
    // A record that already has two users gives OffsetDepth(depth, 2), so each later binding
    // stacks above the ones before it.
    mDepth = OffsetDepth(record->mDepth, static_cast<int64_t>(record->mUsers.size()));
    position.mX = record->mX;
    position.mY = record->mY;
    record->mUsed = true;
    // Joined only after every check here has passed; a kind that fails afterwards must call
    // UnbindPaintedLayer.
    record->mUsers.push_back(fieldLayer);
    return true;
}

void QstPaintedLayerData::UnbindPaintedLayer(SLoadLayerDataCont& context, QstFieldLayer* fieldLayer)
{
    if (PsdLayerRecord* record = context.FindLayer(mPsdName))
        std::erase(record->mUsers, fieldLayer);
}

void QstPaintedLayerData::DoLoad()
{
    mImage = LoadSizedImage(mFolder + mPsdName);
}

void QstPaintedLayerData::DoUnload()
{
    delete mImage;
    mImage = nullptr;
}

bool QstPaintedLayerData::DoIsInVisibleGroup(const std::string&, const std::string& mask)
{
    // A prefix match: the mask "door" matches "door_open", and an empty mask matches every name.
    return mPsdName.compare(0, mask.size(), mask) == 0;
}

std::string QstPaintedLayerData::GetName()
{
    return mPsdName;
}

} // namespace Pavo
