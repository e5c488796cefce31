// A screen layout: a folder of painted layer images and its index file "layers.ini", in memory.
// Screens place their images, buttons and text areas by layer name, hide single layers, draw the
// whole set in depth order and build buttons from pairs of layers.
#pragma once

#include "framework/graphics/Rect.h"
#include "src/game/ground/GuiLayer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Pavo {

class ButtonListener;
class Graphics;
class TGameButton;

class GuiLayout
{
public:
    // Ends with a separator ("data/gui/exit/"); image paths are the folder followed by the name.
    std::string mFolder;
    // A copy made by Clone uses its source's images and never deletes them.
    bool mBorrowsImages = false;
    // Owned; ascending depth, equal depths in the index file's order.
    std::vector<GuiLayer*> mLayers;

    GuiLayout() = default;
    GuiLayout(const std::string& folder, bool loadImages);
    ~GuiLayout();
    GuiLayout(const GuiLayout&) = delete;
    GuiLayout& operator=(const GuiLayout&) = delete;

    // Reads folder + "/layers.ini" (the last section's keys, in file order). A missing or
    // unreadable file gives no layers and no message.
    void Load(const std::string& folder, bool loadImages);
    // Stable: layers of equal depth keep their order.
    void SortByDepth();
    // Loads every layer that still needs it; a layer whose image fails stays without and is
    // not tried again.
    void LoadImages();

    // Names are compared after lower-casing the query with the current locale.
    GuiLayer* FindLayer(const std::string& name) const;
    void SetLayerVisible(const std::string& name, bool visible);
    // Every layer whose name contains the text; an empty text matches all.
    void SetLayersVisibleByPart(const std::string& text, bool visible);
    // The layer's position and image size; `hide` also takes the layer out of Draw. A missing
    // layer, or one without an image, gives an empty rectangle (at the layer's position when it
    // exists) and a line in the log.
    Rect GetLayerRect(const std::string& name, bool hide);
    // Moves the position and home position of every layer.
    void Offset(int32_t dx, int32_t dy);
    // A button taking its images and bounds from the two layers (which it hides). The caller adds
    // it to its widgets and owns it. A missing normal layer, or one without an image, gives a
    // button with empty bounds and no images; a missing hover layer a button without hover image.
    TGameButton* CreateButton(int32_t id, const std::string& normalName, const std::string& hoverName,
                              ButtonListener* listener, const std::wstring& label);

    // Every visible layer with an image, in list order.
    void Draw(Graphics& g) const;
    // One layer, visible or not, moved by the extra offset; nothing without an image.
    void DrawLayer(const GuiLayer* layer, Graphics& g, const Point& extra) const;

    // A heap copy whose layers share this layout's images; this layout must outlive it.
    GuiLayout* Clone() const;
    static void Delete(GuiLayout* layout);

private:
    // Logs a layer that a screen asked for but that is missing or has no image.
    void ReportUnusableLayer(const std::string& name, const GuiLayer* layer) const;
};

} // namespace Pavo
