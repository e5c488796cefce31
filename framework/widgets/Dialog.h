// A dialog: a widget with a header, wrapped lines, a footer and a row of buttons, registered with
// the application under its id. Concrete dialogs give the height they need at a width.
#pragma once

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

#include <cstdint>
#include <string>

namespace Pavo {

class Dialog : public Widget, public ButtonListener
{
public:
    Dialog(int32_t id, bool modal, const std::wstring& header, const std::wstring& lines,
           const std::wstring& footer, int32_t buttonMode);
    ~Dialog() override;

    // The height the dialog needs at that width.
    virtual int32_t GetPreferredHeight(int32_t width) = 0;
    virtual bool IsModal() const;
    // Told after every change of screen mode.
    virtual void OnScreenModeChanged(bool windowed);

    int32_t mDialogId;
    bool mModal;
    std::wstring mHeader;
    std::wstring mLines;
    std::wstring mFooter;
    int32_t mButtonMode;
    // The id of the released button; 2147483647 while there is none. The application turns -1 into
    // 0 when it closes the dialog.
    int32_t mResult = 2147483647;
};

} // namespace Pavo
