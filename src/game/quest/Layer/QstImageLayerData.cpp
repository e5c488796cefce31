#include "src/game/quest/Layer/QstImageLayerData.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/shell/SLoadLayerDataCont.h"

#include "framework/images/Image.h"

namespace Pavo {

QstImageLayerData::QstImageLayerData(int32_t depth) : QstLayerData(depth) {}

QstImageLayerData::~QstImageLayerData()
{
    EnsureUnloaded();
}

bool QstImageLayerData::DoInitFromXML(QstXmlElement* element, SLoadLayerDataCont& context,
                                      const std::string& ownerName, TPoint<float>& position,
                                      QstFieldLayer* fieldLayer)
{
    mFolder = context.mFolder;
    if (!QstLayerData::DoInitFromXML(element, context, ownerName, position, fieldLayer))
        return false;
    if (!element->ReadString("image", mPsdName))
        return false;
    return BindToRecord(element, context, mFolder, mPsdName, position, fieldLayer);
}

// Rows come with the scene editor.
void QstImageLayerData::BuildProperties(PropertyBase*) {}

void QstImageLayerData::DoLoad()
{
    mImage = LoadSizedImage(mFolder + mPsdName);
}

void QstImageLayerData::DoUnload()
{
    delete mImage;
    mImage = nullptr;
}

bool QstImageLayerData::DoIsInVisibleGroup(const std::string&, const std::string& mask)
{
    return mPsdName.compare(0, mask.size(), mask) == 0;
}

std::string QstImageLayerData::GetName()
{
    return mPsdName;
}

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
