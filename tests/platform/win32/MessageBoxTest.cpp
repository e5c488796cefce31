/*
 * Checks message boxes in headless mode, where the answer comes from the PAVO_BOX_ANSWER setting.
 * The HeadlessBox fixture points PAVO_TRACE at a file in its temporary directory during SetUp, and
 * TraceLines rereads that file so each test can count and compare what each call wrote.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "platform/win32/Win32.h"

namespace {

class HeadlessBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("PAVO_HEADLESS", "1", 1);
        ::setenv("PAVO_TRACE", (dir / "trace.txt").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("PAVO_TRACE");
        ::unsetenv("PAVO_BOX_ANSWER");
    }
    std::vector<std::string> TraceLines() const
    {
        std::ifstream in(dir / "trace.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // A member, so it already exists when SetUp builds the trace path inside it.
    TempDir dir;
};

} // namespace

TEST_F(HeadlessBox, AnsweredFromTheSettingAndTraced)
{
    struct Case
    {
        const char* answer; // PAVO_BOX_ANSWER, null when unset
        UINT type;
        int expected;
    } cases[] = {
        {nullptr, MB_OK, IDOK},
        {nullptr, MB_YESNO, IDYES},
        {nullptr, MB_OKCANCEL, IDOK},
        {"no", MB_YESNO, IDNO},
        {"cancel", MB_OKCANCEL, IDCANCEL},
        {"cancel", MB_YESNOCANCEL, IDCANCEL},
        {"no", MB_OK, IDOK},
        {"yes", MB_OKCANCEL, IDOK},
        {"ok", MB_YESNO | MB_ICONQUESTION, IDYES},
        // Without the button asked for, a refusal stays a refusal.
        {"no", MB_OKCANCEL, IDCANCEL},
        {"cancel", MB_YESNO, IDNO},
        {"no", MB_RETRYCANCEL, IDCANCEL},
        {"no", MB_ABORTRETRYIGNORE, IDABORT},
    };
    // With no answer set, the affirmative button wins: OK or Yes. An answer whose button is
    // missing maps to its counterpart, so yes on OK/Cancel gives IDOK and no on OK/Cancel gives
    // IDCANCEL.
    for (const Case& c : cases) {
        if (c.answer)
            ::setenv("PAVO_BOX_ANSWER", c.answer, 1);
        else
            ::unsetenv("PAVO_BOX_ANSWER");
        EXPECT_EQ(MessageBoxA(nullptr, "Text", "Caption", c.type), c.expected) << (c.answer ? c.answer : "-");
    }
    // Each call writes exactly one trace line.
    EXPECT_EQ(TraceLines().size(), std::size(cases));

    ::setenv("PAVO_BOX_ANSWER", "no", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(nullptr, L"Profile \"\x0418\x0432\x0430\x043d\" is damaged\nline 2", L"Error!",
                          MB_YESNO | MB_ICONWARNING),
              IDNO);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error!"), std::string::npos);
    // The wide text must reach stderr converted to UTF-8.
    EXPECT_NE(err.find("\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd"), std::string::npos);
    std::vector<std::string> lines = TraceLines();
    ASSERT_EQ(lines.size(), std::size(cases) + 1);
    // Quotes and the newline appear escaped, which keeps one box on one trace line.
    EXPECT_EQ(lines.back(),
              "message box caption=\"Error!\" text=\"Profile \\\"\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd\\\" is "
              "damaged\\nline 2\" answer=IDNO");
}

TEST_F(HeadlessBox, PresenterIsBypassedWhenHeadlessAndTraceLinesStayWhole)
{
    int presented = 0;
    PavoSetMessageBoxPresenter([&](HWND, const std::string&, const std::string&, UINT) {
        ++presented;
        return IDCANCEL;
    });
    // Headless mode skips the presenter, so OK/Cancel gets the default IDOK and not the
    // presenter's IDCANCEL; a null caption is traced as Error.
    EXPECT_EQ(MessageBoxA(nullptr, "t", nullptr, MB_OKCANCEL), IDOK);
    EXPECT_EQ(presented, 0);
    PavoSetMessageBoxPresenter(nullptr);
    EXPECT_EQ(TraceLines().back(), "message box caption=\"Error\" text=\"t\" answer=IDOK");

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                PavoTrace("line " + std::to_string(t) + " " + std::string(200, 'x'));
        });
    for (auto& t : threads)
        t.join();
    std::vector<std::string> lines = TraceLines();
    // One line from the box above plus four threads writing 50 each. Every thread line is "line N
    // " (7 characters) plus 200 x, so any other length means two writes were interleaved.
    EXPECT_EQ(lines.size(), 1u + 200u);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 7u + 200u) << lines[i];
}
