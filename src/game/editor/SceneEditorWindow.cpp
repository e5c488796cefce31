/*
 * Opens at most one scene editor window at a time, tracked in a file-level pointer. Open switches
 * the editor store to the named scene, prepares that copy and places the window over the parent.
 * It also takes input flags away from the game's own scene of that name. Clicks on the copy, or on
 * a line of the item list, go through SelectLayer or SelectItem into Select. Select moves the
 * outlines, syncs the list and the Name row, and rebuilds the property panel. Close undoes the
 * cover and the copy's flags and hands focus back; CloseOpen also unparents and deletes the
 * window.
 */
#include "src/game/editor/SceneEditorWindow.h"

#include "framework/base/AnsiText.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/widgets/WidgetWalkFlags.h"
#include "platform/win32/WinInput.h"
#include "src/game/editor/EditProp.h"
#include "src/game/editor/EditorItemList.h"
#include "src/game/editor/LabeledProp.h"
#include "src/game/editor/PanelPropertySink.h"
#include "src/game/editor/PropertyBlock.h"
#include "src/game/editor/QstGameControllerSceneEditor.h"
#include "src/game/editor/UpdateSelectionFrames.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"

#include <algorithm>

namespace Pavo {

// The "Name" row of the "Items" block: Enter renames the selected item.
class SceneEditorNameProp : public EditProp
{
public:
    // The edit widget must be mouse-visible so the Name row can be clicked and typed into.
    explicit SceneEditorNameProp(SceneEditorWindow* window) : mWindow(window) { mEdit->mMouseVisible = true; }
    // The typed wide text is converted to ANSI because item names are stored as narrow strings.
    void ApplyText(const std::wstring& text) override { mWindow->RenameSelected(WideToAnsiText(text)); }
    void Show(const std::wstring& text) { mEdit->ReplaceText(text, true); }

    SceneEditorWindow* mWindow;
};

namespace {

// Open returns this window instead of making a second one, and Close resets it to null.
SceneEditorWindow* gOpenSceneEditor = nullptr;

const Color kEditorColumnColour(0xDD, 0xDD, 0xDD, 255);

// The copy's field the window shows: the top of its stack.
QstField* ShownField(QstSceneEditor* scene)
{
    if (!scene || scene->mFieldStack.empty())
        return nullptr;
    return scene->mFieldStack.back();
}

// Gives null for layers that are not item layers, and for item layers without a state.
QstItem* ItemOf(QstFieldLayer* layer)
{
    auto* itemLayer = dynamic_cast<QstFieldItemLayer*>(layer);
    return itemLayer && itemLayer->mState ? itemLayer->mState->mItem : nullptr;
}

} // namespace

SceneEditorWindow* SceneEditorWindow::Open(const std::string& sceneName, WidgetContainer* parent, const Rect& bounds)
{
    // When a window is already open, it is returned whatever parent is given; with no window open,
    // a null parent gives null.
    if (gOpenSceneEditor || !parent)
        return gOpenSceneEditor;
    QstGameControllerSceneEditor* store = QstGameControllerSceneEditor::Instance();
    // The current name must be set first, because GetCurrentEditor reads the store's current
    // level.
    store->SetCurrentName(sceneName);
    QstSceneEditor* copy = store->GetCurrentEditor();
    if (!copy) {
        // The game's scene stays current.
        QstGameControllerScene::Instance()->GetCurrentScene();
        return nullptr;
    }
    // Its pictures, as a board prepares its scene.
    copy->Prepare();
    auto* window = new SceneEditorWindow(copy, bounds.mWidth, bounds.mHeight);
    window->SetBounds(bounds.mX, bounds.mY, bounds.mWidth, bounds.mHeight);
    window->Cover(sceneName);
    parent->AddChild(window);
    parent->FocusWidget(window);
    // The copy learns its window only after the window is fully built and parented.
    copy->mWindow = window;
    gOpenSceneEditor = window;
    return window;
}

SceneEditorWindow* SceneEditorWindow::GetOpen()
{
    return gOpenSceneEditor;
}

void SceneEditorWindow::CloseOpen()
{
    if (SceneEditorWindow* window = gOpenSceneEditor) {
        window->Close();
        if (window->mParent)
            window->mParent->RemoveChild(window);
        if (WidgetHost* host = GetWidgetHost())
            host->DeleteWidgetLater(window);
        else
            delete window;
    }
}

SceneEditorWindow::SceneEditorWindow(QstSceneEditor* scene, int32_t width, int32_t height) : mScene(scene)
{
    mWidth = width;
    mHeight = height;
    // The copy where the scene was, beside the column; its layers take no input of their own.
    scene->SetBounds(0, 0, width - kColumnWidth, height);
    // These flags are cleared again in Close, so that the copy takes input once it is detached.
    scene->mFlagsRemove |= WIDGETFLAG_MOUSE | WIDGETFLAG_FOCUS;
    AddChild(scene);

    mItemsBlock = new PropertyBlock(L"Items", false, false);
    mItemsBlock->mListener = this;
    mItemList = new EditorItemList(kItemLines);
    mItemList->mOnLineClicked.Bind(this, &SceneEditorWindow::OnLineClicked);
    mItemsBlock->AddProperty(mItemList);
    mNameRow = new SceneEditorNameProp(this);
    mItemsBlock->AddProperty(new LabeledProp(L"Name", mNameRow, false));
    AddChild(mItemsBlock);
    // The list must be filled before the first panel is built, so the column is placed with its
    // final items block height.
    FillItemList();
    RebuildPanel();
}

SceneEditorWindow::~SceneEditorWindow()
{
    // Close runs only if the global still points here; CloseOpen has already called Close and
    // cleared it.
    if (gOpenSceneEditor == this)
        Close();
    if (mPanel) {
        RemoveChild(mPanel);
        delete mPanel;
    }
    RemoveChild(mItemsBlock);
    delete mItemsBlock;
}

void SceneEditorWindow::Cover(const std::string& sceneName)
{
    QstScene* game = QstGameControllerScene::Instance()->FindLevel(sceneName);
    if (!game)
        return;
    mCoveredScene = sceneName;
    // Only the flags the game scene did not already drop are recorded. Example: if FOCUS was
    // already removed, only MOUSE is taken, and only MOUSE is given back later.
    mCoveredFlags = (WIDGETFLAG_MOUSE | WIDGETFLAG_FOCUS) & ~game->mFlagsRemove;
    game->mFlagsRemove |= mCoveredFlags;
}

void SceneEditorWindow::Close()
{
    if (gOpenSceneEditor == this)
        gOpenSceneEditor = nullptr;
    if (!mCoveredScene.empty()) {
        // The scene is looked up again by name, so a scene that has left the store is simply
        // skipped.
        if (QstScene* game = QstGameControllerScene::Instance()->FindLevel(mCoveredScene))
            game->mFlagsRemove &= ~mCoveredFlags;
        mCoveredScene.clear();
        mCoveredFlags = 0;
    }
    if (!mScene)
        return;
    if (mScene->mWindow == this)
        mScene->mWindow = nullptr;
    mScene->mFlagsRemove &= ~(WIDGETFLAG_MOUSE | WIDGETFLAG_FOCUS);
    // The copy is detached but not deleted here.
    RemoveChild(mScene);
    mScene = nullptr;
    // A store saves only while it has a current level: the game's scene is current again.
    QstScene* gameScene = QstGameControllerScene::Instance()->GetCurrentScene();
    // The game's scene takes the keys again, directly, as it does when attached.
    if (mManager && gameScene && gameScene->mManager == mManager)
        mManager->mFocusWidget = gameScene;
}

void SceneEditorWindow::FillItemList()
{
    // The list is cleared before the null check, so a detached window shows an empty list.
    mItemList->RemoveAll();
    if (!mScene)
        return;
    // The item map is ordered byte-wise already.
    for (auto& [name, item] : mScene->mItems)
        mItemList->AddLine(AnsiToWideText(name), false);
}

void SceneEditorWindow::PlaceColumn()
{
    // The items block sits at the column top, shifted up by the scroll, and the panel follows
    // directly below it.
    mItemsBlock->Place(ColumnX(), -mColumnScroll, kColumnWidth);
    if (mPanel)
        mPanel->Place(ColumnX(), mItemsBlock->mY + mItemsBlock->mHeight, kColumnWidth);
    Invalidate();
}

void SceneEditorWindow::RebuildPanel()
{
    if (mPanel) {
        RemoveChild(mPanel);
        delete mPanel;
    }
    // A panel is always recreated, even an empty one when nothing is selected, so that mPanel
    // stays non-null after the constructor.
    mPanel = new PropertyBase(this);
    if (mSelection.mFirstLayer && mSelection.mFirstLayer->mLayer) {
        QstLayer* layer = mSelection.mFirstLayer->mLayer;
        // The heading prefers the item's name, then the layer data's name, and otherwise stays
        // empty.
        const std::string heading = mSelection.mItem ? mSelection.mItem->mName
                                    : layer->mData                 ? layer->mData->GetName()
                                                                   : std::string();
        PanelPropertySink sink(mPanel);
        layer->BuildProperties(sink, AnsiToWideText(heading));
    }
    AddChild(mPanel);
    PlaceColumn();
}

void SceneEditorWindow::Select(const SceneEditorSelection& selection)
{
    // The frames must be updated while mSelection still holds the old selection, because
    // UpdateSelectionFrames strips or whitens the old one's frames. A selection without an object
    // passes null, so nothing new is outlined.
    UpdateSelectionFrames(this, selection.mObject ? &selection : nullptr);
    mSelection = selection;
    // A line of -1 clears the list's selection when no item is selected.
    const int32_t line = mSelection.mItem ? mItemList->FindLine(AnsiToWideText(mSelection.mItem->mName)) : -1;
    mItemList->SetSelected(line);
    mItemList->ScrollSelectionIntoView();
    mNameRow->Show(mSelection.mItem ? AnsiToWideText(mSelection.mItem->mName) : std::wstring());
    RebuildPanel();
}

void SceneEditorWindow::SelectLayer(QstFieldLayer* layer)
{
    SceneEditorSelection selection;
    if (layer) {
        selection.mFirstLayer = layer;
        selection.mItem = ItemOf(layer);
        // The object is the item when the layer shows one. That way, clicking either layer of the
        // same item yields the same tracked object.
        selection.mObject = selection.mItem ? static_cast<void*>(selection.mItem) : static_cast<void*>(layer);
    }
    Select(selection);
}

void SceneEditorWindow::SelectItem(QstItem* item)
{
    SceneEditorSelection selection;
    if (item) {
        selection.mItem = item;
        selection.mObject = item;
        if (QstField* field = ShownField(mScene)) {
            // Only the first two layers that show the item are kept; any further ones are not
            // outlined.
            for (QstFieldLayer* layer : field->mLayers) {
                if (ItemOf(layer) != item)
                    continue;
                if (!selection.mFirstLayer)
                    selection.mFirstLayer = layer;
                else if (!selection.mSecondLayer)
                    selection.mSecondLayer = layer;
            }
        }
    }
    Select(selection);
}

void SceneEditorWindow::PinSelection()
{
    if (!mSelection.mObject)
        return;
    // A tracked object is never added twice; pinning it again only makes it current.
    auto found = std::find(mTracked.begin(), mTracked.end(), mSelection.mObject);
    if (found == mTracked.end()) {
        mTracked.push_back(mSelection.mObject);
        found = mTracked.end() - 1;
    }
    mTrackedIndex = static_cast<int32_t>(found - mTracked.begin());
    // Outlined again as the current tracked object.
    Select(SceneEditorSelection(mSelection));
}

bool SceneEditorWindow::RenameSelected(const std::string& name)
{
    QstItem* item = mSelection.mItem;
    // The rename is refused when there is no scene or item, the name is empty, the name is
    // unchanged, or the scene reports the name as taken.
    if (!mScene || !item || name.empty() || name == item->mName || !mScene->IsItemNameFree(name))
        return false;
    const std::string oldName = item->mName;
    // The name is set before the scene is told, and the old name is passed along separately.
    item->mName = name;
    mScene->OnItemNameChanged(item, oldName, name);
    return true;
}

void SceneEditorWindow::OnLineClicked(int32_t index)
{
    if (!mScene || index < 0 || index >= static_cast<int32_t>(mItemList->mLines.size()))
        return;
    // An index out of range is ignored. A name that FindItem cannot resolve passes null to
    // SelectItem, which clears the selection.
    SelectItem(mScene->FindItem(WideToAnsiText(mItemList->mLines[index])));
}

QstFieldLayer* SceneEditorWindow::FindLayerAt(int32_t x, int32_t y)
{
    QstField* field = ShownField(mScene);
    if (!field)
        return nullptr;
    // Window coordinates are made relative to the field by subtracting both the copy's offset and
    // the field's offset inside the copy.
    return field->FindLayerAt(x - mScene->mX - field->mX, y - mScene->mY - field->mY);
}

void SceneEditorWindow::OnPropertyChanged(PropertyBase* changed)
{
    // When the items block changes, for example in height, the panel is moved to stay directly
    // below it.
    if (changed == mItemsBlock && mPanel)
        mPanel->Place(ColumnX(), mItemsBlock->mY + mItemsBlock->mHeight, kColumnWidth);
    Invalidate();
}

void SceneEditorWindow::Draw(Graphics& graphics)
{
    graphics.mColor = kEditorColumnColour;
    // Only the column background is painted here; the copy and the column rows draw themselves as
    // children.
    graphics.FillRectangle(ColumnX(), 0, kColumnWidth, mHeight);
}

void SceneEditorWindow::OnKeyDown(int32_t key)
{
    // Escape also closes outside developer mode (the mode may have been switched off meanwhile).
    if (key == VK_ESCAPE)
        CloseOpen();
}

void SceneEditorWindow::OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t)
{
    // Clicks in the column area are not treated as layer picks.
    if (x >= ColumnX())
        return;
    SelectLayer(FindLayerAt(x, y));
    // The right button pins.
    if (button == 1)
        PinSelection();
}

void SceneEditorWindow::OnMouseWheel(int32_t delta)
{
    // Adding the scroll back gives the panel bottom in unscrolled terms. Example: a bottom at 900
    // in a 600-high window gives a limit of 300. A wheel delta above zero subtracts 40, so the
    // column scrolls back toward the top, and the result stays within 0 to 300.
    const int32_t bottom = mPanel ? mPanel->mY + mPanel->mHeight + mColumnScroll : 0;
    const int32_t limit = std::max(0, bottom - mHeight);
    mColumnScroll = std::clamp(mColumnScroll - (delta > 0 ? 40 : -40), 0, limit);
    PlaceColumn();
}

} // namespace Pavo
