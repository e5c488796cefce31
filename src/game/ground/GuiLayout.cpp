/*
 * Builds a layout from its folder's index file and keeps the owned layers sorted by depth, so that
 * screens can draw them, measure them and turn them into buttons. Load reads the keys, sorts them
 * and then may load the images. Every later call works on that same layer list. A clone copies the
 * layer objects but is marked as borrowing, so only the source loads or deletes the images.
 * Positions are moved and drawn with saturating sums.
 */
#include "src/game/ground/GuiLayout.h"

#include "framework/base/StrUtil.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/IniFile.h"
#include "framework/widgets/TGameButton.h"

#include <algorithm>
#include <limits>

namespace Pavo {

namespace {

// Positions come from outside files and may sit at the 32-bit limits; moving them must not overflow.
int32_t SaturatingAdd(int32_t a, int32_t b)
{
    // Summed in 64 bits and then clamped: 2147483647 + 10 gives 2147483647, and -2147483648 + -1
    // gives -2147483648.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(a) + b, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void DrawAt(const GuiLayer& layer, Graphics& g, int32_t x, int32_t y)
{
    if (layer.mMirrored)
        g.DrawImageMirrored(layer.mImage, x, y);
    else
        g.DrawImageAt(layer.mImage, x, y);
}

} // namespace

GuiLayout::GuiLayout(const std::string& folder, bool loadImages)
{
    Load(folder, loadImages);
}

GuiLayout::~GuiLayout()
{
    for (GuiLayer* layer : mLayers) {
        if (!mBorrowsImages)
            delete layer->mImage;
        layer->mImage = nullptr;
        delete layer;
    }
}

void GuiLayout::Delete(GuiLayout* layout)
{
    delete layout;
}

void GuiLayout::Load(const std::string& folder, bool loadImages)
{
    mFolder = folder;
    {
        // The folder's own separator and this one make a doubled one, which the file layer reads
        // as one.
        IniFile ini;
        // The block ends the parsed file's life before sorting and image loading.
        ini.Load(folder + "/layers.ini");
        // The keys of the section that is current when parsing ends: the last header's.
        if (ini.mCurrentSection) {
            for (const auto& [name, values] : ini.mCurrentSection->mKeys) {
                const std::string_view value =
                    values.mValues.empty() ? std::string_view() : values.mValues.front();
                // A key without values gets an empty value, which leaves its position and depth at
                // 0.
                mLayers.push_back(new GuiLayer(name, value));
            }
        }
    }
    SortByDepth();
    if (loadImages)
        LoadImages();
}

void GuiLayout::SortByDepth()
{
    std::stable_sort(mLayers.begin(), mLayers.end(),
                     [](const GuiLayer* a, const GuiLayer* b) { return a->mDepth < b->mDepth; });
}

void GuiLayout::LoadImages()
{
    // A copy could never free what it loaded.
    if (mBorrowsImages)
        return;
    for (GuiLayer* layer : mLayers) {
        if (!layer->mNeedsLoad)
            continue;
        layer->LoadImage(mFolder);
        layer->mNeedsLoad = false;
    }
}

GuiLayer* GuiLayout::FindLayer(const std::string& name) const
{
    // Only the query is lowered; stored names are compared exactly as the index file gives them.
    const std::string lower = LowerCaseWithLocale(name);
    for (GuiLayer* layer : mLayers)
        if (layer->mName == lower)
            return layer;
    return nullptr;
}

void GuiLayout::SetLayerVisible(const std::string& name, bool visible)
{
    if (GuiLayer* layer = FindLayer(name))
        layer->mVisible = visible;
}

void GuiLayout::SetLayersVisibleByPart(const std::string& text, bool visible)
{
    const std::string lower = LowerCaseWithLocale(text);
    for (GuiLayer* layer : mLayers)
        if (layer->mName.find(lower) != std::string::npos)
            layer->mVisible = visible;
}

void GuiLayout::ReportUnusableLayer(const std::string& name, const GuiLayer* layer) const
{
    if (!layer)
        PLOG_ERROR("Layout \"%s\": no layer \"%s\"", mFolder.c_str(), name.c_str());
    else
        PLOG_ERROR("Layout \"%s\": layer \"%s\" has no image", mFolder.c_str(), layer->mName.c_str());
}

Rect GuiLayout::GetLayerRect(const std::string& name, bool hide)
{
    GuiLayer* layer = FindLayer(name);
    // Both faults are logged the same way. A missing layer returns at once, while a layer without
    // an image goes on, so `hide` still applies; a layer at (40, 12) then gives Rect(40, 12, 0,
    // 0).
    if (!layer || !layer->mImage) {
        ReportUnusableLayer(name, layer);
        if (!layer)
            return Rect();
    }
    if (hide)
        layer->mVisible = false;
    if (!layer->mImage)
        return Rect(layer->mX, layer->mY, 0, 0);
    return Rect(layer->mX, layer->mY, layer->mImage->mWidth, layer->mImage->mHeight);
}

void GuiLayout::Offset(int32_t dx, int32_t dy)
{
    for (GuiLayer* layer : mLayers) {
        // Home positions move with the positions, so the distance between them stays the same: x
        // 100 and home 90 with dx 5 become 105 and 95.
        layer->mX = SaturatingAdd(layer->mX, dx);
        layer->mHomeX = SaturatingAdd(layer->mHomeX, dx);
        layer->mY = SaturatingAdd(layer->mY, dy);
        layer->mHomeY = SaturatingAdd(layer->mHomeY, dy);
    }
}

TGameButton* GuiLayout::CreateButton(int32_t id, const std::string& normalName, const std::string& hoverName,
                                     ButtonListener* listener, const std::wstring& label)
{
    auto* button = new TGameButton(id, listener);
    GuiLayer* normal = FindLayer(normalName);
    GuiLayer* hover = FindLayer(hoverName);
    // The hover layer is only checked once the normal one is usable, so a broken normal layer logs
    // one line.
    if (!normal || !normal->mImage) {
        ReportUnusableLayer(normalName, normal);
        // The button's look is still set up; it just has nothing to show and no area to hit.
        button->TakeLayerImages(nullptr, nullptr);
        button->SetBoundsRect(Rect());
    } else {
        if (!hover || !hover->mImage) {
            ReportUnusableLayer(hoverName, hover);
            // An unusable hover layer is dropped, so the button takes only the normal image.
            hover = nullptr;
        }
        button->TakeLayerImages(normal, hover);
    }
    button->mLabel = label;
    return button;
}

void GuiLayout::Draw(Graphics& g) const
{
    for (const GuiLayer* layer : mLayers)
        if (layer->mVisible && layer->mImage)
            DrawAt(*layer, g, SaturatingAdd(layer->mX, layer->mOffsetX),
                   SaturatingAdd(layer->mY, layer->mOffsetY));
}

void GuiLayout::DrawLayer(const GuiLayer* layer, Graphics& g, const Point& extra) const
{
    if (!layer || !layer->mImage)
        return;
    DrawAt(*layer, g, SaturatingAdd(SaturatingAdd(layer->mX, layer->mOffsetX), extra.mX),
           SaturatingAdd(SaturatingAdd(layer->mY, layer->mOffsetY), extra.mY));
}

GuiLayout* GuiLayout::Clone() const
{
    auto* copy = new GuiLayout();
    copy->mFolder = mFolder;
    // Set before any layer is copied, so LoadImages on the copy returns at once and its destructor
    // leaves the images alone.
    copy->mBorrowsImages = true;
    copy->mLayers.reserve(mLayers.size());
    for (const GuiLayer* layer : mLayers)
        copy->mLayers.push_back(new GuiLayer(*layer));
    return copy;
}

} // namespace Pavo
