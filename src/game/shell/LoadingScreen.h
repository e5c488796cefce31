// The screen over everything while a board's images load on the loading thread: its own layout
// with a row of lamps filling as the images arrive. It stays up at least two seconds and then hands
// the finished board over (GameApp::FinishLoading), once.
#pragma once

#include "framework/widgets/Widget.h"

#include <cstdint>

namespace Pavo {

class GuiLayer;
class GuiLayout;

class LoadingScreen : public Widget
{
public:
    // A full row.
    static constexpr int32_t kLampCount = 37;

    GuiLayout* mLayout = nullptr;
    // One lamp of the row; hidden in the layout, drawn by the row.
    GuiLayer* mLampLayer = nullptr;
    int32_t mLineX = 0;
    int32_t mLineY = 0;
    int32_t mLineWidth = 0;
    int32_t mLineHeight = 0;
    double mMinimumTime = 2.0;
    int64_t mCounterFrequency = 1;
    int64_t mStartCount = 0;
    // Set on the main thread once the loading thread has finished.
    bool mLoadDone = false;
    bool mHandedOver = false;
    // The loaded count last drawn: the main thread redraws when the loading thread has moved it.
    int32_t mShownCount = 0;

    LoadingScreen();
    ~LoadingScreen() override;

    // How many lamps show for loaded of total.
    static int32_t LampsFor(int32_t loaded, int32_t total);

    void Update() override;
    void Draw(Graphics& graphics) override;
};

} // namespace Pavo
