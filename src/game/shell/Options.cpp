#include "src/game/shell/Options.h"

#include "framework/log/ProcessLog.h"
#include "src/game/shell/GuiLayout.h"

namespace Pavo {

const char* const Options::kFolder = "data/gui/options/";

ScreenModeTester::ScreenModeTester(const Delegate<void(bool)>& modeChanged)
    : Dialog(kDialogId, false, L"", L"", L"", 0), mModeChanged(modeChanged)
{
}
void ScreenModeTester::Draw(Graphics&) {}
void ScreenModeTester::OnScreenModeChanged(bool windowed) { mModeChanged(windowed); }

Options::Options(const GuiLayout*, DarkBack* backdrop) : mBackdrop(backdrop) { PLOG_INFO("Options: not yet"); }
Options::~Options() { mCloseCallback(); }
GuiLayout* Options::LoadDefaultOptionsLayout() { return new GuiLayout(kFolder, true); }
void Options::Close() { mProgress.Close(mBackdrop); }
void Options::AnimateChildren(float) {}
void Options::OnScreenModeChanged(bool) {}
void Options::Update() { Widget::Update(); }
void Options::Draw(Graphics&) {}
void Options::OnButtonReleased(int32_t) {}
void Options::OnSliderChanged(int32_t, double) {}
void Options::Build() {}
ScaleButton* Options::CreateButton(int32_t, const std::string&, const std::string&, const char*, const Color&)
{
    return nullptr;
}
ScaleSlider* Options::CreateSlider(int32_t, const std::string&, const std::string&, double) { return nullptr; }
Options* OpenOptionsScreen(Widget*, const GuiLayout*, int32_t)
{
    PLOG_INFO("OpenOptionsScreen: not yet");
    return nullptr;
}

} // namespace Pavo
