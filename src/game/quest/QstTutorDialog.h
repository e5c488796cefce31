// A minigame's rules: the text of [Tutor] under the game's key over the close-up layout.
#pragma once

#include "framework/graphics/Rect.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

#include <cstdint>
#include <string>

namespace Pavo {

class DarkBack;
class GuiLayout;
class ScaleButton;

class QstTutorDialog : public Widget, public ButtonListener
{
public:
    // Owned, images loaded.
    GuiLayout* mLayout;
    std::string mTextKey;
    float mAppear = 0.0f;
    float mAppearTarget = 1.0f;
    ScaleButton* mCloseButton = nullptr;
    Rect mTextRect;
    std::wstring mText;
    // Not owned.
    DarkBack* mBackdrop;

    QstTutorDialog(DarkBack* backdrop, const std::string& textKey);
    ~QstTutorDialog() override;

    void Update() override;
    void Draw(Graphics& g) override;
    void OnButtonReleased(int32_t id) override;

    void ClosePressed();

private:
    void Build();
    bool mGone = false;
};

} // namespace Pavo
