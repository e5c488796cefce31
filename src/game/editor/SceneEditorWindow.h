// The developer's scene editor window: over the quest board it shows the editor's copy of the
// board's scene where the scene was, and at the right a column with the "Items" block (the item
// list and a "Name" row) and the panel of the selected layer's rows. A left click on a layer of
// the copy, or on a line of the list, selects that object and outlines it; a right click also pins
// it. Clicks in the copy run no item action, and the game's own scene gets no input while the
// window is open.
#pragma once

#include "framework/widgets/Widget.h"
#include "src/game/editor/PropertyListener.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Pavo {

class EditorItemList;
class PropertyBase;
class PropertyBlock;
class QstFieldLayer;
class QstItem;
class QstSceneEditor;
class SceneEditorNameProp;

// What is selected: the object (an item, or a field layer that shows no item) and its field layers.
struct SceneEditorSelection
{
    void* mObject = nullptr;
    QstFieldLayer* mFirstLayer = nullptr;
    QstFieldLayer* mSecondLayer = nullptr;
    // The item, when the object is one.
    QstItem* mItem = nullptr;
};

class SceneEditorWindow : public Widget, public PropertyListener
{
public:
    static constexpr int32_t kColumnWidth = 280;
    static constexpr int32_t kItemLines = 8;

    QstSceneEditor* mScene = nullptr;
    // A row of the "Items" block.
    EditorItemList* mItemList = nullptr;
    // Pinned objects and the current one.
    std::vector<void*> mTracked;
    int32_t mTrackedIndex = -1;
    SceneEditorSelection mSelection;
    // Owned roots of the column, both reporting to the window.
    PropertyBlock* mItemsBlock = nullptr;
    PropertyBase* mPanel = nullptr;
    SceneEditorNameProp* mNameRow = nullptr;
    // Pixels the column is scrolled up by the mouse wheel.
    int32_t mColumnScroll = 0;
    // The input flags the window took from the game's own scene of the copy's name, given back
    // when it closes (the scene is looked up by name then: it may have left the store).
    std::string mCoveredScene;
    uint32_t mCoveredFlags = 0;

    // The window over the parent (the quest board): the copy of the named scene in the given
    // rectangle of it, or null when it could not open (no scene to copy).
    static SceneEditorWindow* Open(const std::string& sceneName, WidgetContainer* parent, const Rect& bounds);
    static SceneEditorWindow* GetOpen();
    // Nothing when no window is open.
    static void CloseOpen();

    ~SceneEditorWindow() override;

    // The object the field layer shows becomes the selection; null clears it.
    void SelectLayer(QstFieldLayer* layer);
    void SelectItem(QstItem* item);
    // Adds the selected object to the tracked list and makes it the current one.
    void PinSelection();
    // The selected item takes the name; false (nothing changed) when there is none, the name is
    // empty or already taken.
    bool RenameSelected(const std::string& name);
    // Where the copy's main field is in window coordinates.
    QstFieldLayer* FindLayerAt(int32_t x, int32_t y);

    void OnPropertyChanged(PropertyBase* changed) override;
    void Draw(Graphics& graphics) override;
    void OnKeyDown(int32_t key) override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void OnMouseWheel(int32_t delta) override;

private:
    SceneEditorWindow(QstSceneEditor* scene, int32_t width, int32_t height);
    void Select(const SceneEditorSelection& selection);
    void RebuildPanel();
    void PlaceColumn();
    void FillItemList();
    void OnLineClicked(int32_t index);
    // Detaches from the copy and gives the current level back to the game's scene store.
    void Close();
    // The game's own scene of that name gets no input while the window is open.
    void Cover(const std::string& sceneName);

    int32_t ColumnX() const { return mWidth - kColumnWidth; }
};

} // namespace Pavo
