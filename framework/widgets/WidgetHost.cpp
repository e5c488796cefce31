#include "framework/widgets/WidgetHost.h"

#include <atomic>

namespace Pavo {

namespace {

std::atomic<WidgetHost*> gInstalledHost{nullptr};

DefaultWidgetHost& ProcessDefaultHost()
{
    // Never destroyed: widgets in static storage may still reach it at exit.
    static DefaultWidgetHost* host = new DefaultWidgetHost();
    return *host;
}

} // namespace

WidgetHost* GetWidgetHost()
{
    WidgetHost* host = gInstalledHost.load(std::memory_order_acquire);
    return host ? host : &ProcessDefaultHost();
}

void SetWidgetHost(WidgetHost* host)
{
    gInstalledHost.store(host, std::memory_order_release);
}

} // namespace Pavo
