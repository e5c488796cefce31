/*
 * Wraps a TinyXML element for reading and writing scene data. Readers fetch an attribute and
 * convert it, reporting a missing required one through the error handler, which each child wrapper
 * takes over from the one it is built from. A writer built from a parent and a name holds no
 * element until its first attribute is set. EnsureElement then creates the element, and any
 * missing ancestors, by linking new elements at the end of each parent, so an element with nothing
 * written never appears. Free helpers parse number lists, print an element, append printed XML and
 * describe where an element sits for messages.
 */
#include "src/game/quest/QstXmlElement.h"

#include "framework/base/FileNumber.h"
#include "framework/base/StringTokenizer.h"

#include <tinyxml.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Pavo {

QstXmlElement::QstXmlElement(TiXmlElement* element, const QstXmlErrorHandler& handler)
    : mElement(element), mErrorHandler(handler)
{
}

// The child reports through the same handler as the element it was found under.
QstXmlElement::QstXmlElement(TiXmlElement* child, const QstXmlElement& from)
    : mElement(child), mErrorHandler(from.mErrorHandler)
{
}

// No element is made here; EnsureElement makes it on the first write.
QstXmlElement::QstXmlElement(QstXmlElement* parent, const std::string& name)
    : mErrorHandler(parent ? parent->mErrorHandler : QstXmlErrorHandler()), mParent(parent), mName(name)
{
}

const char* QstXmlElement::GetAttributeText(const char* name, bool required)
{
    // A wrapper without an element reads every attribute as absent.
    const char* text = mElement ? mElement->Attribute(name) : nullptr;
    if (!text && required)
        ReportError(std::string("Attribute \"") + name + "\" not found");
    return text;
}

namespace {

// A required attribute through a conversion: reported and left unchanged when missing.
template <class T, class Convert> bool ReadRequired(QstXmlElement& element, const char* name, T& value, Convert convert)
{
    const char* text = element.GetAttributeText(name, true);
    if (!text)
        return false;
    value = convert(text);
    return true;
}

bool IsTrueText(const char* text)
{
    // Only exactly "1" is true: "true", "yes" or "01" read as false.
    return std::strcmp(text, "1") == 0;
}

} // namespace

// Read* report a missing attribute, return false and leave the value as it was; Get* return the
// default without reporting.
bool QstXmlElement::ReadString(const char* name, std::string& value)
{
    return ReadRequired(*this, name, value, [](const char* text) { return std::string(text); });
}

bool QstXmlElement::ReadInt(const char* name, int32_t& value)
{
    return ReadRequired(*this, name, value, TextToInt);
}

bool QstXmlElement::ReadFloat(const char* name, float& value)
{
    return ReadRequired(*this, name, value, TextToFloat);
}

bool QstXmlElement::ReadBool(const char* name, bool& value)
{
    return ReadRequired(*this, name, value, IsTrueText);
}

std::string QstXmlElement::GetString(const char* name, const std::string& def)
{
    const char* text = GetAttributeText(name, false);
    return text ? std::string(text) : def;
}

int32_t QstXmlElement::GetInt(const char* name, int32_t def)
{
    const char* text = GetAttributeText(name, false);
    return text ? TextToInt(text) : def;
}

float QstXmlElement::GetFloat(const char* name, float def)
{
    const char* text = GetAttributeText(name, false);
    return text ? TextToFloat(text) : def;
}

bool QstXmlElement::GetBool(const char* name, bool def)
{
    const char* text = GetAttributeText(name, false);
    return text ? IsTrueText(text) : def;
}

bool QstXmlElement::HasAttribute(const char* name) const
{
    return mElement && mElement->Attribute(name) != nullptr;
}

Color QstXmlElement::GetColor(const Color& def)
{
    // Starting from the default means that a missing color, or one with no hex digit, gives def.
    uint32_t packed = def.ToARGB();
    if (const char* text = GetAttributeText("color", false)) {
        // As "%X" reads it: optional sign and "0x", at least one hex digit; wider values keep
        // their low 32 bits.
        char* end = nullptr;
        errno = 0;
        const unsigned long value = std::strtoul(text, &end, 16);
        // Example: "FF102030" gives alpha FF, red 10, green 20, blue 30.
        if (end != text)
            packed = static_cast<uint32_t>(value);
    }
    return UnpackColor(packed);
}

// Not Color(uint32_t): that one makes a value without alpha byte opaque.
Color QstXmlElement::UnpackColor(uint32_t argb)
{
    // Alpha comes from the top byte, so 0x00FFFFFF stays fully transparent.
    return Color(static_cast<int32_t>((argb >> 16) & 0xFF), static_cast<int32_t>((argb >> 8) & 0xFF),
                 static_cast<int32_t>(argb & 0xFF), static_cast<int32_t>(argb >> 24));
}

bool QstXmlElement::ReportError(const std::string& message)
{
    // Returns whatever the handler returns; a wrapper without an element passes null as the place.
    return mErrorHandler(message, mElement);
}

std::string QstXmlElement::Source() const
{
    return GetXmlElementSource(mElement);
}

bool QstXmlElement::EnsureElement()
{
    if (mElement)
        return true;
    // Ancestors are made first, by recursion; with no parent chain that leads to an element,
    // nothing is written.
    if (!mParent || !mParent->EnsureElement())
        return false;
    // LinkEndChild adds the new element as the parent's last child, and the tree takes ownership
    // of it.
    mElement = static_cast<TiXmlElement*>(mParent->mElement->LinkEndChild(new TiXmlElement(mName)));
    return mElement != nullptr;
}

void QstXmlElement::SetStringAttribute(const char* name, const std::string& text)
{
    if (EnsureElement())
        mElement->SetAttribute(name, text.c_str());
}

void QstXmlElement::SetIntAttribute(const char* name, int32_t value)
{
    if (EnsureElement())
        mElement->SetAttribute(name, value);
}

void QstXmlElement::SetFloatAttribute(const char* name, float value)
{
    char text[64];
    // "%g" keeps six significant digits: 0.1234567 is written as "0.123457", and 2.0 as "2".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    SetStringAttribute(name, text);
}

void QstXmlElement::SetBoolAttribute(const char* name, bool value)
{
    SetStringAttribute(name, value ? "1" : "0");
}

void QstXmlElement::SetAttributeTrue(const char* name)
{
    SetStringAttribute(name, "1");
}

int32_t QstXmlElement::TextToInt(const char* text)
{
    // strtoll stops at the first non-digit and gives 0 when there is none: "12abc" reads 12, and
    // "3000000000" is clamped to INT32_MAX.
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

float QstXmlElement::TextToFloat(const char* text)
{
    // atof gives 0 for text that starts with no number.
    return BoundFileNumber(std::atof(text));
}

void ParseIntList(const std::string& text, std::vector<int32_t>& values)
{
    StringTokenizer tokens(text);
    std::string piece;
    // Empty pieces are skipped, so they add no zeros to the list.
    while (tokens.NextToken(piece))
        if (!piece.empty())
            values.push_back(QstXmlElement::TextToInt(piece.c_str()));
}

std::string GetXmlElementPath(const TiXmlElement* element, const char* extraAttribute)
{
    std::string path;
    // The path is built from the element up to the root, each piece put in front. For example, an
    // Item named "key" under Scene gives Scene/Item("key"). A name wins over an id, and an id over
    // the extra attribute.
    for (const TiXmlElement* e = element; e;) {
        std::string piece = e->Value();
        if (const char* name = e->Attribute("name"))
            piece += std::string("(\"") + name + "\")";
        else if (const char* id = e->Attribute("id"))
            piece += std::string("(id=\"") + id + "\")";
        else if (extraAttribute)
            if (const char* extra = e->Attribute(extraAttribute))
                piece += std::string("(") + extraAttribute + "=\"" + extra + "\")";
        path = path.empty() ? piece : piece + "/" + path;
        const TiXmlNode* parent = e->Parent();
        e = parent ? parent->ToElement() : nullptr;
    }
    return path;
}

std::string PrintXmlElement(const TiXmlElement* element)
{
    TiXmlPrinter printer;
    element->Accept(&printer);
    return printer.Str();
}

void AppendXmlText(TiXmlElement* parent, const std::string& text)
{
    TiXmlDocument doc;
    // Text that does not parse, or has no root element, appends nothing; InsertEndChild appends a
    // copy of the parsed element.
    doc.Parse(text.c_str());
    if (const TiXmlElement* element = doc.RootElement())
        parent->InsertEndChild(*element);
}

std::string GetXmlElementSource(const TiXmlElement* element)
{
    if (!element)
        return std::string();
    const TiXmlDocument* doc = element->GetDocument();
    std::string source = doc && !doc->ValueStr().empty() ? "\"" + doc->ValueStr() + "\", " : std::string();
    return source + "line " + std::to_string(element->Row());
}

} // namespace Pavo
