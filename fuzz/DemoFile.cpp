// fuzz-libs: pavo_framework
// A demo file of arbitrary bytes read by the application and played to its end: every command
// applied to a widget manager with a widget that takes the input, the registry answers, data
// blocks, texts and flags taken in turn as the program's code would ask for them. No read may go
// past the stream, whatever its lengths and counts claim.
#include "ScratchFile.h"

#include "framework/app/PavoAppBase.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <cstdint>
#include <cstdlib>

namespace {

class InputSink : public Pavo::Widget
{
public:
    void OnMouseMove(int32_t x, int32_t y) override { mSum += x + y; }
    void OnMouseDown(int32_t x, int32_t y, int32_t code) override { mSum += x + y + code; }
    void OnKeyDown(int32_t key) override { mSum += key; }
    void OnChar(char16_t c) override { mSum += c; }
    void OnMouseWheel(int32_t delta) override { mSum += delta; }
    int64_t mSum = 0;
};

void CheckInside(const Pavo::PavoAppBase& app)
{
    if (app.mDemoBuffer.ReadPosition() > app.mDemoBuffer.SizeInBits())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Write(data, size))
        return 0;
    Pavo::PavoAppBase app;
    app.mProductVersion = "1.02";
    app.mRegKey = "Brightleaf\\Fuzz";
    app.mDemoFileName = FuzzScratch::Path();
    app.mPlaying = true;
    std::string error;
    if (!app.ReadDemoFile(error))
        return 0;
    InputSink sink;
    sink.SetBounds(0, 0, app.mWidth, app.mHeight);
    app.mWidgetManager->AddChild(&sink);
    app.mWidgetManager->FocusWidget(&sink);

    for (int step = 0; step < 20000 && !app.DemoEnded() && !app.mShutdown; ++step) {
        app.PlayDemoCommands();
        CheckInside(app);
        // Whatever value the stream holds next is asked for, as the program's code would.
        switch (step % 6) {
        case 0: {
            uint8_t value[16];
            DWORD type = 0;
            DWORD length = sizeof value;
            app.RegistryRead("Value", type, value, length);
            break;
        }
        case 1:
            app.RegistryWriteInt("Value", step);
            break;
        case 2: {
            std::string text = app.GetClipboardText();
            (void)text;
            break;
        }
        case 3: {
            bool flag = false;
            app.DemoExchangeBool(flag);
            break;
        }
        default:
            break;
        }
        CheckInside(app);
        if (!app.DoUpdateFrames() && app.DemoValuePending()) {
            Pavo::Buffer block;
            app.DemoExchangeBuffer(block);
        }
        CheckInside(app);
    }
    app.mWidgetManager->RemoveChild(&sink);
    return 0;
}
