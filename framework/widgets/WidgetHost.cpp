#include "framework/widgets/WidgetHost.h"

#include "framework/images/MemoryImage.h"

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

Image* WidgetHost::CreateBlankImage(int32_t width, int32_t height)
{
    auto* image = new MemoryImage();
    image->CreateBlank(width, height);
    return image;
}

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
