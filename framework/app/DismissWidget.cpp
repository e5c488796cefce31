/*
 * Dismisses a widget once per flag: its parent drops it and the application deletes it later. A
 * null widget or a set flag does nothing.
 */
#include "framework/app/DismissWidget.h"

#include "framework/app/PavoAppBase.h"
#include "framework/widgets/Widget.h"

namespace Pavo {

void DismissWidgetOnce(Widget* widget, bool& dismissed)
{
    if (!widget || dismissed)
        return;
    dismissed = true;
    if (widget->mParent)
        widget->mParent->RemoveChild(widget);
    if (gAppBase)
        gAppBase->DeleteWidgetLater(widget);
}

} // namespace Pavo
