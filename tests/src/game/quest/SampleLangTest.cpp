// The sample game's language tables: English and Russian hold the same keys, the English one
// answers every text the sample scenes and movies ask for, so playing appends nothing to it, and the
// minigames' codes are told where a player reads.
#include "SceneTestSupport.h"

#include "src/Lang.h"
#include "src/game/minigames/QstFieldBuro.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/actions/QstActionDataMsgBubble.h"
#include "src/game/quest/actions/QstActionDataToMovie.h"
#include "src/game/quest/actions/QstActionDataToScene.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace Pavo;
using namespace QuestTest;

namespace {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// "section/key" of every key of a UTF-16LE table with BOM (comment lines aside).
std::set<std::string> KeySet(const std::string& path)
{
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << path;
    std::set<std::string> keys;
    std::string line, section;
    auto finish = [&] {
        if (line.empty() || line[0] == ';' || line[0] == '#') {
        } else if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
        } else {
            const size_t equals = line.find('=');
            EXPECT_NE(equals, std::string::npos) << path << ": " << line;
            keys.insert(section + "/" + line.substr(0, equals));
        }
        line.clear();
    };
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const unsigned unit = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (unit == '\n')
            finish();
        else if (unit != '\r')
            line += unit < 0x80 ? static_cast<char>(unit) : '?'; // keys are ASCII; texts are not compared
    }
    finish();
    return keys;
}

const std::string kGame = PAVO_GAME_DIR;

} // namespace

TEST(SampleLang, EnglishAndRussianHoldTheSameKeys)
{
    const std::set<std::string> english = KeySet(kGame + "/res/lang.ini");
    const std::set<std::string> russian = KeySet(kGame + "/res/lang_ru.ini");
    // Keys of issue-44's screens that the Russian table lacked before.
    for (const char* key : {"Interface/Skip", "Credits/Head1", "Credits/Continue", "Interface/ProfileHead"})
        EXPECT_EQ(english.count(key), 1u) << key;
    EXPECT_EQ(english, russian);
}

class SampleLangTest : public SceneFixture, public ::testing::WithParamInterface<const char*>
{
};

// Every scene with a shipped table (English, and Russian installed in its place): pool names, trash
// texts, bubbles, exit labels, text layers, hint ids of every state and the subtitles of every movie
// are there, and asking for all of them leaves the file as shipped.
TEST_P(SampleLangTest, TheScenesAndMoviesFindEveryText)
{
    namespace fs = std::filesystem;
    const std::string lang = ScratchDir() + "/res/lang.ini";
    fs::copy_file(kGame + "/res/" + GetParam(), lang, fs::copy_options::overwrite_existing);
    Lang::Instance()->Reload();
    const std::string shipped = ReadBytes(lang);
    Lang& table = *Lang::Instance();
    int asked = 0;
    auto expect = [&](const std::string& section, const std::string& key) {
        ++asked;
        EXPECT_TRUE(table.HasString(section, key)) << "[" << section << "] " << key;
    };
    for (const char* name : {"hall", "gallery", "workshop"}) {
        SCOPED_TRACE(name);
        fs::remove_all(fs::path(ScratchDir()) / "data");
        fs::create_directories(fs::path(ScratchDir()) / "data" / "scenes");
        for (const char* part : {"data/particles", "data/ambient"})
            fs::copy(kGame + "/" + part, fs::path(ScratchDir()) / part, fs::copy_options::recursive);
        fs::copy(kGame + "/data/scenes/" + name + ".xml", fs::path(ScratchDir()) / "data/scenes" / (std::string(name) + ".xml"));
        fs::copy(kGame + "/data/scenes/" + name, fs::path(ScratchDir()) / "data/scenes" / name, fs::copy_options::recursive);
        QstScene* scene = MakeScene(name);
        ASSERT_TRUE(Boxes().empty()) << Trace();
        scene->LinkItemUses();
        scene->GenerateItemHintIds();
        for (auto& [itemName, item] : scene->mItems) {
            for (auto& [stateName, state] : item->mStates) {
                if (!state->mHintId.empty())
                    expect("Hint", state->mHintId);
                // A way out shows its label: a scene's name, or a movie's that leads on.
                std::string text, key;
                if (state->mExitLayer && !state->mOnClickAction.empty() &&
                    item->ItemActionHitTest(item, state->mOnClickAction, text, &key) == CursorLeave)
                    expect("Scenes", key);
            }
            if (item->FindState("pool")) {
                expect("PoolItems", item->mFullName + "_pool");
                expect("TrashDialog", item->mFullName + "_pool");
            }
        }
        for (auto& [actionName, data] : scene->mActionData) {
            if (auto* bubble = dynamic_cast<QstActionDataMsgBubble*>(data); bubble && !bubble->mText.empty())
                expect("MsgBubble", bubble->mText);
            if (auto* to = dynamic_cast<QstActionDataToScene*>(data))
                expect("Scenes", "scene_" + to->mSceneName);
            if (auto* movie = dynamic_cast<QstActionDataToMovie*>(data))
                EXPECT_TRUE(fs::exists(kGame + "/res/movies/" + movie->mMovieName + ".dat")) << movie->mMovieName;
        }
    }
    // Subtitles, and the ambient sets the movies switch to.
    const std::regex next(R"(^fscommand next (\d+))"), ambient(R"(^fscommand ambient (\S+))");
    for (const auto& entry : fs::directory_iterator(kGame + "/res/movies")) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_search(line, m, next))
                expect("Movie", entry.path().stem().string() + ".text" + m[1].str());
            if (std::regex_search(line, m, ambient))
                EXPECT_TRUE(fs::exists(kGame + "/data/ambient/" + m[1].str() + ".ini")) << line;
        }
    }
    EXPECT_GT(asked, 30);
    EXPECT_EQ(ReadBytes(lang), shipped) << "the table gained keys";
}

// Every text of the sources reads back from the shipped table as it was written: a ';' or '#' in a
// sentence is no comment to the game's reader (a tutorial once lost its second half to one).
TEST_P(SampleLangTest, EveryTextReadsBackAsWritten)
{
    namespace fs = std::filesystem;
    const std::string lang = ScratchDir() + "/res/lang.ini";
    fs::copy_file(kGame + "/res/" + GetParam(), lang, fs::copy_options::overwrite_existing);
    Lang::Instance()->Reload();
    Lang& table = *Lang::Instance();
    const std::string language = std::string(GetParam()) == "lang.ini" ? "en" : "ru";
    auto utf8 = [](const std::wstring& text) {
        std::string out;
        for (const wchar_t unit : text) {
            const auto c = static_cast<uint32_t>(unit);
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                out += static_cast<char>(0xC0 | c >> 6);
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | c >> 12);
                out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    };
    int compared = 0;
    for (const auto& part : fs::directory_iterator(std::string(PAVO_SOURCE_DIR) + "/tools/contentgen/lang/" + language)) {
        std::ifstream in(part.path());
        std::string section;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == ';' || line[0] == '#')
                continue;
            if (line[0] == '[') {
                section = line.substr(1, line.find(']') - 1);
                continue;
            }
            const size_t equals = line.find('=');
            ASSERT_NE(equals, std::string::npos) << part.path() << ": " << line;
            const std::string key = line.substr(0, equals);
            ++compared;
            EXPECT_EQ(utf8(table(section, key)), line.substr(equals + 1)) << part.path().filename() << " [" << section
                                                                           << "] " << key;
        }
    }
    EXPECT_GT(compared, 100);
}

INSTANTIATE_TEST_SUITE_P(Languages, SampleLangTest, ::testing::Values("lang.ini", "lang_ru.ini"),
                         [](const auto& info) { return std::string(info.param).substr(0, info.param[4] == '.' ? 4 : 7); });

// The sample game's codes can be found in the game: the safe's combination is written in
// grandfather's letter (the sheet its cut scene shows, in each language) and in the diary's record of
// the letter, before the safe is reached; the bureau's buttons are on a note in the workshop, which
// says them again when clicked, and in the diary's record of the safe.
namespace {

// "section/key" to value of a UTF-16LE table; other than ASCII becomes '?' (digits are what counts).
std::map<std::string, std::string> ValueTable(const std::string& path)
{
    const std::string bytes = ReadBytes(path);
    std::map<std::string, std::string> values;
    std::string line, section;
    auto finish = [&] {
        if (!line.empty() && line[0] == '[')
            section = line.substr(1, line.find(']') - 1);
        else if (const size_t equals = line.find('='); equals != std::string::npos)
            values[section + "/" + line.substr(0, equals)] = line.substr(equals + 1);
        line.clear();
    };
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const unsigned unit = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1])
                                                                         << 8;
        if (unit == '\n')
            finish();
        else if (unit != '\r')
            line += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    finish();
    return values;
}

std::string Digits(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

// The digits of the letter's lines, in the order its sheet shows them.
std::string LetterDigits(const std::map<std::string, std::string>& table)
{
    std::string digits;
    for (const char* key : {"Letter/Heading", "Letter/Line1", "Letter/Line2", "Letter/Line3", "Letter/Line4",
                            "Letter/Line5", "Letter/Line6", "Letter/Signature"}) {
        const auto at = table.find(key);
        EXPECT_NE(at, table.end()) << key;
        if (at != table.end())
            digits += Digits(at->second);
    }
    return digits;
}

std::string SafeCombination()
{
    const std::string scene = ReadBytes(kGame + "/data/scenes/workshop.xml");
    std::smatch match;
    EXPECT_TRUE(
        std::regex_search(scene, match, std::regex("<Field name=\"safe\"[^>]*combination=\"([0-9]+)\"")));
    return match.size() > 1 ? match[1].str() : std::string();
}

} // namespace

TEST(SampleClues, TheSafesCombinationIsInTheLetterAndTheDiary)
{
    const std::string combination = SafeCombination();
    ASSERT_EQ(combination.size(), 4u);
    for (const char* file : {"/res/lang.ini", "/res/lang_ru.ini"}) {
        const auto table = ValueTable(kGame + file);
        EXPECT_EQ(LetterDigits(table), combination) << file << ": the letter's words";
        // The record the letter writes (the second), read before the workshop's safe.
        EXPECT_EQ(Digits(table.at("book_new/rec02")), combination) << file;
    }
    // The cut scene shows the letter's sheet with its words in each language.
    for (const char* movie : {"/res/movies/letter.dat", "/lang_ru/res/movies/letter.dat"})
        EXPECT_NE(ReadBytes(kGame + movie).find("\n# letter_sheet\n"), std::string::npos) << movie;
}

TEST(SampleClues, TheBureausButtonsAreOnANoteInTheWorkshopAndInTheDiary)
{
    const std::string order = Pavo::QstFieldBuro::kOrder;
    for (const char* file : {"/res/lang.ini", "/res/lang_ru.ini"}) {
        const auto table = ValueTable(kGame + file);
        EXPECT_EQ(Digits(table.at("Notes/Bureau")), order) << file << ": the note's words";
        EXPECT_EQ(Digits(table.at("MsgBubble/workshop_note")), order) << file << ": what the note says";
        // The record the safe writes, on the way to the bureau.
        EXPECT_EQ(Digits(table.at("book_new/rec05")), order) << file;
    }
    // The note hangs in the workshop, its words painted on in each language, and says them when clicked.
    const std::string scene = ReadBytes(kGame + "/data/scenes/workshop.xml");
    EXPECT_TRUE(std::regex_search(scene, std::regex("image=\"room/note\"[^>]*>\\s*<OnClick>[\\s\\S]*?"
                                                    "<MsgBubble text=\"workshop_note\"/>")));
    EXPECT_NE(ReadBytes(kGame + "/data/scenes/workshop/layers.ini").find("room/note="), std::string::npos);
    EXPECT_FALSE(ReadBytes(kGame + "/lang_ru/data/scenes/workshop/room/note.png").empty());
}
