#include "src/game/shell/ProfileScreen.h"

#include "framework/log/ProcessLog.h"
#include "src/game/shell/GuiLayout.h"

namespace Pavo {

const char* const ProfileScreen::kFolder = "data/gui/profiles/";

TProfileItem::TProfileItem(GuiLayout&, int32_t index) : mIndex(index) {}
void TProfileItem::Draw(Graphics&) {}
bool TProfileItem::HitTest(int32_t, int32_t) { return false; }
void TProfileItem::OnMouseEnter() {}
void TProfileItem::OnMouseDown(int32_t, int32_t, int32_t) {}

ProfileScreen::ProfileScreen(DarkBack* backdrop, const Delegate<void(const std::wstring&)>& nameChanged)
    : mBackdrop(backdrop), mNameChanged(nameChanged)
{
    PLOG_INFO("ProfileScreen: not yet");
}
ProfileScreen::~ProfileScreen() = default;
void ProfileScreen::EnterFirstRunMode() { mFirstRun = true; }
void ProfileScreen::RefreshItems() {}
void ProfileScreen::SelectByName(const std::wstring&) {}
void ProfileScreen::CreateProfile() {}
void ProfileScreen::CheckNoProfiles() {}
void ProfileScreen::TryClose() {}
void ProfileScreen::Close() { mProgress.Close(mBackdrop); }
void ProfileScreen::ApplySelectedProfile() {}
void ProfileScreen::AnimateChildren(float) {}
std::wstring ProfileScreen::ReadCurrentName() { return {}; }
void ProfileScreen::Update() { Widget::Update(); }
void ProfileScreen::Draw(Graphics&) {}
void ProfileScreen::OnKeyDown(int32_t) {}
void ProfileScreen::OnButtonPressed(int32_t) {}
void ProfileScreen::Build() {}
ProfileScreen* OpenProfileScreen(Widget*, bool, const Delegate<void(const std::wstring&)>&)
{
    PLOG_INFO("OpenProfileScreen: not yet");
    return nullptr;
}

} // namespace Pavo
