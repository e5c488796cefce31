// What the editor tests share: a real widget manager over a memory screen with the recording host,
// the generated bitmap font as the panel and list fonts, a listener that records height reports,
// and the manual clock.
#pragma once

#include "framework/graphics/BMFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "src/game/editor/PropertyBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace EditorTest {

// Every height report, in order.
class RecordingListener : public Pavo::PropertyListener
{
public:
    void OnPropertyChanged(Pavo::PropertyBase* changed) override { mChanged.push_back(changed); }
    std::vector<Pavo::PropertyBase*> mChanged;
};

// The generated font in the editor's font slots for the fixture's lifetime.
class EditorFonts
{
public:
    EditorFonts() : mFont(std::make_unique<Pavo::BMFont>(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt"))
    {
        Pavo::FONT_DEFAULT = Pavo::FONT_CORBEL = mFont.get();
    }
    ~EditorFonts() { Pavo::FONT_DEFAULT = Pavo::FONT_CORBEL = nullptr; }
    Pavo::Font* Get() const { return mFont.get(); }

    // Height of `text` wrapped at `width`, as the rows measure it.
    int32_t Wrapped(const std::wstring& text, int32_t width, int32_t* widest = nullptr) const
    {
        Pavo::Graphics measure(nullptr);
        measure.mFont = mFont.get();
        return measure.MeasureWrappedTextHeight(width, text, -1, widest);
    }

private:
    std::unique_ptr<Pavo::BMFont> mFont;
};

// A real manager over a W x H memory screen.
class PanelFixture : public ::testing::Test
{
protected:
    static constexpr int32_t W = 400;
    static constexpr int32_t H = 700;

    PanelFixture() : mManager(&mHost)
    {
        mScreen.CreateBlank(W, H);
        mManager.mScreenImage = &mScreen;
        mManager.mWidth = W;
        mManager.mHeight = H;
        mManager.mLogicalRect = Pavo::Rect(0, 0, W, H);
        mManager.mWindowRect = Pavo::Rect(0, 0, W, H);
        mHost.SetWidgetManager(&mManager);
        Pavo::SetWidgetHost(&mHost);
    }
    ~PanelFixture() override
    {
        for (Pavo::Widget* widget : mOwned) {
            if (widget->mParent)
                widget->mParent->RemoveChild(widget);
            delete widget;
        }
        mHost.SweepDeferredDeletes();
        Pavo::SetWidgetHost(nullptr);
    }

    // Owned by the fixture and shown by the manager.
    template <class T> T* Show(T* widget)
    {
        mOwned.push_back(widget);
        mManager.AddChild(widget);
        return widget;
    }
    void Click(int32_t x, int32_t y, int32_t code = Pavo::CLICK_LEFT)
    {
        mManager.OnMouseMove(x, y);
        mManager.OnMouseDown(x, y, code);
        mManager.OnMouseUp(x, y, code < 0 ? Pavo::CLICK_RIGHT : Pavo::CLICK_LEFT);
    }
    void Press(int32_t vk, char16_t c = 0)
    {
        mManager.OnKeyDown(vk);
        if (c != 0) {
            mManager.mLastTypedChar = c;
            mManager.OnKeyChar(c);
        }
        mManager.OnKeyUp(vk);
    }
    void Type(const std::wstring& text)
    {
        for (wchar_t c : text)
            Press((c >= L'a' && c <= L'z') ? c - 32 : (c >= L'0' && c <= L'9') ? c : 'Q', static_cast<char16_t>(c));
    }
    void DrawAll(uint32_t background = 0xFF102030u)
    {
        uint32_t* pixels = mScreen.GetPixels();
        std::fill(pixels, pixels + W * H, background);
        mManager.InvalidateAll();
        mManager.DrawScreen();
    }
    uint32_t Pixel(int32_t x, int32_t y) { return mScreen.GetPixelAt(x, y); }

    EditorFonts mFonts;
    Pavo::DefaultWidgetHost mHost;
    Pavo::MemoryImage mScreen;
    Pavo::WidgetManager mManager;
    std::vector<Pavo::Widget*> mOwned;
};

} // namespace EditorTest
