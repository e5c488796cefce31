#include "src/game/shell/TPsdEditDialog.h"

#include "framework/log/ProcessLog.h"
#include "src/game/shell/GuiLayout.h"

namespace Pavo {

const char* const TPsdEditDialog::kFolder = "data/gui/dialog/";

TPsdEditDialog::TPsdEdit::TPsdEdit(EditListener* listener) : EditWidget(listener) {}

TPsdEditDialog::TPsdEditDialog(const std::string&, const std::string&, const std::string&, std::wstring* editedText,
                               bool)
    : Dialog(0, true, L"", L"", L"", 0), mEditedText(editedText)
{
    PLOG_INFO("TPsdEditDialog: not yet");
}
TPsdEditDialog::~TPsdEditDialog() = default;
void TPsdEditDialog::OnAttachedToManager(WidgetManager* manager) { Dialog::OnAttachedToManager(manager); }
void TPsdEditDialog::Draw(Graphics&) {}
void TPsdEditDialog::OnKeyDown(int32_t) {}
bool TPsdEditDialog::AcceptsText(int32_t, const std::wstring&) { return true; }
bool TPsdEditDialog::AcceptsKey(int32_t, int32_t) { return true; }
void TPsdEditDialog::OnButtonReleased(int32_t id, int32_t mouseButton) { Dialog::OnButtonReleased(id, mouseButton); }
int32_t ShowNameDialog(const std::string&, const std::string&, const std::string&, std::wstring*, bool, int32_t)
{
    PLOG_INFO("ShowNameDialog: not yet");
    return TPsdEditDialog::kCancelButton;
}

} // namespace Pavo
