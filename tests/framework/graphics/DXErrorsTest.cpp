/*
 * Checks that DirectXErrorName turns DirectDraw, Direct3D, DirectSound and shared COM failure
 * codes into constant names. It also checks that DisplayResultName does the same for display
 * result numbers. Where several constants map to one name, the tests pin which name is printed,
 * and codes with no name come back as hex. One test builds its list from the result X-macros, so
 * each collected constant is checked against its own spelling.
 */
#include "framework/graphics/DXErrors.h"
#include "platform/ddraw/DXResults.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

using Pavo::DirectXErrorName;
using Pavo::DisplayResultName;

namespace {

TEST(DXErrorsTest, DocumentedValuesGiveTheirNames)
{
    const std::pair<uint32_t, const char*> cases[] = {
        {0x887601C2u, "DDERR_SURFACELOST"},
        {0x88760005u, "DDERR_ALREADYINITIALIZED"},
        {0x8876021Cu, "DDERR_WASSTILLDRAWING"},
        {0x8876017Cu, "DDERR_OUTOFVIDEOMEMORY"},
        {0x887602BBu, "DDERR_DEVICEDOESNTOWNSURFACE"},
        {0x887602BCu, "D3DERR_BADMAJORVERSION"},
        {0x887602F8u, "D3DERR_SCENE_IN_SCENE"},
        {0x88760800u, "D3DERR_INVALIDVERTEXFORMAT"},
        {0x88760836u, "D3DERR_NOTINBEGINSTATEBLOCK"},
        {0x8878000Au, "DSERR_ALLOCATED"},
        {0x88780096u, "DSERR_BUFFERLOST"},
        {0x887800AAu, "DSERR_UNINITIALIZED"},
        {0x80004001u, "DDERR_UNSUPPORTED"},
        {0x80004002u, "DSERR_NOINTERFACE"},
        {0x80004005u, "DSERR_GENERIC"},
        {0x80040110u, "DSERR_NOAGGREGATION"},
        {0x800401F0u, "DDERR_NOTINITIALIZED"},
        {0x8007000Eu, "E_OUTOFMEMORY"},
        {0x80070057u, "DDERR_INVALIDPARAMS"},
    };
    for (auto [code, name] : cases)
        EXPECT_EQ(DirectXErrorName(static_cast<HRESULT>(code)), name) << std::hex << code;
}

// These constants print the same name, so these checks fix which name wins for each group.
TEST(DXErrorsTest, SharedValuesPrintTheChosenName)
{
    EXPECT_EQ(DirectXErrorName(DDERR_OUTOFMEMORY), "E_OUTOFMEMORY");
    EXPECT_EQ(DirectXErrorName(DSERR_OUTOFMEMORY), "E_OUTOFMEMORY");
    EXPECT_EQ(DirectXErrorName(E_OUTOFMEMORY), "E_OUTOFMEMORY");
    EXPECT_EQ(DirectXErrorName(DDERR_GENERIC), "DSERR_GENERIC");
    EXPECT_EQ(DirectXErrorName(E_FAIL), "DSERR_GENERIC");
    EXPECT_EQ(DirectXErrorName(DSERR_INVALIDPARAM), "DDERR_INVALIDPARAMS");
    EXPECT_EQ(DirectXErrorName(DSERR_UNSUPPORTED), "DDERR_UNSUPPORTED");
}

TEST(DXErrorsTest, EveryConstantOfTheStandInNamesItself)
{
    std::vector<std::pair<HRESULT, std::string>> all;
// Each macro list calls PAVO_COLLECT once per constant, pairing its value with its spelled-out
// name.
#define PAVO_COLLECT(name, value) all.emplace_back(name, #name);
    PAVO_DDRAW_RESULTS(PAVO_COLLECT)
    PAVO_D3D_RESULTS(PAVO_COLLECT)
    PAVO_DSOUND_RESULTS(PAVO_COLLECT)
    PAVO_DX_COM_RESULTS(PAVO_COLLECT)
    PAVO_DX_COM_OUTOFMEMORY(PAVO_COLLECT)
#undef PAVO_COLLECT
    std::set<HRESULT> values;
    for (const auto& [value, name] : all) {
        EXPECT_EQ(DirectXErrorName(value), name);
        EXPECT_TRUE(FAILED(value)) << name;
        values.insert(value);
    }
    // Equal counts show that no two collected constants share a value, so each name can
    // round-trip.
    EXPECT_EQ(all.size(), 193u);
    EXPECT_EQ(values.size(), 193u);
}

TEST(DXErrorsTest, UnknownCodesPrintAsHex)
{
    // Unknown values print as lowercase hex with no 0x or leading zeros. For example, 0x88760000 |
    // 542 gives 8876021e, and zero prints as 0.
    EXPECT_EQ(DirectXErrorName(static_cast<HRESULT>(0x80000000u)), "80000000");
    EXPECT_EQ(DirectXErrorName(static_cast<HRESULT>(0x887601FFu)), "887601ff");
    EXPECT_EQ(DirectXErrorName(static_cast<HRESULT>(0x88760000u | 542)), "8876021e");
    EXPECT_EQ(DirectXErrorName(0x1234), "1234");
    EXPECT_EQ(DirectXErrorName(DD_OK), "0");
}

TEST(DXErrorsTest, DisplayResultNames)
{
    const char* names[] = {"RESULT_OK",
                           "RESULT_FAIL",
                           "RESULT_DD_CREATE_FAIL",
                           "RESULT_SURFACE_FAIL",
                           "RESULT_EXCLUSIVE_FAIL",
                           "RESULT_DISPCHANGE_FAIL",
                           "RESULT_INVALID_COLORDEPTH"};
    // Indices 0 to 6 name the results in order, and anything outside that range, negatives
    // included, gives RESULT_UNKNOWN.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(DisplayResultName(i), names[i]);
    EXPECT_EQ(DisplayResultName(7), "RESULT_UNKNOWN");
    EXPECT_EQ(DisplayResultName(-1), "RESULT_UNKNOWN");
}

} // namespace
