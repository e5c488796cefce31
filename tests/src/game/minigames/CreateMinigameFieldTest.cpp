// The factory: the quest's table as the game's parts fill it. Each listed type makes its game,
// exactly and case-sensitively; an empty type makes none silently; an unknown type is reported.
// A table the parts have not filled reports every type.
#include "MinigameHarness.h"

#include "src/game/minigames/CreateMinigameField.h"
#include "src/game/minigames/QstFieldBuro.h"
#include "src/game/minigames/QstFieldChain.h"
#include "src/game/minigames/QstFieldDoorLock.h"
#include "src/game/minigames/QstFieldGorelka.h"
#include "src/game/minigames/QstFieldLock15.h"
#include "src/game/minigames/QstFieldMummy.h"
#include "src/game/minigames/QstFieldMusicBox.h"
#include "src/game/minigames/QstFieldPuzzle.h"
#include "src/game/minigames/QstFieldSeif.h"
#include "src/game/minigames/QstFieldSpyGlass.h"
#include "src/game/quest/MinigameFieldTable.h"

#include <typeinfo>

using namespace Pavo;
using namespace MinigameTest;

namespace {

using FactoryTest = QuestTest::QuestFixture;

// One row of the factory table; rows with an empty mClass expect no field at all.
struct FactoryCase
{
    // Spliced into the XML's type attribute as is, and also expected back verbatim in the made
    // game's mTypeName.
    const char* mType;
    // Empty: no field.
    std::string mClass;
    // The report through the element's handler, or empty.
    std::string mError;
    // A log line, or empty.
    std::string mLog;
};

} // namespace

TEST_F(FactoryTest, TypesMakeTheirGamesExactlyAsListed)
{
    // The "Safe" and "door-lock" rows sit beside their working spellings so that case and
    // separator differences must be reported; no row expects a log line.
    const FactoryCase cases[] = {
        {"safe", typeid(QstFieldSeif).name(), "", ""},
        {"buro", typeid(QstFieldBuro).name(), "", ""},
        {"door_lock", typeid(QstFieldDoorLock).name(), "", ""},
        {"", "", "", ""},
        {"Safe", "", "Can't create minigame of type \"Safe\"", ""},
        {"door-lock", "", "Can't create minigame of type \"door-lock\"", ""},
        {"lock15", typeid(QstFieldLock15).name(), "", ""},
        {"puzzle", typeid(QstFieldPuzzle).name(), "", ""},
        {"spy_glass", typeid(QstFieldSpyGlass).name(), "", ""},
        {"gorelka", typeid(QstFieldGorelka).name(), "", ""},
        {"musicbox", typeid(QstFieldMusicBox).name(), "", ""},
        {"chain", typeid(QstFieldChain).name(), "", ""},
        {"mummy", typeid(QstFieldMummy).name(), "", ""},
    };
    for (const FactoryCase& c : cases) {
        SCOPED_TRACE(c.mType);
        // The type is pasted inside double quotes unescaped, so a case type may not contain a
        // quote.
        QuestTest::XmlFixture xml(std::string("<Field name=\"f\" mask=\"f/\" type=\"") + c.mType + "\"/>");
        QstXmlElement element = xml.Wrap(xml.Root());
        // Cleared per case so LogCount sees only this case's lines.
        mLog.clear();
        // Each field is owned here and destroyed before the next case builds its own element.
        std::unique_ptr<QstField> field(MinigameFieldTable::Get().Create(nullptr, nullptr, &element));
        // Compares the dynamic type's typeid name; a null result maps to the empty string,
        // matching the rows that expect no field.
        EXPECT_EQ(field ? std::string(typeid(*field).name()) : std::string(), c.mClass);
        // Only minigame fields carry a type name, and it must be the attribute string unchanged.
        if (auto* game = dynamic_cast<QstFieldMinigame*>(field.get())) {
            EXPECT_EQ(game->mTypeName, c.mType);
        }
        if (c.mError.empty()) {
            EXPECT_TRUE(xml.mRecorder.mErrors.empty());
        } else {
            // Exactly one report: the message, then " @ ", then the element's path.
            EXPECT_EQ(xml.mRecorder.mErrors, (std::vector<std::string>{c.mError + " @ " +
                                                                       GetXmlElementPath(xml.Root(), nullptr)}));
        }
        // With every mLog empty, each case must log no "is not built yet" line.
        EXPECT_EQ(LogCount("is not built yet"), c.mLog.empty() ? 0 : 1);
        if (!c.mLog.empty()) {
            EXPECT_EQ(LogCount(c.mLog), 1) << mLog;
        }
    }
    // No type attribute at all is the empty type.
    QuestTest::XmlFixture bare("<Field name=\"f\" mask=\"f/\"/>");
    QstXmlElement element = bare.Wrap(bare.Root());
    // A missing attribute behaves like type "": null, with nothing reported.
    EXPECT_EQ(MinigameFieldTable::Get().Create(nullptr, nullptr, &element), nullptr);
    EXPECT_TRUE(bare.mRecorder.mErrors.empty());
}

TEST_F(FactoryTest, AnUnfilledTableReportsEveryTypeAndAFilledOneMakesThem)
{
    // A locally built table, not the shared one from Get(), starts with nothing registered.
    MinigameFieldTable table;
    QuestTest::XmlFixture xml("<Field name=\"f\" mask=\"f/\" type=\"safe\"/>");
    QstXmlElement element = xml.Wrap(xml.Root());
    EXPECT_TRUE(table.Empty());
    // "safe" is unknown to an empty table, so it is reported once.
    EXPECT_EQ(table.Create(nullptr, nullptr, &element), nullptr);
    EXPECT_EQ(xml.mRecorder.mErrors.size(), 1u);
    AddMinigameFields(table);
    std::unique_ptr<QstField> field(table.Create(nullptr, nullptr, &element));
    EXPECT_NE(dynamic_cast<QstFieldSeif*>(field.get()), nullptr);
    // Still one error: the successful create after filling adds no report.
    EXPECT_EQ(xml.mRecorder.mErrors.size(), 1u);
}
