// The XML element wrapper: required readers report what is missing through the handler with the
// element's path, optional ones take defaults, colours keep the alpha byte as written, and the
// write side creates elements only when something is written into them.
#include "QuestTestSupport.h"

#include "framework/base/FileNumber.h"

#include <cmath>

using namespace Pavo;
using namespace QuestTest;

// A found attribute writes its value and returns true. "true" reads false for a bool,
// "99999999999" saturates, and "x7" reads 0, all without a report. A missing one returns false,
// leaves the variable unchanged and reports through the handler with the element's path.
TEST(QstXmlElementTest, RequiredReadersReportMissingAttributesWithThePath)
{
    XmlFixture xml("<Scene><Field name=\"main\"><Item name=\"door\"><State name=\"open\" n=\"42\" f=\"2.5\" "
                   "b=\"1\" t=\"true\" s=\"text\" big=\"99999999999\" junk=\"x7\"><OnClick/></State>"
                   "</Item></Field></Scene>");
    QstXmlElement state = xml.Wrap(xml.Find("State"));
    std::string s = "kept";
    int32_t n = -1;
    float f = -1;
    bool b = false;
    EXPECT_TRUE(state.ReadString("s", s));
    EXPECT_TRUE(state.ReadInt("n", n));
    EXPECT_TRUE(state.ReadFloat("f", f));
    EXPECT_TRUE(state.ReadBool("b", b));
    EXPECT_EQ(s, "text");
    EXPECT_EQ(n, 42);
    EXPECT_EQ(f, 2.5f);
    EXPECT_TRUE(b);
    EXPECT_TRUE(state.ReadBool("t", b));
    EXPECT_FALSE(b) << "only \"1\" is true";
    EXPECT_TRUE(state.ReadInt("big", n));
    EXPECT_EQ(n, INT32_MAX) << "numbers beyond 32 bits saturate";
    EXPECT_TRUE(state.ReadInt("junk", n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(xml.mRecorder.mErrors.empty());

    s = "kept";
    n = 7;
    EXPECT_FALSE(state.ReadString("missing", s));
    EXPECT_FALSE(state.ReadInt("count", n));
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(n, 7);
    // A wrapper made for a child reports through the wrapper it was made from.
    QstXmlElement click(state.mElement->FirstChildElement("OnClick"), state);
    EXPECT_FALSE(click.ReadFloat("delay", f));
    // Elements with a name attribute show it in quotes. OnClick has none, so its tag stands bare.
    const std::vector<std::string> want = {
        "Attribute \"missing\" not found @ Scene/Field(\"main\")/Item(\"door\")/State(\"open\")",
        "Attribute \"count\" not found @ Scene/Field(\"main\")/Item(\"door\")/State(\"open\")",
        "Attribute \"delay\" not found @ Scene/Field(\"main\")/Item(\"door\")/State(\"open\")/OnClick"};
    EXPECT_EQ(xml.mRecorder.mErrors, want);
}

// These readers never report. For GetBool only "1" is true, so "true" and "0" give false and an
// absent one gives the default. GetInt takes the leading "-12" of "-12abc", and GetFloat reads
// "1e3" as 1000.
TEST(QstXmlElementTest, OptionalReadersTakeDefaultsWithoutReports)
{
    XmlFixture xml("<State a=\"1\" b=\"true\" c=\"0\" i=\"-12abc\" f=\"1e3\"/>");
    QstXmlElement e = xml.Wrap(xml.Root());
    EXPECT_TRUE(e.GetBool("a", false));
    EXPECT_FALSE(e.GetBool("b", true));
    EXPECT_FALSE(e.GetBool("c", true));
    EXPECT_TRUE(e.GetBool("absent", true));
    EXPECT_EQ(e.GetInt("i", 5), -12);
    EXPECT_EQ(e.GetInt("absent", 5), 5);
    EXPECT_EQ(e.GetFloat("f", 0), 1000.0f);
    EXPECT_EQ(e.GetFloat("absent", 0.25f), 0.25f);
    EXPECT_EQ(e.GetString("absent", "def"), "def");
    EXPECT_TRUE(e.HasAttribute("c"));
    EXPECT_FALSE(e.HasAttribute("absent"));
    EXPECT_TRUE(xml.mRecorder.mErrors.empty());
    // Whatever a file holds, the number read is finite and bounded; NaN and infinities read as 0.
    const std::pair<const char*, float> numbers[] = {{"1e300", kFileNumberLimit},
                                                     {"3e9", kFileNumberLimit},
                                                     {"-1e39", -kFileNumberLimit},
                                                     {"-inf", 0.0f},
                                                     {"1e999", 0.0f},
                                                     {"nan", 0.0f},
                                                     {"-999999.5", -999999.5f}};
    // "3e9" clamps to kFileNumberLimit, so the limit lies below 3e9, while -999999.5 passes
    // unchanged, so it lies above that. "1e999" overflows to infinity and reads 0.
    for (const auto& [text, want] : numbers)
        EXPECT_EQ(QstXmlElement::TextToFloat(text), want) << text;
}

// Six hex digits give alpha 0, and eight take alpha from the first byte, with an optional "0x"
// prefix. Bad, empty or absent text gives the default, and none of these reports.
TEST(QstXmlElementTest, ColorsKeepTheAlphaByteAsWritten)
{
    struct Case
    {
        // A null text means the attribute is never set, which tests the absent case.
        const char* text; // null: absent
        Color want;
    };
    const Color def(1, 2, 3, 4);
    const Case cases[] = {
        {"FF0000", Color(255, 0, 0, 0)},       {"FFFF0000", Color(255, 0, 0, 255)},
        {"80112233", Color(0x11, 0x22, 0x33, 0x80)}, {"0x7f0a0b0c", Color(10, 11, 12, 0x7F)},
        {"zz", def},                           {"", def},
        {nullptr, def},                        {"1FFFFFFFFF", Color(255, 255, 255, 255)},
    };
    for (const Case& c : cases) {
        // A fresh element and recorder per case, so no attribute or report carries over.
        TiXmlElement element("Image");
        if (c.text)
            element.SetAttribute("color", c.text);
        ErrorRecorder recorder;
        QstXmlElement e(&element, recorder.Handler());
        EXPECT_EQ(e.GetColor(def), c.want) << (c.text ? c.text : "(absent)");
        EXPECT_TRUE(recorder.mErrors.empty());
    }
}

TEST(QstXmlElementTest, WriteSideCreatesElementsOnFirstWrite)
{
    TiXmlDocument doc;
    TiXmlElement* root = static_cast<TiXmlElement*>(doc.LinkEndChild(new TiXmlElement("SceneState")));
    ErrorRecorder recorder;
    QstXmlElement top(root, recorder.Handler());
    QstXmlElement items(&top, "Items");
    QstXmlElement door(&items, "Item");
    QstXmlElement chest(&items, "Item");
    QstXmlElement unused(&items, "Nothing");
    EXPECT_EQ(items.mElement, nullptr);
    EXPECT_EQ(root->FirstChildElement(), nullptr) << "nothing written, nothing created";

    // Chest is written first, so its Item is created first and prints before door's, even though
    // door's wrapper was made earlier. "Nothing" is never written, so it never appears. Bools
    // print as 1 or 0, and 1234567 prints as 1.23457e+06.
    chest.SetStringAttribute("name", "chest");
    door.SetStringAttribute("name", "door");
    door.SetFloatAttribute("alpha", 0.5f);
    door.SetFloatAttribute("big", 1234567.0f);
    chest.SetIntAttribute("count", -3);
    chest.SetBoolAttribute("open", false);
    chest.SetAttributeTrue("seen");
    top.SetBoolAttribute("visited", true);

    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    doc.Accept(&printer);
    EXPECT_EQ(std::string(printer.CStr()),
              "<SceneState visited=\"1\"><Items><Item name=\"chest\" count=\"-3\" open=\"0\" seen=\"1\" />"
              "<Item name=\"door\" alpha=\"0.5\" big=\"1.23457e+06\" /></Items></SceneState>");

    // Without a parent there is nowhere to attach the element.
    QstXmlElement orphan(nullptr, "Orphan");
    // With no element to attach to, EnsureElement fails and later writes are dropped without
    // effect.
    EXPECT_FALSE(orphan.EnsureElement());
    orphan.SetIntAttribute("x", 1);
    EXPECT_EQ(orphan.mElement, nullptr);
}

// Values are appended after the 9 already there. Entries are split on commas with spaces trimmed,
// the empty one between ",," is skipped, and "x" reads 0. An empty string appends nothing.
TEST(QstXmlElementTest, IntListsAndElementPaths)
{
    std::vector<int32_t> values = {9};
    ParseIntList("1, 2,,-3 ,x, 40", values);
    EXPECT_EQ(values, (std::vector<int32_t>{9, 1, 2, -3, 0, 40}));
    values.clear();
    ParseIntList("", values);
    EXPECT_TRUE(values.empty());

    XmlFixture xml("<Scene><Field name=\"main\" id=\"7\"><Item id=\"x1\"><OnUse target_item=\"box\"/>"
                   "</Item></Field></Scene>");
    // An element with a name attribute shows only that, even when it also has an id. One without a
    // name shows id="…". The second argument adds that attribute to the last step, and a null
    // element gives "".
    TiXmlElement* use = xml.Find("OnUse");
    EXPECT_EQ(GetXmlElementPath(use, nullptr), "Scene/Field(\"main\")/Item(id=\"x1\")/OnUse");
    EXPECT_EQ(GetXmlElementPath(use, "target_item"),
              "Scene/Field(\"main\")/Item(id=\"x1\")/OnUse(target_item=\"box\")");
    EXPECT_EQ(GetXmlElementPath(nullptr, nullptr), "");
}
