#include "framework/widgets/Dialog.h"

namespace Pavo {

Dialog::Dialog(int32_t id, bool modal, const std::wstring& header, const std::wstring& lines,
               const std::wstring& footer, int32_t buttonMode)
    : mDialogId(id), mModal(modal), mHeader(header), mLines(lines), mFooter(footer), mButtonMode(buttonMode)
{
}

Dialog::~Dialog() = default;

bool Dialog::IsModal() const
{
    return mModal;
}

void Dialog::OnScreenModeChanged(bool) {}

} // namespace Pavo
