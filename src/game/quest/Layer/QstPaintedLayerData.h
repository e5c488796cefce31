// What the image and text descriptions share: one painted layer of the scene's layer set, named
// by the element's "image", whose picture they load and whose name places them in visible groups.
#pragma once

#include "src/game/quest/Layer/QstLayerData.h"

namespace Pavo {

class QstPaintedLayerData : public QstLayerData
{
public:
    // The layer set's folder, ending with a separator.
    std::string mFolder;
    std::string mPsdName;
    // Owned; null while not loaded or when the picture is missing.
    Image* mImage = nullptr;

    explicit QstPaintedLayerData(int32_t depth);
    ~QstPaintedLayerData() override;

    void DoLoad() override;
    void DoUnload() override;
    bool DoIsInVisibleGroup(const std::string& groupName, const std::string& mask) override;
    std::string GetName() override;

protected:
    // The common attributes, then "image" names a record: the layer stacks above the record's
    // earlier users and is added to them.
    bool BindPaintedLayer(QstXmlElement* element, SLoadLayerDataCont& context, const std::string& ownerName,
                          TPoint<float>& position, QstFieldLayer* fieldLayer);
    // Undoes the users entry of a binding whose later checks failed: the parser deletes the field
    // layer, and a record must not list it. The record stays used.
    void UnbindPaintedLayer(SLoadLayerDataCont& context, QstFieldLayer* fieldLayer);
};

} // namespace Pavo
