// What the board tests share: a scratch folder as the current directory (the language table writes
// the texts it misses into "res\lang.ini"), the manual clock, and a real widget manager on the
// default host.
#pragma once

#include "framework/app/AppTestSupport.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/WinTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace BoardTest {

class BoardFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PavoClockSetManual(true);
        mManager = std::make_unique<Pavo::WidgetManager>(&mHost);
        mManager->mWidth = 1024;
        mManager->mHeight = 768;
        mHost.SetWidgetManager(mManager.get());
        Pavo::SetWidgetHost(&mHost);
    }
    void TearDown() override
    {
        Pavo::SetWidgetHost(nullptr);
        PavoClockSetManual(false);
    }
    // One update step of 10 ms.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            PavoClockAdvance(10);
            mManager->UpdateFrame();
            mHost.SweepDeferredDeletes();
        }
    }

    AppScratch mScratch;
    Pavo::DefaultWidgetHost mHost;
    std::unique_ptr<Pavo::WidgetManager> mManager;
};

} // namespace BoardTest
