// The playback dialogs: their in-memory templates word for word, and headless runs answered by
// PAVO_DIALOG_ANSWER that set the playback target as the controls would.
#include "AppTestSupport.h"

#include "framework/app/DeveloperTools.h"
#include "platform/win32/Win32.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Pavo;

namespace {

std::vector<uint16_t> Words(std::initializer_list<uint16_t> head, const char* text)
{
    std::vector<uint16_t> out(head);
    for (const char* p = text; *p; ++p)
        out.push_back(static_cast<uint8_t>(*p));
    out.push_back(0);
    return out;
}

void Append(std::vector<uint16_t>& to, const std::vector<uint16_t>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// The words the template must start with; the rest of the 512 are zero.
void ExpectTemplate(const std::array<uint16_t, 512>& actual, const std::vector<uint16_t>& expected)
{
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i], i < expected.size() ? expected[i] : 0) << "word " << i;
}

TEST(DemoDialogTemplateTest, JumpToTime)
{
    // style 0x80C800C0, no extended style, 3 items at (10, 10) 200 x 50, no menu or class.
    std::vector<uint16_t> t = Words({0x00C0, 0x80C8, 0, 0, 3, 10, 10, 200, 50, 0, 0}, "Jump To Time");
    Append(t, Words({8}, "Tahoma"));
    ASSERT_EQ(t.size() % 2, 0u); // the first item is already on a 4-byte boundary
    Append(t, Words({0x0000, 0x5000, 0x0200, 0, 5, 5, 190, 15, 100, 0xFFFF, 0x0081}, ""));
    t.push_back(0);
    if (t.size() % 2)
        t.push_back(0);
    Append(t, Words({0x0001, 0x5000, 0, 0, 30, 25, 60, 15, 1, 0xFFFF, 0x0080}, "Ok"));
    t.push_back(0);
    if (t.size() % 2)
        t.push_back(0);
    Append(t, Words({0x0000, 0x5000, 0, 0, 100, 25, 60, 15, 2, 0xFFFF, 0x0080}, "Cancel"));
    t.push_back(0);
    ExpectTemplate(JumpToTimeTemplateWords(), t);
}

TEST(DemoDialogTemplateTest, MarkerList)
{
    std::vector<uint16_t> t = Words({0x00C0, 0x80C8, 0, 0, 1, 10, 10, 200, 200, 0, 0}, "Marker List");
    Append(t, Words({8}, "Tahoma"));
    if (t.size() % 2)
        t.push_back(0);
    Append(t, Words({0x0001, 0x5030, 0x0200, 0, 5, 5, 190, 195, 100, 0xFFFF, 0x0083}, ""));
    t.push_back(0);
    ExpectTemplate(DemoPositionsTemplateWords(), t);
}

class DemoDialogRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mApp.mRegKey = "Brightleaf\\DialogTest";
        mApp.mFrameTime = 10;
        mApp.mDemoTotalUpdates = 100000;
        mApp.mUpdateCount = 1000;
        mApp.mDemoTargetUpdate = 0;
    }
    AppScratch mScratch;
    PavoAppBase mApp;
};

TEST_F(DemoDialogRunTest, JumpToTimeStoresTheTextAndSetsTheTarget)
{
    {
        PavoTest::ScopedEnv answer("PAVO_DIALOG_ANSWER", "1:30");
        EXPECT_EQ(mApp.ShowJumpToTimeDialog(), IDOK);
    }
    // 90 s measured back from the end, plus one.
    EXPECT_EQ(mApp.mDemoTargetUpdate, 100000 - 91 * 100);
    EXPECT_EQ(mApp.ReadDemoJumpTime(), "1:30");
    EXPECT_NE(mScratch.Trace().find("dialog caption=\"Jump To Time\" answer=\"1:30\" result=1"), std::string::npos)
        << mScratch.Trace();

    // Opening shows the stored text; cancelling sets nothing.
    mApp.mDemoTargetUpdate = 0;
    {
        PavoTest::ScopedEnv answer("PAVO_DIALOG_ANSWER", "cancel");
        EXPECT_EQ(mApp.ShowJumpToTimeDialog(), IDCANCEL);
    }
    EXPECT_EQ(mApp.mDemoTargetUpdate, 0);
    EXPECT_EQ(mApp.ReadDemoJumpTime(), "1:30");
}

TEST_F(DemoDialogRunTest, MarkerListListsLaterMarkersAndDoubleClickJumps)
{
    mApp.mDemoMarkers = {{"start", 500}, {"door", 30000}, {"end", 90000}};
    {
        // The first listed marker is "door" (start lies behind); index 1 is "end".
        PavoTest::ScopedEnv answer("PAVO_DIALOG_ANSWER", "1");
        EXPECT_EQ(mApp.ShowDemoPositionsDialog(), IDOK);
    }
    EXPECT_EQ(mApp.mDemoTargetUpdate, 90000);
    // The list shows the later markers with the time from each to the end (10 ms updates).
    const std::string trace = mScratch.Trace();
    const size_t door = trace.find("dialog list item=\"door (00:11:40)\"");
    const size_t end = trace.find("dialog list item=\"end (00:01:40)\"");
    EXPECT_NE(door, std::string::npos) << trace;
    EXPECT_NE(end, std::string::npos) << trace;
    EXPECT_LT(door, end);
    EXPECT_EQ(trace.find("start ("), std::string::npos) << trace;

    mApp.mDemoTargetUpdate = 0;
    {
        PavoTest::ScopedEnv answer("PAVO_DIALOG_ANSWER", "2");
        EXPECT_EQ(mApp.ShowDemoPositionsDialog(), IDCANCEL);
    }
    EXPECT_EQ(mApp.mDemoTargetUpdate, 0);
    {
        PavoTest::ScopedEnv answer("PAVO_DIALOG_ANSWER", nullptr);
        EXPECT_EQ(mApp.ShowDemoPositionsDialog(), IDCANCEL);
    }
    EXPECT_NE(mScratch.Trace().find("dialog caption=\"Marker List\" answer=\"2\" result=2"), std::string::npos)
        << mScratch.Trace();
}

} // namespace
