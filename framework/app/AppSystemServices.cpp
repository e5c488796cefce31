// The application's services over the window system: the hand-over to the instance that is
// already running.
#include "framework/app/PavoAppBase.h"

#include "platform/win32/Win32.h"

namespace Pavo {

void PavoAppBase::OnSecondInstance()
{
    if (!mOnlyOneInstance)
        return;
    if (mNotifyMessage != 0)
        PostMessageW(HWND_BROADCAST, mNotifyMessage, 0, 0);
    // Handing over to the running instance is a success.
    FatalExit(0);
}

} // namespace Pavo
