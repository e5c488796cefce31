// fuzz-libs: lanternmoor_game
// The scene editor's layer list fed layer names and depths from outside: the tree is built, laid
// out, drawn into a small image and clicked at points from the input. Every layer must sit in the
// tree at most once, and when all depths differ, every layer exactly once.
// Input: records of [depth byte][length byte][name bytes] up to a 0xFF byte, then (x, y) byte
// pairs to click (an odd x also moves the mouse there first; a y above 250 scrolls the list).
// Name bytes below 0x40 become "/", the others one of the letters a to d.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/graphics/SysFont.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/WinGdiText.h"
#include "src/game/editor/LayerListProp.h"

using namespace Pavo;
using namespace Pavo::LayerListPropRoutines;

namespace {

void Collect(const Group* group, std::map<const Elem*, int>& seen)
{
    for (auto& [depth, elem] : group->mElements) {
        if (elem->mParent != group)
            std::abort();
        if (auto* sub = dynamic_cast<const Group*>(elem))
            Collect(sub, seen);
        else
            ++seen[elem];
    }
}

void CollectPaths(const Group* group, std::multiset<std::pair<std::wstring, int32_t>>& paths)
{
    for (auto& [depth, elem] : group->mElements) {
        if (auto* sub = dynamic_cast<const Group*>(elem))
            CollectPaths(sub, paths);
        else
            paths.emplace(elem->mPath, elem->mDepth);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    static SysFont* font = new SysFont("Arial", 10, ANSI_CHARSET);
    FONT_DEFAULT = FONT_CORBEL = font;

    size_t at = 0;
    std::vector<std::pair<std::wstring, int32_t>> layers;
    while (at + 1 < size && data[at] != 0xFF) {
        const int32_t depth = data[at];
        const size_t length = data[at + 1];
        at += 2;
        std::wstring name;
        for (size_t i = 0; i < length && at < size; ++i, ++at)
            name += data[at] < 0x40 ? L'/' : static_cast<wchar_t>(L'a' + data[at] % 4);
        layers.emplace_back(name, depth);
    }
    ++at;

    DefaultWidgetHost host;
    WidgetManager manager(&host);
    MemoryImage screen;
    screen.CreateBlank(160, 420);
    manager.mScreenImage = &screen;
    manager.mWidth = 160;
    manager.mHeight = 420;
    manager.mLogicalRect = Rect(0, 0, 160, 420);
    manager.mWindowRect = Rect(0, 0, 160, 420);
    host.SetWidgetManager(&manager);
    SetWidgetHost(&host);
    {
        PropertyListener listener;
        auto* root = new PropertyBase(&listener);
        auto* list = new LayerListProp(LayerListProp::Callback(), LayerListProp::Callback(), LayerListProp::Callback());
        for (auto& [name, depth] : layers)
            list->AddLayer(name, depth);
        root->AddProperty(list);
        manager.AddChild(root);
        root->Place(0, 0, 160);

        std::map<const Elem*, int> seen;
        Collect(list->mRoot, seen);
        for (auto& [elem, count] : seen)
            if (count != 1)
                std::abort();
        std::set<int32_t> depths;
        for (auto& layer : layers)
            depths.insert(layer.second);
        if (depths.size() == layers.size()) {
            std::multiset<std::pair<std::wstring, int32_t>> paths;
            CollectPaths(list->mRoot, paths);
            if (paths != std::multiset<std::pair<std::wstring, int32_t>>(layers.begin(), layers.end()))
                std::abort();
        }

        manager.InvalidateAll();
        manager.DrawScreen();
        for (; at + 1 < size; at += 2) {
            const int32_t x = data[at] % 160;
            const int32_t y = data[at + 1] * 420 / 256;
            if (data[at + 1] > 250) {
                list->mScrollBar->ChangePosition(data[at] * 4.0);
                continue;
            }
            if (data[at] & 1)
                manager.OnMouseMove(x, y);
            manager.OnMouseDown(x, y, 1);
            manager.OnMouseUp(x, y, 1);
            manager.InvalidateAll();
            manager.DrawScreen();
        }
        manager.RemoveChild(root);
        delete root;
    }
    host.SweepDeferredDeletes();
    SetWidgetHost(nullptr);
    return 0;
}
