// A started application (headless window, real display device) with one focused widget that
// records what reaches it, for tests of the window procedure and the input queue.
#pragma once

#include "AppTestSupport.h"

#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

class RecordingWidget : public Pavo::Widget
{
public:
    void OnMouseMove(int32_t x, int32_t y) override { moves.push_back({x, y}); }
    void OnMouseWheel(int32_t delta) override { wheels.push_back(delta); }
    void OnKeyDown(int32_t key) override { keys.push_back(key); }
    std::vector<std::pair<int32_t, int32_t>> moves;
    std::vector<int32_t> wheels;
    std::vector<int32_t> keys;
};

template <typename App> class StartedAppOf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("XDG_RUNTIME_DIR", scratch.Root().c_str(), 1);
        app = new App();
        app->mRegKey = "Brightleaf\\MessagesTest";
        app->mCommandLineRead = true; // the test runner's arguments are not ours
        app->Init();
        ASSERT_NE(app->mHWnd, nullptr);
        widget.SetBounds(0, 0, app->mWidth, app->mHeight);
        app->mWidgetManager->AddChild(&widget);
        app->mWidgetManager->FocusWidget(&widget);
        app->mInMainLoop = true;
        Drain();
    }
    void TearDown() override
    {
        app->mWidgetManager->RemoveChild(&widget);
        delete app;
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    // Window messages into the application's queue, as the loop's pump does.
    void Drain()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return app->HandleWindowMessage(app->mHWnd, message, wParam, lParam);
    }
    int CountQueued(UINT message)
    {
        int n = 0;
        for (const auto& m : app->mInputQueue)
            n += m.message == message;
        return n;
    }

    AppScratch scratch;
    App* app = nullptr;
    RecordingWidget widget;
};

using StartedApp = StartedAppOf<Pavo::PavoAppBase>;

