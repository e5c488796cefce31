// What the popup field tests share: the room scene (data/scenes/qf_popup.xml over the generated
// layer set qf_popup) with the shared frame layout installed, its "main" field shown and placed in
// the application's widget manager, actions with chosen cursor kinds given to item states, and a
// recorder of the faces the field asks of the avatar.
#pragma once

#include "SceneTestSupport.h"

#include "src/game/ground/GameControllerCommon.h"
#include "src/game/quest/AvatarFaceRequest.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"

#include "framework/widgets/WidgetManager.h"

#include <functional>

namespace QuestTest {

// A probe that also names the scene an exit leads to, and may act when an action is made.
class KeyedProbe : public ProbeAction
{
public:
    KeyedProbe(const std::string& name, Pavo::EQstCursorType kind, const std::string& textKey = "")
        : ProbeAction(name, kind), mTextKey(textKey)
    {
    }
    Pavo::EQstCursorType GetCursorType(Pavo::QstActor* actor, std::string* text, bool* conditional,
                                       std::string* textKey) override
    {
        if (textKey)
            *textKey = mTextKey;
        return ProbeAction::GetCursorType(actor, text, conditional, textKey);
    }
    Pavo::QstAction* CreateAction(Pavo::QstActor* actor, Pavo::QstItem* item,
                                  const Pavo::QstActionCreator& creator) override
    {
        if (mOnCreate)
            mOnCreate();
        return ProbeAction::CreateAction(actor, item, creator);
    }
    std::string mTextKey;
    std::function<void()> mOnCreate;
};

class FaceRecorder : public Pavo::AvatarFaceRequest
{
public:
    void RequestFace(int32_t outcome) override { mFaces.push_back(outcome); }
    std::vector<int32_t> mFaces;
};

class QfFieldFixture : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        InstallFrameLayout();
    }
    void TearDown() override
    {
        if (mScene && mScene->mParent)
            mScene->mParent->RemoveChild(mScene);
        mApp->SweepDeferredDeletes();
        mScenes.clear();
        Pavo::GameControllerCommon::Instance()->FreeSharedLayouts();
        std::filesystem::remove_all(ScratchDir() + "/data/gui");
        SceneFixture::TearDown();
    }
    static void InstallFrameLayout()
    {
        const std::filesystem::path to = std::filesystem::path(ScratchDir()) / "data" / "gui" / "ramka";
        std::filesystem::remove_all(to);
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy(LayerSet("ramka"), to, std::filesystem::copy_options::recursive);
        Pavo::GameControllerCommon::Instance()->LoadSharedLayouts();
    }
    static std::string RoomXml()
    {
        std::ifstream in(std::string(PAVO_TEST_DATA) + "/scenes/qf_popup.xml", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The room loaded and prepared as the store does, on screen over the whole application, with
    // "main" open as its base view.
    Pavo::QstField* LoadRoom()
    {
        WriteScene("qf_popup", RoomXml(), "qf_popup");
        mScene = MakeScene("qf_popup");
        mScene->mAvatar = &mFaces;
        mScene->SetBounds(0, 0, mApp->mWidth, mApp->mHeight);
        mApp->mWidgetManager->AddChild(mScene);
        mScene->Prepare();
        mMain = mScene->FindField("main");
        EXPECT_EQ(mScene->mFieldStack, std::vector<Pavo::QstField*>{mMain});
        return mMain;
    }
    // Opened over the stack as a popup and faded in.
    Pavo::QstField* OpenPopup(const std::string& name)
    {
        Pavo::QstField* field = mScene->OpenField(name, true);
        EXPECT_NE(field, nullptr) << name;
        for (int i = 0; field && i < 100 && field->mOpenProgress != 1.0f; ++i)
            field->Update(0.01f);
        return field;
    }
    Pavo::QstItemState* State(const std::string& item, const std::string& state = "")
    {
        Pavo::QstItem* found = mScene->FindItem(item);
        EXPECT_NE(found, nullptr) << item;
        return found ? found->FindState(state) : nullptr;
    }
    // The state's click runs a new probe of the given kind.
    KeyedProbe* GiveClick(const std::string& item, Pavo::EQstCursorType kind, const std::string& textKey = "")
    {
        auto* probe = new KeyedProbe("qf." + item + ".click", kind, textKey);
        mScene->AddActionData(probe);
        State(item)->mOnClickAction = probe->mName;
        return probe;
    }
    // The held item's state gains a use on the target item's state.
    KeyedProbe* GiveUse(const std::string& held, const std::string& target, const std::string& targetState,
                        Pavo::EQstCursorType kind = Pavo::CursorAction)
    {
        auto* probe = new KeyedProbe("qf." + held + ".use." + target, kind);
        mScene->AddActionData(probe);
        Pavo::QstItemState::OnUseRecord use;
        use.mActionName = probe->mName;
        use.mTargetItem = mScene->FindItem(target)->mFullName;
        use.mTargetState = targetState;
        Pavo::QstItem* heldItem = mScene->FindItem(held);
        heldItem->mCurrentState->mOnUse.push_back(use);
        return probe;
    }
    // The centre of the item's first layer, in field coordinates.
    Pavo::Point Centre(const std::string& item)
    {
        Pavo::QstFieldItemLayer* layer = State(item)->mLayers.at(0);
        Pavo::RectF bounds;
        layer->GetBounds(bounds);
        return Pavo::Point(static_cast<int32_t>(bounds.mX + bounds.mWidth / 2),
                           static_cast<int32_t>(bounds.mY + bounds.mHeight / 2));
    }
    // Field point to screen point.
    Pavo::Point Screen(Pavo::QstField* field, const Pavo::Point& p)
    {
        return Pavo::Point(field->mX + p.mX, field->mY + p.mY);
    }
    void MoveTo(Pavo::QstField* field, const Pavo::Point& p)
    {
        const Pavo::Point s = Screen(field, p);
        mApp->mWidgetManager->OnMouseMove(s.mX, s.mY);
    }
    void Click(Pavo::QstField* field, const Pavo::Point& p)
    {
        const Pavo::Point s = Screen(field, p);
        mApp->mWidgetManager->OnMouseMove(s.mX, s.mY);
        mApp->mWidgetManager->OnMouseDown(s.mX, s.mY, 1);
        mApp->mWidgetManager->OnMouseUp(s.mX, s.mY, 1);
    }
    // Centre of a placed button face, in field coordinates.
    static Pavo::Point ButtonPoint(const Pavo::FieldButton* button)
    {
        return Pavo::Point(button->mX + button->mWidth / 2, button->mY + button->mHeight / 2);
    }

    Pavo::QstScene* mScene = nullptr;
    Pavo::QstField* mMain = nullptr;
    FaceRecorder mFaces;
};

} // namespace QuestTest
