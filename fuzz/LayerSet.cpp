// fuzz-libs: lanternmoor_game
// A screen layout's index "layers.ini" from arbitrary bytes: read, searched, hidden, moved, measured,
// cloned and drawn with a picture on every layer.
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/SLoadLayerDataCont.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace Pavo;

namespace {

// A folder of its own per process, holding only the index; removed at exit (the name is never
// destroyed, so the exit handler can still read it).
const std::string& Folder()
{
    static const std::string& folder = *new std::string([] {
        std::string pattern = (std::filesystem::temp_directory_path() / "pavo-fuzz-layers-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(Folder(), error);
        });
        return std::string(made ? made : "") + "/";
    }());
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (Folder() == "/")
        return 0;
    FILE* index = std::fopen((Folder() + "layers.ini").c_str(), "wb");
    if (index == nullptr)
        return 0;
    const bool written = size == 0 || std::fwrite(data, 1, size, index) == size;
    if (std::fclose(index) != 0 || !written)
        return 0;

    GuiLayout layout(Folder(), false);
    // Pictures the layout owns and frees, on the first layers; every other third one mirrored.
    for (size_t i = 0; i < layout.mLayers.size() && i < 64; ++i) {
        GuiLayer* layer = layout.mLayers[i];
        auto* picture = new MemoryImage();
        picture->CreateBlank(1 + static_cast<int32_t>(i % 7), 1 + static_cast<int32_t>(i % 5));
        layer->mImage = picture;
        layer->mNeedsLoad = false;
        layer->mMirrored = i % 3 == 2;
    }
    MemoryImage target;
    target.CreateBlank(64, 48);
    Graphics g(&target);
    layout.Draw(g);

    SLoadLayerDataCont records;
    records.AddLayoutRecords(layout);
    for (const GuiLayer* layer : layout.mLayers) {
        layout.FindLayer(layer->mName);
        records.FindLayer(layer->mName);
    }
    if (!layout.mLayers.empty()) {
        const std::string first = layout.mLayers.front()->mName;
        layout.GetLayerRect(first, true);
        layout.SetLayersVisibleByPart(first.substr(0, first.size() / 2), false);
        layout.DrawLayer(layout.mLayers.back(), g, Point(-5, 7));
    }
    layout.Offset(INT32_MAX / 2, INT32_MIN / 2);
    GuiLayout* copy = layout.Clone();
    copy->Offset(INT32_MAX, INT32_MIN);
    copy->SetLayersVisibleByPart("", true);
    copy->Draw(g);
    GuiLayout::Delete(copy);
    layout.Draw(g);
    return 0;
}
