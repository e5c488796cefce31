// What the button, dialog and small-widget tests share: a listener that logs every call it gets, a
// real manager over a memory screen with a recording host, input fed through the manager's entry
// points, and images made by ImageMagick or filled in the test.
#pragma once

#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ImageLib.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/CheckboxListener.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace ButtonTest {

using Log = std::vector<std::string>;

inline std::string Ids(int32_t a, int32_t b)
{
    return std::to_string(a) + " " + std::to_string(b);
}

// Logs every call: "pressed <id> <button>", "released <id> <button>", "held <id>", "enter <id>",
// "leave <id>", "move <id> <x> <y>", "dialog-pressed <dialog> <button>", "dialog-released ...",
// "checkbox <id> <0|1>".
class RecordingListener : public Pavo::ButtonListener,
                          public Pavo::DialogListener,
                          public Pavo::CheckboxListener
{
public:
    explicit RecordingListener(Log* log) : mLog(log) {}

    void OnButtonPressed(int32_t id, int32_t button) override
    {
        mLog->push_back("pressed " + Ids(id, button));
    }
    void OnButtonReleased(int32_t id, int32_t button) override
    {
        mLog->push_back("released " + Ids(id, button));
    }
    void OnButtonHeld(int32_t id) override { mLog->push_back("held " + std::to_string(id)); }
    void OnButtonHoverStart(int32_t id) override { mLog->push_back("enter " + std::to_string(id)); }
    void OnButtonHoverEnd(int32_t id) override { mLog->push_back("leave " + std::to_string(id)); }
    void OnButtonHoverMove(int32_t id, int32_t x, int32_t y) override
    {
        mLog->push_back("move " + std::to_string(id) + " " + Ids(x, y));
    }
    void OnDialogButtonPressed(int32_t dialogId, int32_t buttonId) override
    {
        mLog->push_back("dialog-pressed " + Ids(dialogId, buttonId));
    }
    void OnDialogButtonReleased(int32_t dialogId, int32_t buttonId) override
    {
        mLog->push_back("dialog-released " + Ids(dialogId, buttonId));
    }
    void OnCheckboxChanged(int32_t id, bool checked) override
    {
        mLog->push_back("checkbox " + Ids(id, checked ? 1 : 0));
    }

    Log* mLog;
};

// The recording host, writing the interface sounds into the test's log too ("sound <n>"), so their
// order against the listener's calls shows.
class LoggingHost : public Pavo::DefaultWidgetHost
{
public:
    explicit LoggingHost(Log* log) : mLog(log) {}
    void PlayUiSound(int32_t sound) override
    {
        DefaultWidgetHost::PlayUiSound(sound);
        mLog->push_back("sound " + std::to_string(sound));
    }
    Log* mLog;
};

// A real manager over a W x H memory screen; the recording host is installed for the test.
class WidgetsFixture : public ::testing::Test
{
protected:
    static constexpr int32_t W = 200;
    static constexpr int32_t H = 150;

    WidgetsFixture() : mHost(&mLog), mManager(&mHost), mListener(&mLog)
    {
        mScreen.CreateBlank(W, H);
        mManager.mScreenImage = &mScreen;
        mManager.mWidth = W;
        mManager.mHeight = H;
        mManager.mLogicalRect = Pavo::Rect(0, 0, W, H);
        mManager.mWindowRect = Pavo::Rect(0, 0, W, H);
        mHost.SetWidgetManager(&mManager);
        mHost.SetDefaultDialogListener(&mListener);
        Pavo::SetWidgetHost(&mHost);
    }
    ~WidgetsFixture() override
    {
        for (Pavo::Widget* widget : mOwned) {
            if (widget->mParent)
                widget->mParent->RemoveChild(widget);
        }
        for (Pavo::Widget* widget : mOwned)
            delete widget;
        mHost.SweepDeferredDeletes();
        Pavo::SetWidgetHost(nullptr);
    }

    // Owned by the fixture; added to the manager when add is set.
    template <class T> T* Own(T* widget, bool add = true)
    {
        mOwned.push_back(widget);
        if (add)
            mManager.AddChild(widget);
        return widget;
    }
    // Lets go of a fixture widget whose deletion the test hands elsewhere.
    void Disown(Pavo::Widget* widget) { std::erase(mOwned, widget); }

    void Move(int32_t x, int32_t y) { mManager.OnMouseMove(x, y); }
    void Click(int32_t x, int32_t y, int32_t code = Pavo::CLICK_LEFT)
    {
        mManager.OnMouseDown(x, y, code);
        mManager.OnMouseUp(x, y,
                           code < 0                          ? Pavo::CLICK_RIGHT
                           : code == Pavo::CLICK_LEFT_DOUBLE ? Pavo::CLICK_LEFT
                                                             : code);
    }
    void ExpectLog(const Log& expected)
    {
        EXPECT_EQ(expected, mLog);
        mLog.clear();
    }

    // The screen filled with one colour, then every widget drawn.
    void DrawAll(uint32_t background = 0xFF102030u)
    {
        uint32_t* pixels = mScreen.GetPixels();
        for (int32_t i = 0; i < W * H; ++i)
            pixels[i] = background;
        mManager.InvalidateAll();
        mManager.DrawScreen();
    }
    uint32_t Pixel(int32_t x, int32_t y) { return mScreen.GetPixelAt(x, y); }

    Log mLog;
    // For widgets of the tests' own that record their events (they outlive the test body).
    Log mOtherLog;
    LoggingHost mHost;
    Pavo::MemoryImage mScreen;
    Pavo::WidgetManager mManager;
    RecordingListener mListener;
    std::vector<Pavo::Widget*> mOwned;
};

inline std::vector<uint32_t> PixelsOf(Pavo::MemoryImage& image)
{
    const uint32_t* p = image.GetPixels();
    return std::vector<uint32_t>(p, p + size_t(image.mWidth) * size_t(image.mHeight));
}

// A memory image of the pixels ImageMagick draws from the arguments ("-size 8x8 xc:none -fill ...").
inline std::unique_ptr<Pavo::MemoryImage> MagickImage(const std::string& arguments)
{
    static int counter = 0;
    const auto file = std::filesystem::temp_directory_path() /
                      ("pavo-buttons-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".png");
    const std::string command = "convert " + arguments + " PNG32:'" + file.string() + "'";
    const bool made = std::system(command.c_str()) == 0;
    std::unique_ptr<ImageLib::Image> decoded(made ? ImageLib::ReadPng(file.c_str()) : nullptr);
    std::filesystem::remove(file);
    if (!decoded || !decoded->mBits)
        return nullptr;
    auto image = std::make_unique<Pavo::MemoryImage>();
    image->SetPixels(decoded->mBits, decoded->mWidth, decoded->mHeight, true);
    return image;
}

// A memory image of one colour.
inline std::unique_ptr<Pavo::MemoryImage> SolidImage(int32_t width, int32_t height, uint32_t argb)
{
    auto image = std::make_unique<Pavo::MemoryImage>();
    image->CreateBlank(width, height);
    uint32_t* pixels = image->GetPixels();
    for (int32_t i = 0; i < width * height; ++i)
        pixels[i] = argb;
    image->MarkPixelsChanged();
    return image;
}

} // namespace ButtonTest
