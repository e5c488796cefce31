#include "src/game/shell/ShellPopup.h"

#include "framework/log/ProcessLog.h"

namespace Pavo {

void PlaceScaledSlider(ScaleSlider*, float, int32_t, int32_t) { PLOG_INFO("PlaceScaledSlider: not yet"); }
void PlaceScaledProfileItem(TProfileItem*, float, int32_t, int32_t) { PLOG_INFO("PlaceScaledProfileItem: not yet"); }
void AnimateScaleButton(ScaleButton*, float, const Color&, int32_t, int32_t) {}
bool PopupProgress::Step() { return false; }
void PopupProgress::Close(DarkBack*) { mAppearTarget = 0.0f; }
void RemovePopupLater(Widget*) {}

} // namespace Pavo
