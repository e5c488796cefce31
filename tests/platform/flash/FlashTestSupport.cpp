/*
 * Implements the event sink's dispatch handling, which turns each FSCommand call into a timed
 * Command record, and the scratch folder's creation, removal and file writing.
 */
#include "FlashTestSupport.h"

#include "platform/win32/WinTime.h"

#include <unistd.h>

namespace FlashTest {

HRESULT RecordingSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*)
{
    if (id != DISPID_FSCOMMAND) {
        otherEvents.push_back(id);
        return S_OK;
    }
    EXPECT_EQ(params->cArgs, 2u);
    EXPECT_EQ(params->rgvarg[0].vt, VT_BSTR);
    EXPECT_EQ(params->rgvarg[1].vt, VT_BSTR);
    auto text = [](BSTR b) { return Pavo::Platform::WideToUtf8(std::wstring(b, SysStringLen(b))); };
    // DISPPARAMS holds arguments in reverse order, so rgvarg[1] is the command and rgvarg[0] is
    // its arguments text.
    Command c{text(params->rgvarg[1].bstrVal), text(params->rgvarg[0].bstrVal), timeGetTime()};
    commands.push_back(c);
    if (onCommand)
        onCommand(c.command);
    return S_OK;
}

Scratch::Scratch()
{
    // The process id and test name keep each test's folder apart from other tests and from
    // concurrent runs.
    mDir = std::filesystem::temp_directory_path() /
           ("flash-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(mDir);
}

Scratch::~Scratch()
{
    // The error_code form of remove_all does not throw, so a folder that cannot be removed does
    // not raise an exception from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(mDir, ec);
}

std::string Scratch::Write(const std::string& name, const std::string& text) const
{
    std::ofstream(mDir / name, std::ios::binary) << text;
    return Path(name);
}

} // namespace FlashTest
