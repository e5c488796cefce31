// Layer descriptions bound to a generated layer set: the common attributes, the bindings of every
// kind with their exact error texts and element paths, depths over earlier users, the naming
// rules, loading and unloading, the visible-group test and the pool-image export.
#include "QuestTestSupport.h"

#include "src/game/quest/Layer/QstAnimLayerData.h"
#include "src/game/quest/Layer/QstChainLayerData.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/Layer/QstParticlesLayerData.h"
#include "src/game/quest/Layer/QstTextLayerData.h"

#include "framework/images/Image.h"
#include "framework/resources/ImageLib.h"
#include "framework/resources/ResourceManager.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Pavo;
using namespace QuestTest;

namespace {

// Fixture in which each test reads the "quest" layer set into a fresh mContext. mPosition carries
// the position written by the latest bind. mXml holds the element of the latest bind, so Errors()
// only ever shows that bind's reports.
class LayerDataTest : public QuestFixture
{
protected:
    void SetUp() override
    {
        QuestFixture::SetUp();
        // This runs after the base setup. Every record the tests look up by name ("key", "label",
        // "wave/a", "door/open1") comes from this layer set.
        ReadLayerSet("quest", mContext);
    }
    // Binds the description to the element made of `xml` (one element, inside a named state so
    // that reports carry a path).
    bool Bind(QstLayerData& data, const std::string& xml, int user = 0)
    {
        // The State wrapper named "s" gives every report the " @ State(\"s\")/" path prefix that
        // BindingErrorsAreReportedExactly expects. Replacing mXml drops the previous element and
        // its recorded errors.
        mXml = std::make_unique<XmlFixture>("<State name=\"s\">" + xml + "</State>");
        QstXmlElement element = mXml->Wrap(mXml->Root()->FirstChildElement());
        // FieldLayerTag(user) is what a bound record appends to its mUsers. User 0 is the default,
        // and it is the tag the error test checks no record still holds.
        return data.DoInitFromXML(&element, mContext, "owner", mPosition, FieldLayerTag(user));
    }
    // Bind must have been called first, since mXml is null until then.
    std::vector<std::string> Errors() const { return mXml->mRecorder.mErrors; }

    SLoadLayerDataCont mContext;
    TPoint<float> mPosition;
    std::unique_ptr<XmlFixture> mXml;
};

} // namespace

// The table shows how attributes are read. A six-digit colour gets alpha 0, while eight digits
// read the first pair as alpha. mouse_visible="true" gives false, yet "1" gives true.
// force_load="0" still gives true. fade_time becomes a speed of 1/time: 0.25 gives 4.0. A zero,
// negative or nan time gives INFINITY, and with no attribute the speed is 2.0.
TEST_F(LayerDataTest, CommonAttributes)
{
    struct Case
    {
        std::string attributes;
        Color color;
        bool mouseVisible, disabled, forceLoad;
        float fadeSpeed;
    };
    const Case cases[] = {
        {"", Color(255, 255, 255, 255), true, false, false, 2.0f},
        {"color=\"FF0000\"", Color(255, 0, 0, 0), true, false, false, 2.0f},
        {"color=\"FFFF0000\" mouse_visible=\"true\" disabled=\"1\"", Color(255, 0, 0, 255), false, true, false, 2.0f},
        {"mouse_visible=\"1\" disabled=\"0\" force_load=\"0\"", Color(255, 255, 255, 255), true, false, true, 2.0f},
        {"fade_time=\"0.25\"", Color(255, 255, 255, 255), true, false, false, 4.0f},
        {"fade_time=\"0\"", Color(255, 255, 255, 255), true, false, false, INFINITY},
        {"fade_time=\"-1\"", Color(255, 255, 255, 255), true, false, false, INFINITY},
        {"fade_time=\"nan\"", Color(255, 255, 255, 255), true, false, false, INFINITY},
    };
    for (const Case& c : cases) {
        QstImageLayerData data(0);
        // ASSERT stops at the first case that fails to bind, and the attribute text names that
        // case.
        ASSERT_TRUE(Bind(data, "<Image image=\"key\" " + c.attributes + "/>")) << c.attributes;
        EXPECT_EQ(data.mColor, c.color) << c.attributes;
        EXPECT_EQ(data.mMouseVisible, c.mouseVisible) << c.attributes;
        EXPECT_EQ(data.mDisabled, c.disabled) << c.attributes;
        EXPECT_EQ(data.mForceLoad, c.forceLoad) << c.attributes;
        // INFINITY compares equal to itself, so the three cases that expect an infinite speed can
        // pass. A NaN speed would never compare equal.
        EXPECT_EQ(data.mFadeSpeed, c.fadeSpeed) << c.attributes;
    }
}

// Each earlier user of a record lifts the next binding by one. The first binder of "key" gets
// depth 200 and the second gets 201.
TEST_F(LayerDataTest, ImageBindingStacksOverEarlierUsers)
{
    QstImageLayerData first(0), second(0);
    ASSERT_TRUE(Bind(first, "<Image image=\"key\"/>", 1));
    EXPECT_EQ(first.mDepth, 200);
    // After binding, the position is the record's own, here (10, 5).
    EXPECT_EQ(mPosition.mX, 10);
    EXPECT_EQ(mPosition.mY, 5);
    ASSERT_TRUE(Bind(second, "<Image image=\"key\"/>", 2));
    EXPECT_EQ(second.mDepth, 201);
    const PsdLayerRecord* key = mContext.FindLayer("key");
    EXPECT_TRUE(key->mUsed);
    // The users are kept in binding order, one entry per bind.
    EXPECT_EQ(key->mUsers, (std::vector<QstFieldLayer*>{FieldLayerTag(1), FieldLayerTag(2)}));
    EXPECT_EQ(first.mFolder, LayerSet("quest"));
    EXPECT_EQ(first.GetName(), "key");
    // An Image element does not apply the naming rules.
    QstImageLayerData lamp(0);
    // SetNames would make "room/_lamp_fx" mouse-invisible and disabled (see NamingRules). Here the
    // defaults remain.
    ASSERT_TRUE(Bind(lamp, "<Image image=\"room/_lamp_fx\"/>"));
    EXPECT_TRUE(lamp.mMouseVisible);
    EXPECT_FALSE(lamp.mDisabled);
}

// Each description is made fresh and bound to one failing element. Its single report must match
// character for character, spacing included.
TEST_F(LayerDataTest, BindingErrorsAreReportedExactly)
{
    struct Case
    {
        std::function<QstLayerData*()> make;
        std::string xml;
        // An empty text means the bind fails and records no report at all.
        std::string error; // empty: no report
    };
    const std::string path = " @ State(\"s\")/";
    const std::string folder = LayerSet("quest");
    auto image = [] { return new QstImageLayerData(0); };
    auto text = [] { return new QstTextLayerData(0); };
    auto anim = [] { return new QstAnimLayerData(0); };
    auto particles = [] { return new QstParticlesLayerData(0); };
    // Within the table, the "nothing/" mask fails silently. The text cases for font and align fail
    // only after the "label" record was taken.
    const Case cases[] = {
        {image, "<Image/>", "Attribute \"image\" not found" + path + "Image"},
        {image, "<Image image=\"nokey\"/>", "Image \"" + folder + "nokey\"not found in psd" + path + "Image"},
        {text, "<Text image=\"label\"/>", "Attribute \"text_tag\" not found" + path + "Text"},
        {text, "<Text image=\"nolabel\" text_tag=\"greeting\"/>",
         "Image \"" + folder + "nolabel\"not found in psd" + path + "Text"},
        {text, "<Text image=\"label\" text_tag=\"greeting\" font=\"FONT_NOPE\"/>",
         "Font \"FONT_NOPE\" not found" + path + "Text"},
        {text, "<Text image=\"label\" text_tag=\"greeting\" align=\"middle\"/>",
         "Attribute \"align\" have wrong value" + path + "Text"},
        {anim, "<Anim/>", "Attribute \"anim_mask\" not found" + path + "Anim"},
        {anim, "<Anim anim_mask=\"\"/>", "Mask can't by empty" + path + "Anim"},
        {anim, "<Anim anim_mask=\"nothing/\"/>", ""},
        {particles, "<Particles x=\"1\" y=\"2\" insert_after=\"key\"/>",
         "Attribute \"particles_name\" not found" + path + "Particles"},
        {particles, "<Particles particles_name=\"smoke\" y=\"2\" insert_after=\"key\"/>",
         "Attribute \"x\" not found" + path + "Particles"},
        {particles, "<Particles particles_name=\"smoke\" x=\"1\" y=\"2\"/>",
         "\"insert_after\" and \"insert_before\" attributes not found" + path + "Particles"},
        {particles, "<Particles particles_name=\"smoke\" x=\"1\" y=\"2\" insert_after=\"key\" insert_before=\"key\"/>",
         "Use only one of \"insert_after\" and \"insert_before\" attributes" + path + "Particles"},
        {particles, "<Particles particles_name=\"smoke\" x=\"1\" y=\"2\" insert_after=\"key\" align_layer=\"nope\"/>",
         "Psd layer \"nope\" for particles pos not found" + path + "Particles"},
        {particles, "<Particles particles_name=\"smoke\" x=\"1\" y=\"2\" insert_before=\"nope\"/>",
         "Psd layer \"nope\"not found" + path + "Particles"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QstLayerData> data(c.make());
        mLog.clear();
        EXPECT_FALSE(Bind(*data, c.xml)) << c.xml;
        // The expected reports are either none or exactly the case's one text.
        const std::vector<std::string> want = c.error.empty() ? std::vector<std::string>{}
                                                               : std::vector<std::string>{c.error};
        EXPECT_EQ(Errors(), want) << c.xml;
        // The parser deletes the field layer of a description that failed: no record may keep it.
        for (const PsdLayerRecord& record : mContext.mLayerRecords)
            EXPECT_TRUE(std::ranges::find(record.mUsers, FieldLayerTag(0)) == record.mUsers.end())
                << c.xml << " left in the users of " << record.mName;
    }
    // The mask that matches nothing only writes the log.
    EXPECT_EQ(LogCount("No one layer match mask: \"nothing/\""), 0);
    // The mask that matches nothing is bound again just after the log is cleared, which makes its
    // single log line visible.
    std::unique_ptr<QstLayerData> anim2(anim());
    mLog.clear();
    EXPECT_FALSE(Bind(*anim2, "<Anim anim_mask=\"nothing/\"/>"));
    EXPECT_EQ(LogCount("No one layer match mask: \"nothing/\""), 1);
    // A text that failed after binding keeps the record it took.
    EXPECT_TRUE(mContext.FindLayer("label")->mUsed);
}

// Empty, missing, "left" and "-1" aligns give -1. "0" and "center" give 0. "1" and "right" give 1.
// "middle" is rejected, as the error test shows.
TEST_F(LayerDataTest, TextBindingReadsTextFontColourAndAlign)
{
    struct Case
    {
        std::string attributes;
        int32_t align;
    };
    const Case cases[] = {{"", -1},           {"align=\"\"", -1},      {"align=\"left\"", -1},
                          {"align=\"-1\"", -1}, {"align=\"0\"", 0},      {"align=\"center\"", 0},
                          {"align=\"1\"", 1},   {"align=\"right\"", 1}};
    for (const Case& c : cases) {
        QstTextLayerData data(0);
        ASSERT_TRUE(Bind(data, "<Text image=\"label\" text_tag=\"greeting\" " + c.attributes + "/>")) << c.attributes;
        EXPECT_EQ(data.mAlign, c.align) << c.attributes;
        // The text comes from the text table through text_tag "greeting". The font defaults to
        // FONT_TEXT.
        EXPECT_EQ(data.mText, L"Welcome to the old hall");
        EXPECT_EQ(data.mFont, FONT_TEXT);
        EXPECT_EQ(data.mColor, Color(0x2B, 0x0E, 0x00, 255)) << "dark brown without a colour";
    }
    QstTextLayerData missing(0);
    ASSERT_TRUE(Bind(missing, "<Text image=\"label\" text_tag=\"no_such_text\" color=\"FF102030\"/>"));
    EXPECT_EQ(missing.mText, L"???");
    EXPECT_EQ(missing.mColor, Color(0x10, 0x20, 0x30, 255));
    // Each of the eight binds in the loop added a user of "label", so this one is stacked eight
    // above the label's base of 700.
    EXPECT_EQ(missing.mDepth, 708) << "eight texts of the table bound before it";
    EXPECT_EQ(mPosition.mX, 4);
}

// The anim's position is its box's (280, 200). The frames keep their offsets inside that box:
// wave/a at (20, 0) and wave/b at (0, 60).
TEST_F(LayerDataTest, AnimBindsEveryFrameOfItsMask)
{
    QstAnimLayerData data(0);
    ASSERT_TRUE(Bind(data, "<Anim anim_mask=\"wave/\" loop=\"1\" anim_frame_time=\"0.1\" ping_pong=\"1\"/>", 3));
    EXPECT_EQ(mPosition.mX, 280);
    EXPECT_EQ(mPosition.mY, 200);
    ASSERT_EQ(data.mFrames.size(), 2u);
    EXPECT_EQ(data.mFrames[0].mName, "wave/a");
    EXPECT_EQ(data.mFrames[0].mX, 20);
    EXPECT_EQ(data.mFrames[0].mY, 0);
    EXPECT_EQ(data.mFrames[1].mX, 0);
    EXPECT_EQ(data.mFrames[1].mY, 60);
    EXPECT_EQ(data.mDepth, 800);
    EXPECT_TRUE(data.mLoop);
    EXPECT_TRUE(data.mPingPong);
    EXPECT_EQ(data.mFrameTime, 0.1f);
    // The name of an anim is its mask, trailing slash included.
    EXPECT_EQ(data.GetName(), "wave/");
    // Only the first record taken counts the layer among its users; all are used.
    EXPECT_EQ(mContext.FindLayer("wave/a")->mUsers.size(), 1u);
    EXPECT_TRUE(mContext.FindLayer("wave/b")->mUsers.empty());
    EXPECT_TRUE(mContext.FindLayer("wave/b")->mUsed);

    // Loading sizes the description to the 120 x 100 box that holds both frames, and gives every
    // frame an image.
    data.EnsureLoaded();
    EXPECT_EQ(data.mWidth, 120);
    EXPECT_EQ(data.mHeight, 100);
    ASSERT_NE(data.mFrames[1].mImage, nullptr);
    // Unloading releases only the frame images.
    data.EnsureUnloaded();
    EXPECT_EQ(data.mFrames[0].mImage, nullptr);
    EXPECT_EQ(data.mFrames.size(), 2u) << "the frame list survives unloading";

    // "door" without a slash also takes "doormat"; the trailing "/" is dropped before the naming
    // rules, and a mask naming an underscore layer makes the description disabled.
    QstAnimLayerData door(0), glow(0), plain(0);
    // "door/" takes three frames and is not disabled, since the slash is dropped before the naming
    // rules.
    ASSERT_TRUE(Bind(door, "<Anim anim_mask=\"door/\"/>"));
    EXPECT_EQ(door.mFrames.size(), 3u);
    EXPECT_FALSE(door.mDisabled);
    // The part after the last slash begins with an underscore, so this description is disabled.
    ASSERT_TRUE(Bind(glow, "<Anim anim_mask=\"door/_glow\"/>"));
    EXPECT_TRUE(glow.mDisabled);
    // Without the slash the mask is a plain prefix, so a fourth layer is matched.
    ASSERT_TRUE(Bind(plain, "<Anim anim_mask=\"door\"/>"));
    EXPECT_EQ(plain.mFrames.size(), 4u);
}

// Two images make "key" have two users. Its mUsed flag is then cleared to show that particles
// referring to "key" leave the flag alone.
TEST_F(LayerDataTest, ParticlesStackAboveOrBelowTheirReference)
{
    QstImageLayerData a(0), b(0);
    ASSERT_TRUE(Bind(a, "<Image image=\"key\"/>", 1));
    ASSERT_TRUE(Bind(b, "<Image image=\"key\"/>", 2));
    mContext.FindLayer("key")->mUsed = false;

    QstParticlesLayerData before(0), after(0);
    // insert_before puts the particles below "key" by its user count: two users give 200 - 2. The
    // offsets x 3 and y 4 are added to align_layer's position, giving 23 and 14.
    ASSERT_TRUE(Bind(before, "<Particles particles_name=\"smoke\" x=\"3\" y=\"4\" insert_before=\"key\" "
                             "start_time=\"1.5\" align_layer=\"door/open1\"/>", 3));
    EXPECT_EQ(before.mDepth, 200 - 2);
    EXPECT_EQ(before.mX, 23);
    EXPECT_EQ(before.mY, 14);
    EXPECT_EQ(mPosition.mX, 23);
    EXPECT_EQ(mPosition.mY, 14);
    EXPECT_EQ(before.mStartTime, 1.5f);
    EXPECT_FALSE(before.mMouseVisible);
    EXPECT_TRUE(before.mDisabled);
    EXPECT_FALSE(mContext.FindLayer("key")->mUsed) << "a reference is not taken";
    // insert_after puts them above by the user count, now three, giving 200 + 3. Both particles
    // bindings join the users, which makes four.
    ASSERT_TRUE(Bind(after, "<Particles particles_name=\"smoke\" x=\"3\" y=\"4\" insert_after=\"key\"/>", 4));
    EXPECT_EQ(after.mDepth, 200 + 3);
    EXPECT_EQ(after.GetName(), "smoke");
    EXPECT_EQ(mContext.FindLayer("key")->mUsers.size(), 4u);
}

// Only the part after the last slash is tested. A leading underscore disables the description, but
// only when a slash precedes it ("_lamp" stays enabled). A "_fx" ending makes it mouse-invisible,
// while a plain "fx" does not. mPsdName keeps the name unchanged.
TEST_F(LayerDataTest, NamingRules)
{
    struct Case
    {
        std::string name;
        bool mouseVisible, disabled;
    };
    const Case cases[] = {{"room/_lamp_fx", false, true}, {"_lamp", true, false}, {"lamp_fx", false, false},
                          {"fx", true, false},            {"a/b/_c", true, true}, {"a/_b/c", true, false},
                          {"room/", true, false}};
    for (const Case& c : cases) {
        QstImageLayerData data(0);
        data.SetNames("data\\scenes\\hall\\", c.name);
        EXPECT_EQ(data.mMouseVisible, c.mouseVisible) << c.name;
        EXPECT_EQ(data.mDisabled, c.disabled) << c.name;
        EXPECT_EQ(data.mPsdName, c.name);
    }
    // The rules never undo what an attribute set.
    QstImageLayerData data(0);
    data.mDisabled = true;
    data.mMouseVisible = false;
    data.SetNames("", "plain");
    EXPECT_TRUE(data.mDisabled);
    EXPECT_FALSE(data.mMouseVisible);
}

// LoadIfShown loads only when mLoadOnShow, the shown argument and mGroupVisible are all true. Each
// of the three is tried false alone.
TEST_F(LayerDataTest, LoadingFollowsTheFlags)
{
    QstImageLayerData data(0);
    ASSERT_TRUE(Bind(data, "<Image image=\"key\"/>"));
    EXPECT_EQ(data.mImage, nullptr);
    data.LoadIfShown(true);
    EXPECT_FALSE(data.mLoaded) << "not before the field was shown";
    data.mLoadOnShow = true;
    data.LoadIfShown(false);
    EXPECT_FALSE(data.mLoaded);
    data.mGroupVisible = false;
    data.LoadIfShown(true);
    EXPECT_FALSE(data.mLoaded);
    data.mGroupVisible = true;
    data.LoadIfShown(true);
    ASSERT_TRUE(data.mLoaded);
    ASSERT_NE(data.mImage, nullptr);
    // The "key" picture is 6 x 4.
    EXPECT_EQ(data.mWidth, 6);
    EXPECT_EQ(data.mHeight, 4);
    Image* loaded = data.mImage;
    // A second EnsureLoaded keeps the same image pointer.
    data.EnsureLoaded();
    EXPECT_EQ(data.mImage, loaded) << "loading twice keeps the first image";
    data.EnsureUnloaded();
    EXPECT_EQ(data.mImage, nullptr);
    EXPECT_FALSE(data.mLoaded);

    // A missing picture is logged; the description stays without image and without size.
    QstImageLayerData missing(0);
    // "ghost" has no picture in the layer set, so loading logs one line and leaves mImage null and
    // mWidth 0.
    missing.SetNames(LayerSet("quest"), "ghost");
    mLog.clear();
    missing.EnsureLoaded();
    EXPECT_EQ(missing.mImage, nullptr);
    EXPECT_EQ(missing.mWidth, 0);
    EXPECT_EQ(LogCount("Image not found: \"" + LayerSet("quest") + "ghost\""), 1);
}

TEST_F(LayerDataTest, VisibleGroups)
{
    QstImageLayerData image(0);
    // For an image, the mask must be a prefix of its name. An empty mask matches, and
    // "door/open12", being longer than "door/open1", does not.
    ASSERT_TRUE(Bind(image, "<Image image=\"door/open1\"/>"));
    EXPECT_TRUE(image.DoIsInVisibleGroup("g", "door/"));
    EXPECT_TRUE(image.DoIsInVisibleGroup("g", ""));
    EXPECT_FALSE(image.DoIsInVisibleGroup("g", "door/open12"));

    QstAnimLayerData anim(0);
    ASSERT_TRUE(Bind(anim, "<Anim anim_mask=\"door/\"/>"));
    EXPECT_TRUE(anim.DoIsInVisibleGroup("opened", "door/"));
    EXPECT_FALSE(anim.DoIsInVisibleGroup("opened", "window/"));
    mLog.clear();
    // An anim is in the group only when the mask matches all of its frames. Matching some of them
    // (2 of 3 here) gives false and logs the counts with the first frame's name.
    EXPECT_FALSE(anim.DoIsInVisibleGroup("opened", "door/open"));
    EXPECT_EQ(LogCount("DoIsInVisibleGroup(theGroupName=\"opened\", theMask=\"door/open\") match 2/3 layers for "
                       "Anim layer (\"door/open1\")"),
              1);

    QstParticlesLayerData particles(0);
    // Particles are in any group with an empty group name, whatever the mask, and in no group with
    // a named one.
    EXPECT_TRUE(particles.DoIsInVisibleGroup("", "x"));
    EXPECT_FALSE(particles.DoIsInVisibleGroup("sparks", ""));
    QstChainLayerData chain(0);
    // A chain description is in no group and has an empty name.
    EXPECT_FALSE(chain.DoIsInVisibleGroup("", ""));
    EXPECT_EQ(chain.GetName(), "");
}

// Pool images are only written for content under the current folder. That is why the layer set is
// copied under data/scenes first.
TEST_F(LayerDataTest, PoolImagesAreWrittenBesideTheContentOnly)
{
    // The layer set is copied under the current folder, as content is.
    std::filesystem::create_directories("data/scenes/pooltest");
    std::filesystem::copy(LayerSet("quest"), "data/scenes/pooltest",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    QstImageLayerData key(0);
    key.SetNames("data\\scenes\\pooltest\\", "key");
    std::string path = "stale";
    int32_t width = 0, height = 0;
    // The result is "data\\PoolItems\\" + folder + name + ".png". It is also written into path,
    // together with the picture's 6 x 4 size.
    EXPECT_EQ(key.SavePoolImage(path, width, height), "data\\PoolItems\\data\\scenes\\pooltest\\key.png");
    EXPECT_EQ(path, "data\\PoolItems\\data\\scenes\\pooltest\\key.png");
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, 4);
    std::unique_ptr<ImageLib::Image> written(ImageLib::ReadPng("data/PoolItems/data/scenes/pooltest/key.png"));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->mWidth, 6);
    // The first pixel is read back as opaque red, so the written file holds the picture itself.
    EXPECT_EQ(written->mBits[0], 0xFFFF0000u);

    QstAnimLayerData anim(0);
    anim.mFolder = "data/scenes/pooltest/";
    anim.mFrames.push_back({"door/open2", nullptr, 0, 0});
    // An anim exports its first frame, and the folder's forward slashes are kept in the path as
    // given.
    EXPECT_EQ(anim.SavePoolImage(path, width, height), "data\\PoolItems\\data/scenes/pooltest/door/open2.png");
    EXPECT_TRUE(std::filesystem::exists("data/PoolItems/data/scenes/pooltest/door/open2.png"));
    QstAnimLayerData empty(0);
    // An anim with no frames exports nothing and returns an empty path.
    EXPECT_EQ(empty.SavePoolImage(path, width, height), "");

    // Paths that leave the pool folder are refused with a line in the log.
    struct Case
    {
        std::string folder;
    };
    // Both a folder that climbs out with ".." and the layer set's own location outside data/scenes
    // are refused.
    const Case refused[] = {{"data/scenes/pooltest/../pooltest/"}, {LayerSet("quest")}};
    for (const Case& c : refused) {
        QstImageLayerData data(0);
        data.SetNames(c.folder, "key");
        mLog.clear();
        path = "stale";
        // A refusal returns "", clears path and logs one line, yet the picture has still been
        // loaded.
        EXPECT_EQ(data.SavePoolImage(path, width, height), "") << c.folder;
        EXPECT_EQ(path, "");
        ASSERT_NE(data.mImage, nullptr) << "the picture itself loads";
        EXPECT_EQ(LogCount("Pool image path refused"), 1) << c.folder;
    }
    // The ".." case wrote nothing to the parent folder.
    EXPECT_FALSE(std::filesystem::exists("data/PoolItems/data/scenes/key.png"));
    QstTextLayerData text(0);
    // A text description has no pool image to export.
    EXPECT_EQ(text.SavePoolImage(path, width, height), "");
}
