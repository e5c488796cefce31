// Fields and the shared layouts they read: the four layouts loaded in order with their images,
// the frame's margins and the buttons' faces, a field without a frame layout or with one missing
// layers, and the field's reading and layer building.
#include "SceneTestSupport.h"

#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldItemLayer.h"

#include "framework/images/Image.h"

using namespace Pavo;
using namespace QuestTest;

namespace {

// Fixture for field tests that install generated layouts under the scratch data/gui folder; each
// test starts without shared layouts, since a field built while layouts remain loaded would not
// log the missing-frame message that FieldsWithoutAFullFrame counts.
class FieldTest : public SceneFixture
{
protected:
    // Frees the shared layouts before deleting the folder their images came from, and only then
    // runs the base teardown.
    void TearDown() override
    {
        GameControllerCommon::Instance()->FreeSharedLayouts();
        std::filesystem::remove_all(ScratchDir() + "/data/gui");
        SceneFixture::TearDown();
    }
    // The generated layout `name` as the shared folder `folder` ("data/gui/<folder>/").
    static void InstallLayout(const std::string& name, const std::string& folder)
    {
        const std::filesystem::path to = std::filesystem::path(ScratchDir()) / "data" / "gui" / folder;
        // Removing the target first makes a second install replace the folder's contents instead
        // of merging with them.
        std::filesystem::remove_all(to);
        // Only the parent is created: copy makes the target folder itself when it copies the
        // generated directory into it.
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy(LayerSet(name), to, std::filesystem::copy_options::recursive);
    }
};

} // namespace

// Frame, notebook (diary), in-game menu and options load in that fixed order; ingamemenu is never
// installed, so a missing folder still gives a layout, only one with zero layers.
TEST_F(FieldTest, SharedLayoutsLoadInOrderWithImages)
{
    InstallLayout("ramka", "ramka");
    InstallLayout("hall", "notebook");
    InstallLayout("ramka_bare", "options");
    GameControllerCommon* controller = GameControllerCommon::Instance();
    // The global pointer and Instance() name the same controller.
    EXPECT_EQ(gGameControllerCommon, controller);
    controller->LoadSharedLayouts();
    GuiLayout* layouts[] = {controller->mFrameLayout, controller->mDiaryLayout, controller->mInGameMenuLayout,
                            controller->mOptionsLayout};
    const char* folders[] = {"data/gui/ramka/", "data/gui/notebook/", "data/gui/ingamemenu/", "data/gui/options/"};
    const size_t counts[] = {9, 8, 0, 2};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(layouts[i], nullptr) << i;
        EXPECT_EQ(layouts[i]->mFolder, folders[i]);
        EXPECT_EQ(layouts[i]->mLayers.size(), counts[i]) << folders[i];
        for (GuiLayer* layer : layouts[i]->mLayers)
            EXPECT_NE(layer->mImage, nullptr) << layer->mName;
    }
    // Freeing clears each layout pointer, so a later load starts over.
    controller->FreeSharedLayouts();
    EXPECT_EQ(controller->mFrameLayout, nullptr);
    EXPECT_EQ(controller->mOptionsLayout, nullptr);
}

// The frame layout sets the margins and both buttons' faces; the comments give the generated
// layers' rectangles.
TEST_F(FieldTest, FrameMarginsAndButtons)
{
    InstallLayout("ramka", "ramka");
    GameControllerCommon::Instance()->LoadSharedLayouts();
    QstScene scene("hall");
    QstField field(&scene, &scene.mLayerSet);
    GuiLayout* frame = GameControllerCommon::Instance()->mFrameLayout;
    // up 100,40 60x10; frame 90,50 200x150; bottom 120,200 40x12.
    EXPECT_EQ(field.mTopMargin, 10);
    EXPECT_EQ(field.mBottomMargin, 12);
    EXPECT_EQ(field.mFrameImage, frame->FindLayer("frame")->mImage);
    FieldButton* close = field.mButtons[0];
    FieldButton* skip = field.mButtons[1];
    ASSERT_NE(close, nullptr);
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(close->mId, QstField::kCloseButtonId);
    EXPECT_EQ(skip->mId, QstField::kSkipButtonId);
    // The field is the close button's listener, so its clicks come back to the field.
    EXPECT_EQ(close->mListener, static_cast<ButtonListener*>(&field));
    // The close faces span 118,198 to 162,214.
    EXPECT_EQ(close->mWidth, 44);
    EXPECT_EQ(close->mHeight, 16);
    EXPECT_EQ(close->mNormal.mImage, frame->FindLayer("bottom")->mImage);
    EXPECT_EQ(close->mIn.mImage, frame->FindLayer("close/close_in")->mImage);
    EXPECT_EQ(close->mAc.mImage, frame->FindLayer("close/close_ac")->mImage);
    EXPECT_EQ(close->mDn.mImage, frame->FindLayer("close/close_dn")->mImage);
    EXPECT_EQ(std::make_pair(close->mNormal.mOffsetX, close->mNormal.mOffsetY), std::make_pair(2, 2));
    EXPECT_EQ(std::make_pair(close->mIn.mOffsetX, close->mIn.mOffsetY), std::make_pair(0, 0));
    EXPECT_EQ(std::make_pair(close->mDn.mOffsetX, close->mDn.mOffsetY), std::make_pair(3, 3));
    EXPECT_EQ(skip->mWidth, 61);
    EXPECT_EQ(skip->mHeight, 11);
    EXPECT_EQ(skip->mNormal.mImage, frame->FindLayer("up")->mImage);
    // Tooltips come from the language table ("???" for the keys this table lacks).
    EXPECT_EQ(close->mTooltip, L"???");
    WriteLang(L"[Interface]\r\nFieldClose=Close\r\nFieldSkip=Skip\r\n");
    QstField named(&scene, &scene.mLayerSet);
    EXPECT_EQ(named.mButtons[0]->mTooltip, L"Close");
    EXPECT_EQ(named.mButtons[1]->mTooltip, L"Skip");

    // Opening shows the close button as the field allows, and the skip button only when asked.
    field.mClosable = false;
    field.OnOpen();
    EXPECT_FALSE(close->mVisible);
    EXPECT_EQ(close->mShowFraction, 0.0f);
    EXPECT_FALSE(skip->mVisible);
    field.mClosable = true;
    field.mSkipShown = true;
    field.OnOpen();
    EXPECT_TRUE(close->mVisible);
    EXPECT_TRUE(skip->mVisible);
    EXPECT_EQ(field.mOpenTarget, 1.0f);
}

// Without any frame layout, each new field logs once and gets no buttons, no frame image and zero
// margins, yet OnOpen still runs with the null buttons.
TEST_F(FieldTest, FieldsWithoutAFullFrame)
{
    QstScene scene("hall");
    {
        const int before = LogCount("Frame layout \"data/gui/ramka/\" not loaded");
        QstField field(&scene, &scene.mLayerSet);
        EXPECT_EQ(LogCount("Frame layout \"data/gui/ramka/\" not loaded"), before + 1);
        EXPECT_EQ(field.mButtons[0], nullptr);
        EXPECT_EQ(field.mButtons[1], nullptr);
        EXPECT_EQ(field.mFrameImage, nullptr);
        EXPECT_EQ(field.mTopMargin, 0);
        EXPECT_EQ(field.mBottomMargin, 0);
        field.OnOpen();
    }
    // This layout lacks "up": one log, no skip button and a top margin of 0, while the close
    // button is built from the bottom layer alone (40 wide, no In face) and the bottom margin
    // stays 12.
    InstallLayout("ramka_bare", "ramka");
    GameControllerCommon::Instance()->LoadSharedLayouts();
    const int before = LogCount("has no layer");
    QstField field(&scene, &scene.mLayerSet);
    EXPECT_EQ(LogCount("has no layer"), before + 1);
    EXPECT_EQ(LogCount("Frame layout \"data/gui/ramka/\" has no layer \"up\""), 1);
    EXPECT_EQ(field.mButtons[1], nullptr);
    ASSERT_NE(field.mButtons[0], nullptr);
    EXPECT_EQ(field.mButtons[0]->mIn.mImage, nullptr);
    EXPECT_EQ(field.mButtons[0]->mWidth, 40);
    EXPECT_EQ(field.mTopMargin, 0);
    EXPECT_EQ(field.mBottomMargin, 12);
    EXPECT_NE(field.mFrameImage, nullptr);

    // Such a field still loads its scene part.
    QstScene* loaded = LoadScene("<Scene ambient_sounds=\"x\"><Field name=\"main\" mask=\"room/\"/></Scene>");
    EXPECT_EQ(loaded->FindField("main")->mLayers.size(), 7u);
    EXPECT_TRUE(Boxes().empty());
}

// Static layers come from the layer set's records by mask; the underscore-prefixed record comes
// out disabled and not mouse-visible, and records at one depth share an order (door and door_open
// both 300).
TEST_F(FieldTest, StaticLayersKeepRecordDepthAndNamingRules)
{
    QstScene* scene = LoadScene("<Scene ambient_sounds=\"x\"><Field name=\"main\" mask=\"room/\">"
                                "<VisibleGroup name=\"doors\" mask=\"room/door\"/></Field>"
                                "<Field name=\"all\" mask=\"\"/></Scene>");
    std::vector<std::string> seen;
    for (QstFieldLayer* layer : scene->FindField("main")->mLayers) {
        QstLayerData* data = layer->mLayer->mData;
        seen.push_back(data->GetName() + "@" + std::to_string(layer->GetOrder()) + (data->mDisabled ? " disabled" : "") +
                       (data->mMouseVisible ? "" : " inert"));
        EXPECT_EQ(dynamic_cast<QstFieldItemLayer*>(layer), nullptr);
        EXPECT_FALSE(layer->IgnoredForBounds());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"room/back@0", "room/key@200", "room/door@300", "room/door_open@300",
                                              "room/doormat@400", "room/_dust_fx@500 disabled inert", "room/exit@600"}));
    // An empty mask covers every record; each field makes its own static layers.
    EXPECT_EQ(scene->FindField("all")->mLayers.size(), 8u);
    EXPECT_NE(scene->FindField("all")->mLayers[0], scene->FindField("main")->mLayers[0]);
    std::vector<std::string> group;
    // The group's mask matches by prefix, so room/doormat joins room/door and room/door_open.
    for (QstFieldLayer* layer : scene->FindField("main")->mVisibleGroups.at("doors").mLayers)
        group.push_back(layer->mLayer->mData->GetName());
    EXPECT_EQ(group, (std::vector<std::string>{"room/door", "room/door_open", "room/doormat"}));

    // Loading follows the layer: shown or forced layers load now, the rest once shown.
    QstFieldLayer* back = scene->FindField("main")->mLayers[0];
    back->Load();
    EXPECT_TRUE(back->mLayer->mData->mLoaded);
    EXPECT_TRUE(back->mLayer->mData->mLoadOnShow);
    RectF bounds;
    back->GetBounds(bounds);
    EXPECT_EQ(bounds, RectF(0, 0, 40, 30));
    EXPECT_TRUE(back->IsVisible());
    back->Unload();
    EXPECT_FALSE(back->mLayer->mData->mLoaded);
    QstFieldLayer* hidden = scene->FindField("main")->mLayers[1];
    hidden->mLayer->SetVisible(false, true);
    hidden->Load();
    EXPECT_FALSE(hidden->mLayer->mData->mLoaded);
    EXPECT_TRUE(hidden->mLayer->mData->mLoadOnShow);
    hidden->mLayer->mData->mForceLoad = true;
    hidden->Load();
    EXPECT_TRUE(hidden->mLayer->mData->mLoaded);
}
