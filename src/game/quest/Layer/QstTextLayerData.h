// A language text laid over a painted layer: the painted layer gives the text's rectangle and hit
// shape, the text comes from the language table's "TextLayers" section.
#pragma once

#include "src/game/quest/Layer/QstPaintedLayerData.h"

namespace Pavo {

class Font;

class QstTextLayerData : public QstPaintedLayerData
{
public:
    // Dark brown.
    static constexpr uint32_t kDefaultColor = 0xFF2B0E00u;

    std::wstring mText;
    // The key of the text in "TextLayers", kept so a reloaded language table can be taken again.
    std::string mTextTag;
    // Not owned.
    Font* mFont = nullptr;
    // -1 left, 0 centre, 1 right.
    int32_t mAlign = -1;

    explicit QstTextLayerData(int32_t depth);

    bool DoInitFromXML(QstXmlElement* element, SLoadLayerDataCont& context, const std::string& ownerName,
                       TPoint<float>& position, QstFieldLayer* fieldLayer) override;
    // No editor rows.
    void BuildProperties(LayerPropertySink& sink) override;
    // The text looked up again (after the language table was reloaded).
    void ReloadText();

private:
    // "text_tag", "font", "color" and "align", read once the painted layer is bound.
    bool ReadText(QstXmlElement* element);
};

} // namespace Pavo
