// The editor's copies of scenes in their own store, and the editor window over one: loading once
// per name, taking the current level from the game's store and giving it back, the copies' state
// in the editor's own file (never in the player's profile), the rename hook's list and scrolling,
// the selection outlines in pixels and the layer rows bound to the copy's layers.
#include "EditorTestSupport.h"

#include "src/game/quest/QstGameControllerSceneProfileFixture.h"

#include "framework/base/AnsiText.h"
#include "framework/resources/IniDocument.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetWalkFlags.h"
#include "src/game/editor/EditProp.h"
#include "src/game/editor/PropertyBlock.h"
#include "src/game/editor/EditorItemList.h"
#include "src/game/editor/LabeledProp.h"
#include "src/game/editor/LayerListProp.h"
#include "src/game/editor/NumProp.h"
#include "src/game/editor/QstGameControllerSceneEditor.h"
#include "src/game/editor/SceneEditorWindow.h"
#include "src/game/editor/TextProp.h"
#include "src/game/editor/UpdateSelectionFrames.h"
#include "src/game/quest/DrawAbres.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"

using namespace Pavo;

namespace {

std::string RoomXml()
{
    std::string items;
    for (int i = 1; i <= 12; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "m%02d", i);
        items += std::string("    <Item name=\"") + name + "\"><State name=\"normal\"/><State name=\"used\"/></Item>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Scene ambient_sounds=\"\">\n  <Field name=\"main\" mask=\"room/\">\n"
           "    <Item name=\"key\"><State name=\"normal\" image=\"room/key\"/><State name=\"taken\"/></Item>\n"
           "    <Item name=\"door\" start_state=\"closed\"><State name=\"open\" image=\"room/door\"/>"
           "<State name=\"closed\" image=\"room/door\"/></Item>\n" +
           items + "  </Field>\n</Scene>\n";
}

class SceneEditor : public QuestTest::ProfileFixture
{
protected:
    void SetUp() override
    {
        ProfileFixture::SetUp();
        mFonts = std::make_unique<EditorTest::EditorFonts>();
        WriteScene("ed_room", RoomXml(), "ed_room");
        WriteScene("ed_other", RoomXml(), "ed_room");
        std::filesystem::remove_all(mUserDir + "/editor");
        mEditors = QstGameControllerSceneEditor::Instance();
        mScreen.CreateBlank(W, H);
        mManager = std::make_unique<WidgetManager>(&mHost);
        mManager->mScreenImage = &mScreen;
        mManager->mWidth = W;
        mManager->mHeight = H;
        mManager->mLogicalRect = Rect(0, 0, W, H);
        mManager->mWindowRect = Rect(0, 0, W, H);
        mHost.SetWidgetManager(mManager.get());
        mSavedHost = GetWidgetHost();
        SetWidgetHost(&mHost);
    }
    void TearDown() override
    {
        SceneEditorWindow::CloseOpen();
        mHost.SweepDeferredDeletes();
        QstGameControllerSceneEditor::DestroyInstance();
        mManager.reset();
        SetWidgetHost(mSavedHost);
        mFonts.reset();
        ProfileFixture::TearDown();
    }
    std::string EditorFile() const { return mUserDir + "/editor/scenes.ini"; }
    SceneEditorWindow* OpenWindow(const std::string& scene = "ed_room")
    {
        SceneEditorWindow* window = SceneEditorWindow::Open(scene, mManager.get(), Rect(0, 0, W, H));
        EXPECT_NE(window, nullptr);
        return window;
    }
    void DrawAll()
    {
        uint32_t* pixels = mScreen.GetPixels();
        std::fill(pixels, pixels + W * H, 0xFF000000u);
        mManager->InvalidateAll();
        mManager->DrawScreen();
    }
    static QstFieldLayer* LayerOf(QstScene* scene, const std::string& item)
    {
        QstItem* found = scene->FindItem(item);
        for (QstFieldLayer* layer : scene->FindField("main")->mLayers)
            if (auto* itemLayer = dynamic_cast<QstFieldItemLayer*>(layer))
                if (itemLayer->mState && itemLayer->mState->mItem == found && layer->IsVisible())
                    return layer;
        return nullptr;
    }
    static Color FrameColour(QstFieldLayer* layer)
    {
        auto* hook = dynamic_cast<DrawAbres*>(layer ? layer->mExtraDraw : nullptr);
        return hook ? hook->mColor : Color(0, 0, 0, 0);
    }

    static constexpr int32_t W = 600;
    static constexpr int32_t H = 700;
    std::unique_ptr<EditorTest::EditorFonts> mFonts;
    QstGameControllerSceneEditor* mEditors = nullptr;
    DefaultWidgetHost mHost;
    WidgetHost* mSavedHost = nullptr;
    MemoryImage mScreen;
    std::unique_ptr<WidgetManager> mManager;
};

} // namespace

TEST_F(SceneEditor, TheCurrentCopyLoadsOnceAndTakesTheCurrentLevelFromTheGame)
{
    mStore->SetCurrentName("ed_room");
    QstScene* game = mStore->GetCurrentScene();
    ASSERT_NE(game, nullptr);
    GameControllerCommon* common = GameControllerCommon::Instance();
    EXPECT_EQ(common->mCurrentLevel, game);

    mEditors->SetCurrentName("ed_room");
    QstSceneEditor* copy = mEditors->GetCurrentEditor();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(static_cast<QstScene*>(copy), game);
    EXPECT_EQ(mStore->mCachedLevel, nullptr);
    EXPECT_EQ(common->mCurrentLevel, static_cast<LevelBase*>(copy));
    EXPECT_EQ(mEditors->GetCurrentEditor(), copy);
    EXPECT_EQ(mEditors->mStore.size(), 1u);

    mEditors->SetCurrentName("ed_other");
    QstSceneEditor* other = mEditors->GetCurrentEditor();
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, copy);
    EXPECT_EQ(other->mName, "ed_other");
    EXPECT_EQ(mEditors->mStore.size(), 2u);
    EXPECT_EQ(common->mCurrentLevel, static_cast<LevelBase*>(other));

    // The copies reach only the editor's own pools.
    EXPECT_EQ(copy->mPool, mEditors->GetPool(copy->GetCluster()));
    EXPECT_TRUE(mStore->mPools.empty() || mStore->mPools.count(copy->GetCluster()) == 0 ||
                mStore->mPools[copy->GetCluster()] != copy->mPool);
}

TEST_F(SceneEditor, SaveStoreWritesOnlyWhileACopyIsCurrent)
{
    mEditors->SetCurrentName("ed_room");
    QstSceneEditor* copy = mEditors->GetCurrentEditor();
    copy->FindItem("key")->SetState("taken", true);
    GameControllerCommon::Instance()->ReleaseCurrentLevel();
    mEditors->SaveStore();
    EXPECT_FALSE(std::filesystem::exists(EditorFile()));

    mEditors->GetCurrentEditor();
    mEditors->SaveStore();
    ASSERT_TRUE(std::filesystem::exists(EditorFile()));
    IniDocument<char> document;
    ASSERT_TRUE(IniDocument<char>::LoadFile(EditorFile().c_str(), document));
    EXPECT_TRUE(document.HasKey("Scenes", "ed_room"));
    // No temporary file stays beside it.
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(mUserDir + "/editor"))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST_F(SceneEditor, ClosingTheProfileKeepsThePlayersStateAndWritesTheEditorFile)
{
    // Progress of the player in the scene, written as the game writes it.
    mStore->SetCurrentName("ed_room");
    QstScene* game = mStore->GetCurrentScene();
    game->FindItem("door")->SetState("open", true);
    game->SaveState();
    ReloadProfile();
    const std::string before = Value("Scenes", "ed_room");
    ASSERT_NE(before.find("open"), std::string::npos);

    SceneEditorWindow* window = OpenWindow();
    QstSceneEditor* copy = window->mScene;
    // A layer moved, an item renamed, another item's state changed in the copy.
    window->SelectLayer(LayerOf(copy, "key"));
    window->mSelection.mFirstLayer->mLayer->mX += 25;
    window->SelectItem(copy->FindItem("m03"));
    ASSERT_TRUE(window->RenameSelected("lantern"));
    copy->FindItem("m05")->SetState("used", true);
    const std::string copyState = copy->SaveStateXml();
    SceneEditorWindow::CloseOpen();
    mHost.SweepDeferredDeletes();

    GameControllerCommon::Instance()->CloseProfile();
    ReloadProfile();
    EXPECT_EQ(Value("Scenes", "ed_room"), before);

    IniDocument<char> document;
    ASSERT_TRUE(IniDocument<char>::LoadFile(EditorFile().c_str(), document));
    ASSERT_TRUE(document.HasKey("Scenes", "ed_room"));
    const std::string saved = *document.Find("Scenes", "ed_room").value;
    EXPECT_EQ(saved, copyState);
    // Read back through the game's reader into a fresh copy of the scene: the same state.
    QstSceneEditor fresh("ed_room");
    fresh.Init();
    EXPECT_TRUE(fresh.LoadStateXml(saved));
    EXPECT_EQ(fresh.SaveStateXml(), copyState);
}

TEST_F(SceneEditor, OpeningAndClosingHandsTheCurrentLevelOverAndBack)
{
    mStore->SetCurrentName("ed_room");
    QstScene* game = mStore->GetCurrentScene();
    SceneEditorWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->mScene->mWindow, window);
    EXPECT_EQ(GameControllerCommon::Instance()->mCurrentLevel, static_cast<LevelBase*>(window->mScene));
    QstSceneEditor* copy = window->mScene;
    SceneEditorWindow::CloseOpen();
    EXPECT_EQ(copy->mWindow, nullptr);
    EXPECT_EQ(GameControllerCommon::Instance()->mCurrentLevel, static_cast<LevelBase*>(game));
    EXPECT_EQ(SceneEditorWindow::GetOpen(), nullptr);
}

TEST_F(SceneEditor, ARenameSortsTheListSelectsTheNameAndScrollsItIntoView)
{
    SceneEditorWindow* window = OpenWindow();
    EditorItemList* list = window->mItemList;
    ASSERT_EQ(list->mLines.size(), 14u);
    EXPECT_EQ(list->mLines.front(), L"door");
    ASSERT_LT(list->mScrollBar->mPageSize, list->mScrollBar->mMaximum);

    // Below the visible part: the renamed line becomes the last visible one.
    window->SelectItem(window->mScene->FindItem("door"));
    EXPECT_EQ(list->GetTopLine(), 0);
    ASSERT_TRUE(window->RenameSelected("zz_door"));
    EXPECT_EQ(list->mLines.back(), L"zz_door");
    EXPECT_EQ(list->mSelectedIndex, 13);
    EXPECT_EQ(list->GetTopLine(), 14 - SceneEditorWindow::kItemLines);

    // Above it: the first visible one.
    window->SelectItem(window->mScene->FindItem("m12"));
    ASSERT_TRUE(window->RenameSelected("a_bell"));
    EXPECT_EQ(list->mLines.front(), L"a_bell");
    EXPECT_EQ(list->mSelectedIndex, 0);
    EXPECT_EQ(list->GetTopLine(), 0);
    EXPECT_TRUE(std::is_sorted(list->mLines.begin(), list->mLines.end()));

    // A taken name changes nothing.
    EXPECT_FALSE(window->RenameSelected("key"));
    EXPECT_NE(window->mScene->FindItem("a_bell"), nullptr);
}

TEST_F(SceneEditor, ReplacingALayerClearsOnlyTheWindowsOwnSelection)
{
    SceneEditorWindow* window = OpenWindow();
    QstSceneEditor* copy = window->mScene;
    window->SelectLayer(LayerOf(copy, "key"));
    ASSERT_NE(window->mSelection.mObject, nullptr);

    // Another copy whose window pointer names this window: not its scene, nothing happens.
    mEditors->SetCurrentName("ed_other");
    QstSceneEditor* other = mEditors->GetCurrentEditor();
    other->mWindow = window;
    other->ReplaceLayer(nullptr, nullptr);
    EXPECT_NE(window->mSelection.mObject, nullptr);
    other->mWindow = nullptr;

    QstFieldLayer* key = window->mSelection.mFirstLayer;
    copy->ReplaceLayer(nullptr, nullptr);
    EXPECT_EQ(window->mSelection.mObject, nullptr);
    EXPECT_EQ(key->mExtraDraw, nullptr);
}

TEST_F(SceneEditor, OutlinesTakeTheirColoursFromSelectionAndTracking)
{
    SceneEditorWindow* window = OpenWindow();
    QstSceneEditor* copy = window->mScene;
    QstFieldLayer* key = LayerOf(copy, "key");
    QstFieldLayer* door = LayerOf(copy, "door");
    ASSERT_TRUE(key && door);

    window->SelectLayer(key);
    EXPECT_EQ(FrameColour(key), Color(0xFA, 0x55, 0x55, 255));
    window->PinSelection();
    EXPECT_EQ(FrameColour(key), Color(0xF2, 0x22, 0x22, 255));
    window->SelectLayer(door);
    EXPECT_EQ(FrameColour(key), Color(255, 255, 255, 255));
    EXPECT_EQ(FrameColour(door), Color(0xFA, 0x55, 0x55, 255));

    // In pixels: one pixel outside a layer's left edge, the layer's picture is added twice (the
    // two left-shifted passes) in the frame's colour onto what lies beneath.
    QstField* main = copy->FindField("main");
    auto outside = [&](QstFieldLayer* layer) {
        DrawAll();
        RectF bounds;
        layer->GetBounds(bounds);
        return mScreen.GetPixelAt(static_cast<int32_t>(bounds.mX) + main->mX - 1,
                                  static_cast<int32_t>(bounds.mY + bounds.mHeight / 2) + main->mY);
    };
    // The door's green and the background's green as the generated layer set holds them.
    const int32_t green = 0xFD;
    auto expectedGreen = [&](int32_t frame) { return std::min(0xFF, 0x3F + 2 * (green * frame / 255)); };
    EXPECT_NEAR(static_cast<int>(outside(door) >> 8 & 0xFF), expectedGreen(0x55), 2);
    window->PinSelection();
    EXPECT_NEAR(static_cast<int>(outside(door) >> 8 & 0xFF), expectedGreen(0x22), 2);
    // The key, tracked and no longer selected, in white: its red saturates, nothing else is added.
    const uint32_t keyEdge = outside(key);
    EXPECT_EQ(keyEdge >> 16 & 0xFF, 0xFFu);
    EXPECT_EQ(keyEdge >> 8 & 0xFF, 0x3Fu);
}

TEST_F(SceneEditor, TheLayerRowsAreBoundToTheCopysLayer)
{
    SceneEditorWindow* window = OpenWindow();
    QstSceneEditor* copy = window->mScene;
    QstFieldLayer* key = LayerOf(copy, "key");
    // A click on the layer in the copy selects it and runs no item action.
    RectF bounds;
    key->GetBounds(bounds);
    QstField* main = copy->FindField("main");
    mManager->OnMouseMove(static_cast<int32_t>(bounds.mX) + main->mX + 3,
                          static_cast<int32_t>(bounds.mY) + main->mY + 3);
    mManager->OnMouseDown(static_cast<int32_t>(bounds.mX) + main->mX + 3,
                          static_cast<int32_t>(bounds.mY) + main->mY + 3, CLICK_LEFT);
    mManager->OnMouseUp(static_cast<int32_t>(bounds.mX) + main->mX + 3,
                        static_cast<int32_t>(bounds.mY) + main->mY + 3, CLICK_LEFT);
    ASSERT_EQ(window->mSelection.mFirstLayer, key);
    EXPECT_EQ(copy->FindItem("key")->mCurrentState->mName, "normal");

    // X, Y, the framed heading, the "Layer data" block.
    PropertyBase* panel = window->mPanel;
    ASSERT_GE(panel->mRows.size(), 4u);
    auto* xRow = dynamic_cast<LabeledProp*>(panel->mRows[0]);
    ASSERT_NE(xRow, nullptr);
    auto* xField = dynamic_cast<NumProp<float, 0>*>(xRow->mValue);
    ASSERT_NE(xField, nullptr);
    EXPECT_EQ(xField->mBound, &key->mLayer->mX);
    // The framed heading names the layer's kind; the layer data's rows are the block's: the psd's
    // name, width and height, the two switches, the colour and the list of psd layers.
    ASSERT_EQ(panel->mRows.size(), 4u);
    ASSERT_EQ(panel->mRows[2]->mRows.size(), 1u);
    auto* heading = dynamic_cast<TextProp*>(panel->mRows[2]->mRows[0]);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->mText, L"Image layer");
    auto* block = dynamic_cast<PropertyBlock*>(panel->mRows[3]);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->mTitle, L"Layer data");
    ASSERT_EQ(block->mRows.size(), 7u);
    EXPECT_NE(dynamic_cast<LayerListProp*>(block->mRows.back()), nullptr);
    // The image kind lists the copy's psd layers, the split folder as two groups.
    std::function<LayerListProp*(PropertyBase*)> findList = [&](PropertyBase* row) -> LayerListProp* {
        if (auto* list = dynamic_cast<LayerListProp*>(row))
            return list;
        for (PropertyBase* child : row->mRows)
            if (LayerListProp* list = findList(child))
                return list;
        return nullptr;
    };
    LayerListProp* list = findList(panel);
    ASSERT_NE(list, nullptr);
    auto* deco = dynamic_cast<LayerListPropRoutines::Group*>(list->mRoot->mElements.rbegin()->second);
    ASSERT_NE(deco, nullptr);
    std::vector<std::wstring> names;
    for (auto& [depth, elem] : deco->mElements)
        names.push_back(elem->mName);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"pins", L"labels", L"pins"}));

    // Typing a new X moves the layer.
    const Point at = xField->mEdit->GetScreenPosition();
    mManager->OnMouseMove(at.mX + 3, at.mY + 3);
    mManager->OnMouseDown(at.mX + 3, at.mY + 3, CLICK_LEFT);
    mManager->OnMouseUp(at.mX + 3, at.mY + 3, CLICK_LEFT);
    xField->mEdit->ReplaceText(L"", true);
    for (wchar_t c : std::wstring(L"77")) {
        mManager->OnKeyDown(c);
        mManager->mLastTypedChar = static_cast<char16_t>(c);
        mManager->OnKeyChar(static_cast<char16_t>(c));
        mManager->OnKeyUp(c);
    }
    mManager->OnKeyDown(13);
    mManager->OnKeyChar(13);
    mManager->OnKeyUp(13);
    EXPECT_EQ(key->mLayer->mX, 77.0f);
}

TEST_F(SceneEditor, TheColumnKeepsTheKeysWhileTheScenesUpdate)
{
    // The game's scene on the screen, as the board holds it: it takes the keys.
    mStore->SetCurrentName("ed_room");
    QstScene* game = mStore->GetCurrentScene();
    ASSERT_NE(game, nullptr);
    game->SetBounds(0, 0, W, H);
    mManager->AddChild(game);
    ASSERT_EQ(mManager->mFocusWidget, game);

    SceneEditorWindow* window = OpenWindow();
    QstSceneEditor* copy = window->mScene;
    window->SelectItem(copy->FindItem("key"));
    auto* nameRow = dynamic_cast<LabeledProp*>(window->mItemsBlock->mRows.back());
    ASSERT_NE(nameRow, nullptr);
    auto* nameProp = dynamic_cast<EditProp*>(nameRow->mValue);
    ASSERT_NE(nameProp, nullptr);
    EditWidget* name = nameProp->mEdit;
    const Point at = name->GetScreenPosition();
    mManager->OnMouseMove(at.mX + 3, at.mY + 3);
    mManager->OnMouseDown(at.mX + 3, at.mY + 3, CLICK_LEFT);
    mManager->OnMouseUp(at.mX + 3, at.mY + 3, CLICK_LEFT);
    // The game's scene updates between the keys, as its board runs it.
    auto type = [&](wchar_t c) {
        mManager->UpdateFrame();
        game->Update(0.01f);
        mManager->OnKeyDown(c);
        mManager->mLastTypedChar = static_cast<char16_t>(c);
        mManager->OnKeyChar(static_cast<char16_t>(c));
        mManager->OnKeyUp(c);
    };
    name->ReplaceText(L"", true);
    for (wchar_t c : std::wstring(L"lamp\r"))
        type(c);
    EXPECT_NE(copy->FindItem("lamp"), nullptr);
    EXPECT_EQ(copy->FindItem("key"), nullptr);
    EXPECT_NE(game->FindItem("key"), nullptr);
    EXPECT_EQ(mManager->mFocusWidget, name);

    // Closed: the game's scene takes the keys again, also after an update.
    SceneEditorWindow::CloseOpen();
    mHost.SweepDeferredDeletes();
    mManager->UpdateFrame();
    game->Update(0.01f);
    EXPECT_EQ(mManager->mFocusWidget, game);
    EXPECT_EQ(game->mFlagsRemove & (WIDGETFLAG_FOCUS | WIDGETFLAG_MOUSE), 0u);
    mManager->RemoveChild(game);
}

TEST_F(SceneEditor, TheColumnHidesTheCopyBehindIt)
{
    // A window so narrow that the copy's 200 px field reaches far under the column.
    constexpr int32_t kWidth = 400;
    SceneEditorWindow* window = SceneEditorWindow::Open("ed_room", mManager.get(), Rect(0, 0, kWidth, H));
    ASSERT_NE(window, nullptr);
    const int32_t left = kWidth - SceneEditorWindow::kColumnWidth;
    ASSERT_LT(left, 200);
    DrawAll();
    // The room's back as the copy draws it, left of the column.
    const uint32_t back = mScreen.GetPixelAt(left - 5, 100);
    ASSERT_NE(back, 0xFF000000u);
    int shown = 0;
    for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = left; x < 200; ++x)
            shown += mScreen.GetPixelAt(x, y) == back ? 1 : 0;
    EXPECT_EQ(shown, 0) << "pixels of the copy's back in the column";
    // The column's own grey where no row is: its right edge below the rows.
    EXPECT_EQ(mScreen.GetPixelAt(kWidth - 1, H - 1), 0xFFDDDDDDu);
}
