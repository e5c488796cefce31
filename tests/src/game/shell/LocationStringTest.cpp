// The location text: tag, name and params, and the level record's [Levels] value, whatever the
// process's number format.
#include "framework/base/StringTokenizer.h"
#include "src/game/quest/Scenario.h"
#include "src/game/shell/LocationString.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>

using namespace Pavo;

TEST(LocationString, SplitsTagNameAndParams)
{
    struct Case
    {
        const char* text;
        const char* tag;
        const char* name;
        const char* params;
    };
    const Case cases[] = {
        {"scene:hold", "scene", "hold", ""},
        // A second colon belongs to the name.
        {"scene:old:hall", "scene", "old:hall", ""},
        // Params are everything after the first comma, colons and commas included.
        {"movie:intro,hold,,hall:key", "movie", "intro", "hold,,hall:key"},
        {"movie:intro,hold,,", "movie", "intro", "hold,,"},
        {"hog:pic,a,b,c", "hog", "pic", "a,b,c"},
        // A colon after the first comma is no tag separator.
        {"hold,x:y", "hold", "hold", "x:y"},
        {"nocolon", "nocolon", "nocolon", ""},
        {"", "", "", ""},
        {"scene:", "scene", "", ""},
        {":name", "", "name", ""},
    };
    for (const Case& c : cases) {
        const Location location = ParseLocation(c.text);
        EXPECT_EQ(location.mTag, c.tag) << c.text;
        EXPECT_EQ(location.mName, c.name) << c.text;
        EXPECT_EQ(location.mParams, c.params) << c.text;
    }
    EXPECT_EQ(MakeLocation(SceneLocationTag(), "hold"), "scene:hold");
    EXPECT_EQ(MakeLocation(MovieLocationTag(), "intro", "hold,,"), "movie:intro,hold,,");
    EXPECT_EQ(HogLocationTag(), "hog");
    // One object per tag for the whole run.
    EXPECT_EQ(&SceneLocationTag(), &SceneLocationTag());
}

namespace {

// A number format with a decimal comma, as a user's locale may have.
struct CommaDecimal : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
};

std::string Roundtrip(const std::string& value, float* readValue, bool* completed)
{
    LevelInfo info("hall");
    info.mValue = 7.0f;
    StringTokenizer tokens(value);
    info.FromValue(tokens);
    *readValue = info.mValue;
    *completed = info.mCompleted;
    return info.ToString();
}

} // namespace

TEST(LevelInfo, ValueTextAndMissingTokens)
{
    LevelInfo fresh("hall");
    EXPECT_EQ(fresh.ToString(), "0,0.000");
    fresh.mCompleted = true;
    fresh.mValue = 2.5f;
    EXPECT_EQ(fresh.ToString(), "1,2.500");

    struct Case
    {
        const char* value;
        bool completed;
        float read;
        const char* written;
    };
    // The record starts with value 7: a missing token leaves it.
    const Case cases[] = {
        {"1,0.250", true, 0.25f, "1,0.250"},
        {"0,1.5", false, 1.5f, "0,1.500"},
        {"1", true, 7.0f, "1,7.000"},
        {"", false, 7.0f, "0,7.000"},
        // Only 1 counts as completed.
        {"2,0", false, 0.0f, "0,0.000"},
        {"x,y", false, 0.0f, "0,0.000"},
    };
    for (const Case& c : cases) {
        float read = 0;
        bool completed = false;
        EXPECT_EQ(Roundtrip(c.value, &read, &completed), c.written) << c.value;
        EXPECT_EQ(completed, c.completed) << c.value;
        EXPECT_FLOAT_EQ(read, c.read) << c.value;
    }
}

TEST(LevelInfo, NumbersIgnoreTheProcessLocale)
{
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    float read = 0;
    bool completed = false;
    const std::string written = Roundtrip("1,0.500", &read, &completed);
    std::locale::global(previous);
    EXPECT_EQ(written, "1,0.500");
    EXPECT_FLOAT_EQ(read, 0.5f);
}
