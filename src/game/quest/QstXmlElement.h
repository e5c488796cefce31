// The game's view of one TinyXML element: required and optional attribute readers that report
// what is missing through an error handler, and a write side that creates its element (and its
// parents) only when something is written into it.
#pragma once

#include "framework/base/Delegate.h"
#include "framework/graphics/Color.h"

#include <cstdint>
#include <string>
#include <vector>

class TiXmlElement;

namespace Pavo {

// (message, element or null) -> the handler's answer. A scene binds its XML error report here
// (the debugger line and the box with the element's path); every wrapper made from a scene's
// root wrapper reports through it.
using QstXmlErrorHandler = Delegate<bool(const std::string& message, const TiXmlElement* element)>;

class QstXmlElement
{
public:
    // Not owned; null until the write side creates it.
    TiXmlElement* mElement = nullptr;
    QstXmlErrorHandler mErrorHandler;
    // Write side only: the wrapper whose element receives this one as its last child.
    QstXmlElement* mParent = nullptr;
    // Write side only: the tag the element gets when it is created.
    std::string mName;

    QstXmlElement() = default;
    // A root wrapper with its maker's handler.
    QstXmlElement(TiXmlElement* element, const QstXmlErrorHandler& handler);
    // A read-side wrapper for a child element, reporting through the wrapper it was made from.
    QstXmlElement(TiXmlElement* child, const QstXmlElement& from);
    // A write-side wrapper: no element until something is written.
    QstXmlElement(QstXmlElement* parent, const std::string& name);

    // ---- Read side ----
    // Null when absent; a missing required attribute is reported first.
    const char* GetAttributeText(const char* name, bool required);
    // Required: a missing attribute is reported and gives false, the output unchanged.
    bool ReadString(const char* name, std::string& value);
    bool ReadInt(const char* name, int32_t& value);
    bool ReadFloat(const char* name, float& value);
    // True exactly for "1".
    bool ReadBool(const char* name, bool& value);
    // Optional: the default when absent, no report.
    std::string GetString(const char* name, const std::string& def);
    int32_t GetInt(const char* name, int32_t def);
    float GetFloat(const char* name, float def);
    bool GetBool(const char* name, bool def);
    bool HasAttribute(const char* name) const;
    // "color" as hexadecimal 0xAARRGGBB with the alpha byte as written: six digits give alpha 0.
    // The default stays when the attribute is absent or does not read as a number.
    Color GetColor(const Color& def);
    // Hands the message and this element to the handler; false without a handler.
    bool ReportError(const std::string& message);
    // Where the element stands, for log lines (GetXmlElementSource).
    std::string Source() const;

    // ---- Write side ----
    // Creates the element (and the parents' first) when it is still missing; false when there
    // is nowhere to attach it (no parent and no element).
    bool EnsureElement();
    void SetStringAttribute(const char* name, const std::string& text);
    void SetIntAttribute(const char* name, int32_t value);
    // "%g".
    void SetFloatAttribute(const char* name, float value);
    // "1" or "0".
    void SetBoolAttribute(const char* name, bool value);
    void SetAttributeTrue(const char* name);

    // Text-to-number conversions of the readers: leading numbers as atoi and atof read them,
    // 0 for other text; integers beyond 32 bits saturate instead of overflowing, and floats are
    // bounded as every number read from a file is (BoundFileNumber).
    static int32_t TextToInt(const char* text);
    // 0xAARRGGBB with the alpha byte as it stands (0 when the value has none).
    static Color UnpackColor(uint32_t argb);
    static float TextToFloat(const char* text);
};

// Appends the integer of every non-empty comma-separated piece of the text.
void ParseIntList(const std::string& text, std::vector<int32_t>& values);

// Where an element was read from, for log lines: its document's name in quotes and the element's
// line, as in: "data\scenes\hall.xml", line 12. Readers name the documents they parse from text
// after what the text came from (the scene file; the profile entry of a saved state). Empty for null.
std::string GetXmlElementSource(const TiXmlElement* element);

// Tag pieces from the outermost element inwards, joined with "/": Tag("name"), else Tag(id="id"),
// else Tag(extra="value") when the extra attribute is given and present. Empty for null.
std::string GetXmlElementPath(const TiXmlElement* element, const char* extraAttribute);

// Saved entries the game cannot apply are kept as printed text and written back as they were.
std::string PrintXmlElement(const TiXmlElement* element);
// The element printed by PrintXmlElement, appended to the parent's children; nothing for text that
// holds none.
void AppendXmlText(TiXmlElement* parent, const std::string& text);

} // namespace Pavo
