/*
 * Parses a text description over a painted layer. It binds the painted layer first, then reads the
 * text tag, font, colour and alignment. If any of these fail, the binding is undone. The text
 * itself is looked up by tag in the "TextLayers" language section, and ReloadText repeats that
 * lookup.
 */
#include "src/game/quest/Layer/QstTextLayerData.h"

#include "src/Lang.h"
#include "src/game/ground/SLoadLayerDataCont.h"
#include "src/game/quest/QstXmlElement.h"

#include "framework/app/PavoAppBase.h"
#include "framework/resources/ResourceManager.h"

namespace Pavo {

QstTextLayerData::QstTextLayerData(int32_t depth) : QstPaintedLayerData(depth)
{
    // Set before any XML is read, so it is the colour until ReadText replaces it.
    mColor = QstXmlElement::UnpackColor(kDefaultColor);
}

bool QstTextLayerData::DoInitFromXML(QstXmlElement* element, SLoadLayerDataCont& context,
                                     const std::string& ownerName, TPoint<float>& position,
                                     QstFieldLayer* fieldLayer)
{
    if (!BindPaintedLayer(element, context, ownerName, position, fieldLayer))
        return false;
    if (ReadText(element))
        return true;
    // The parser deletes the failed field layer, so its entry is removed from the record's users.
    UnbindPaintedLayer(context, fieldLayer);
    return false;
}

bool QstTextLayerData::ReadText(QstXmlElement* element)
{
    std::string tag;
    if (!element->ReadString("text_tag", tag))
        return false;
    // Kept so that ReloadText can look the text up again.
    mTextTag = tag;
    mText = (*Lang::Instance())("TextLayers", tag);

    const std::string fontId = element->GetString("font", "");
    if (fontId.empty()) {
        // With no "font" attribute the layer uses FONT_TEXT, which may be unbound; Draw then
        // writes nothing.
        mFont = FONT_TEXT;
    } else {
        mFont = gAppBase && gAppBase->mResourceManager ? gAppBase->mResourceManager->GetFont(fontId) : nullptr;
        if (!mFont) {
            element->ReportError("Font \"" + fontId + "\" not found");
            return false;
        }
    }

    mColor = element->GetColor(QstXmlElement::UnpackColor(kDefaultColor));

    // Missing means left; a number or a word is accepted, so "center" and "0" both give 0, and
    // anything else is an error.
    const std::string align = element->GetString("align", "-1");
    if (align == "-1" || align == "left" || align.empty())
        mAlign = -1;
    else if (align == "0" || align == "center")
        mAlign = 0;
    else if (align == "1" || align == "right")
        mAlign = 1;
    else {
        element->ReportError("Attribute \"align\" have wrong value");
        return false;
    }
    return true;
}

void QstTextLayerData::ReloadText()
{
    // Without a tag the text stays as it is.
    if (!mTextTag.empty())
        mText = (*Lang::Instance())("TextLayers", mTextTag);
}

void QstTextLayerData::BuildProperties(LayerPropertySink&) {}

} // namespace Pavo
