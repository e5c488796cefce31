// Taking a widget off the screen from inside its own update: once only.
#pragma once

namespace Pavo {

class Widget;

// The first call with a clear flag sets it, removes the widget from its parent and hands it to the
// application's deferred deletion; later calls do nothing.
void DismissWidgetOnce(Widget* widget, bool& dismissed);

} // namespace Pavo
