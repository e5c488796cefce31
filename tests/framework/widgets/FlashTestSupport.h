// A Flash widget in a real widget manager of an application whose display draws into 32-bit
// surfaces (headless), on the manual clock, with movie files in the application's scratch folder.
#pragma once

#include "framework/app/AppTestSupport.h"
#include "framework/app/PavoAppBase.h"
#include "framework/graphics/DDInterface.h"
#include "framework/images/DDImage.h"
#include "framework/widgets/FlashListener.h"
#include "framework/widgets/FlashWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/flash/FlashControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace FlashWidgetTest {

using namespace Pavo;

struct Heard
{
    std::string what; // "ended" or the command
    std::string arguments;
    int32_t id;
    uint32_t at;
};

class RecordingListener : public FlashListener
{
public:
    std::vector<Heard> heard;
    void OnMovieEnded(int32_t id) override;
    void OnMovieCommand(int32_t id, const std::string& command, const std::string& arguments) override;
};

class FlashFixture : public ::testing::Test
{
protected:
    static constexpr int32_t SCREEN_W = 320;
    static constexpr int32_t SCREEN_H = 240;

    void SetUp() override;
    void TearDown() override;

    // A widget added to the manager at the given bounds.
    FlashWidget* Make(int32_t x, int32_t y, int32_t w, int32_t h);
    // One 10 ms step: the clock moves, then the tree updates.
    void Step();
    void Steps(int count);
    // The calls made on the control since the last Calls().
    std::vector<std::string> Calls();
    std::string Movie(const std::string& name, const std::string& text);

    AppScratch mScratch;
    HWND mWindow = nullptr;
    std::unique_ptr<PavoAppBase> mApp;
    std::unique_ptr<DDInterface> mDisplay;
    WidgetManager* mManager = nullptr;
    RecordingListener mListener;
    std::vector<std::unique_ptr<FlashWidget>> mWidgets;
    std::vector<std::string> mCalls;
};

} // namespace FlashWidgetTest
