// A field's life: bounds fixed at its first showing, the open and close fades stepped per update
// with the close notice on the very update the fade ends, the backdrop's callback and fade-out,
// the close lock, visible groups set in play and saved and loaded through the profile element, and
// particle widgets attached to the field whichever of the two goes first.
#include "QfFieldFixture.h"

#include "src/game/ground/PopInAnimation.h"

#include "framework/graphics/Graphics.h"
#include "framework/particles/ParticlesCommon.h"
#include "framework/particles/ParticlesWidget.h"
#include "framework/widgets/DarkBack.h"

using namespace Pavo;
using namespace QuestTest;

namespace {

using FieldLifecycleTest = QfFieldFixture;

// An effect that ends when told; counts its updates.
class TestEffect : public ParticlesCommon
{
public:
    void StartAt(const Vector2F&) override {}
    void Start() override {}
    void StopEmitting() override {}
    void MoveTo(const Vector2F&, bool) override {}
    void Rewind(float) override {}
    void SetLooping(bool) override {}
    void Draw(Graphics*) override {}
    void Update(float) override {}
    bool IsFinished() override { return mFinished; }
    bool IsBuiltInEngine() override { return true; }
    bool mFinished = false;
};

// The saved element of a field as the scene store writes it, as text.
std::string Saved(QstField* field)
{
    TiXmlElement root("Scene");
    ErrorRecorder errors;
    QstXmlElement rootElement(&root, errors.Handler());
    QstXmlElement element(&rootElement, "Field");
    field->SaveState(&element);
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    root.Accept(&printer);
    return printer.CStr();
}

} // namespace

TEST_F(FieldLifecycleTest, BoundsAreTheLayersWithMarginsFixedOnce)
{
    WriteScene("qf_popup", RoomXml(), "qf_popup");
    mScene = MakeScene("qf_popup");
    QstField* field = mScene->FindField("main");
    const Rect unshown = field->GetBounds();
    field->OnShow();
    // The room's layers span 0,0 to 200,120; margins 20 each side, 25 + the frame's 10 above and
    // 25 + 12 below.
    EXPECT_EQ(field->GetBounds(), Rect(-20, -35, 241, 193));
    EXPECT_EQ(field->GetContentRect(), Rect(20, 35, 201, 121));
    // Layers are now field-relative, and know their field.
    for (QstFieldLayer* layer : field->mLayers)
        EXPECT_EQ(layer->mField, field);
    EXPECT_EQ(State("key")->mLayers[0]->mLayer->mX, 40.0f);
    // A layer that moves later does not change the field.
    State("key")->mLayers[0]->mLayer->mX = 400;
    field->OnShow();
    EXPECT_EQ(field->GetBounds(), Rect(-20, -35, 241, 193));
    EXPECT_EQ(State("key")->mLayers[0]->mLayer->mX, 400.0f);

    // A field whose layers all ignore the bounds keeps the default bounds, as one without layers.
    QstField* drawer = mScene->FindField("drawer");
    ASSERT_EQ(drawer->mLayers.size(), 2u);
    // Only the knob's item layer stays, and it ignores the bounds.
    std::unique_ptr<QstFieldLayer> back(drawer->mLayers[0]);
    ASSERT_EQ(dynamic_cast<QstFieldItemLayer*>(back.get()), nullptr);
    drawer->mLayers.erase(drawer->mLayers.begin());
    State("knob")->mIgnoreBounds = true;
    drawer->OnShow();
    EXPECT_EQ(drawer->GetBounds(), unshown);
    EXPECT_EQ(State("knob")->mLayers[0]->mLayer->mX, 310.0f);
    QstField empty(mScene, &mScene->mLayerSet);
    empty.OnShow();
    EXPECT_EQ(empty.GetBounds(), unshown);
    // Such a field still opens, draws and closes.
    MemoryImage screen;
    Fill(screen, 64, 48, 0xFF000000);
    Graphics g(&screen);
    drawer->OnOpen();
    drawer->Draw(g);
    drawer->DrawAfterChildren(g);
    drawer->Close();
    for (int i = 0; i < 100 && !drawer->mClosed; ++i)
        drawer->Update(0.01f);
    EXPECT_TRUE(drawer->mClosed);
}

TEST_F(FieldLifecycleTest, OpenAndCloseStepPerUpdateAndNotifyOnTheLastStep)
{
    LoadRoom();
    QstField* field = mScene->OpenField("drawer", true);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->mOpenProgress, 0.0f);
    // 0.03 per update whatever dt is: 33 steps to 0.99, then it snaps.
    int updates = 0;
    while (field->mOpenProgress != 1.0f && updates < 100) {
        field->Update(updates % 2 ? 0.5f : 0.001f);
        ++updates;
    }
    EXPECT_EQ(updates, 34);
    EXPECT_FALSE(field->mClosed);

    field->Close();
    float previous = field->mOpenProgress;
    updates = 0;
    while (!field->mClosed && updates < 100) {
        previous = field->mOpenProgress;
        field->Update(0.01f);
        ++updates;
        if (!field->mClosed) {
            EXPECT_GT(field->mOpenProgress, 0.0f);
        }
    }
    EXPECT_EQ(updates, 34);
    EXPECT_GT(previous, 0.0f);
    EXPECT_EQ(field->mOpenProgress, 0.0f);
    // Notified: off the scene widget.
    EXPECT_EQ(field->mParent, nullptr);
    // Opening again clears the flag.
    field->OnOpen();
    EXPECT_FALSE(field->mClosed);
}

TEST_F(FieldLifecycleTest, BackdropClosesTheFieldAndFadesAway)
{
    LoadRoom();
    QstField* field = OpenPopup("drawer");
    DarkBack* backdrop = field->mBackdrop;
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(backdrop->mCloseCallback.IsBound());
    backdrop->mCloseCallback();
    EXPECT_EQ(field->mOpenTarget, 0.0f);
    EXPECT_EQ(field->mBackdrop, nullptr);
    EXPECT_EQ(backdrop->mTargetFraction, 0.0f);
    EXPECT_TRUE(backdrop->mRemoveWhenHidden);
    EXPECT_FALSE(backdrop->mCloseCallback.IsBound());
    for (int i = 0; i < 200 && std::count(mScene->mFieldStack.begin(), mScene->mFieldStack.end(), field); ++i)
        mScene->Update(0.01f);
    EXPECT_EQ(mScene->mFieldStack.size(), 1u);

    // A field locked against closing gives its backdrop no callback, even when opened again.
    field->DisableClose();
    field = OpenPopup("drawer");
    ASSERT_NE(field->mBackdrop, nullptr);
    EXPECT_FALSE(field->mBackdrop->mCloseCallback.IsBound());
    EXPECT_FALSE(field->mClosable);
    EXPECT_EQ(field->mButtons[0]->mShowFraction, 0.0f);
    field->OnKeyDown(27);
    EXPECT_EQ(field->mOpenTarget, 1.0f);
}

TEST_F(FieldLifecycleTest, AttachedParticleWidgetsNeverDangle)
{
    QstField* field = LoadRoom();
    // The field closes first: the widget is dismissed once and deleted later.
    auto* first = new ParticlesWidget(new TestEffect(), field);
    field->AddChild(first);
    field->AddParticlesWidget(first);
    EXPECT_EQ(first->mOwner, field);
    field->Close();
    for (int i = 0; i < 100 && !field->mClosed; ++i)
        field->Update(0.01f);
    EXPECT_TRUE(field->mClosed);
    EXPECT_TRUE(first->mDismissed);
    EXPECT_EQ(first->mParent, nullptr);
    EXPECT_TRUE(field->GetParticlesWidgets().empty());
    mApp->SweepDeferredDeletes();

    // The widget ends first: it leaves the set, and closing the field later touches nothing.
    field->OnOpen();
    auto* effect = new TestEffect();
    auto* second = new ParticlesWidget(effect, field);
    field->AddChild(second);
    field->AddParticlesWidget(second);
    effect->mFinished = true;
    second->Update();
    EXPECT_TRUE(second->mDismissed);
    mApp->SweepDeferredDeletes();
    EXPECT_TRUE(field->GetParticlesWidgets().empty());
    field->Close();
    for (int i = 0; i < 100 && !field->mClosed; ++i)
        field->Update(0.01f);
    EXPECT_TRUE(field->mClosed);

    // The field goes while a widget of it still lives elsewhere: the widget draws untinted.
    auto* orphan = new ParticlesWidget(new TestEffect(), nullptr);
    {
        QstField temporary(mScene, &mScene->mLayerSet);
        orphan->mOwner = &temporary;
        temporary.AddParticlesWidget(orphan);
    }
    EXPECT_EQ(orphan->mOwner, nullptr);
    delete orphan;
}

TEST_F(FieldLifecycleTest, AppearColourFollowsTheSceneAndTheFade)
{
    QstField* field = LoadRoom();
    EXPECT_EQ(field->GetAppearColor(), Color(255, 255, 255, 255));
    mScene->mColor = Color(255, 128, 0, 255);
    field->mOpenProgress = 0.5f;
    EXPECT_EQ(field->GetAppearColor(), Color::Modulate(Color(255, 128, 0, 255), PopInColor(0.5f)));
}

TEST_F(FieldLifecycleTest, VisibleGroupsInPlayAndTheirSavedState)
{
    QstField* field = LoadRoom();
    QstField::VisibleGroup& dust = field->mVisibleGroups.at("dust");
    ASSERT_EQ(dust.mLayers.size(), 2u);
    QstLayerData* a = dust.mLayers[0]->mLayer->mData;
    QstLayerData* b = dust.mLayers[1]->mLayer->mData;
    // Nothing differs: nothing is written.
    EXPECT_EQ(Saved(field), "<Scene />");

    field->SetGroupVisible("dust", false, true);
    EXPECT_FALSE(a->mGroupVisible);
    EXPECT_FALSE(b->mGroupVisible);
    EXPECT_EQ(dust.mLayers[0]->mLayer->mAlpha, 0.0f);
    field->SetGroupVisible("none such", true, true);
    // One layer back on: the exception is written.
    b->mGroupVisible = true;
    const std::string saved = Saved(field);
    EXPECT_EQ(saved, "<Scene><Field><VisibleGroup name=\"dust\" is_visible=\"0\" exception=\"" + b->GetName() +
                         "\" /></Field></Scene>");

    // Loaded into a fresh room: the group and its exception, at once.
    field->DisableClose();
    const std::string locked = Saved(field);
    EXPECT_NE(locked.find("CloseHidden=\"1\""), std::string::npos);
    mApp->mWidgetManager->RemoveChild(mScene);
    mScenes.clear();
    QstField* fresh = LoadRoom();
    TiXmlDocument doc;
    doc.Parse(locked.c_str());
    ErrorRecorder errors;
    QstXmlElement root(doc.RootElement(), errors.Handler());
    QstXmlElement element(doc.RootElement()->FirstChildElement("Field"), root);
    EXPECT_TRUE(fresh->LoadState(&element));
    EXPECT_TRUE(errors.mErrors.empty());
    QstField::VisibleGroup& freshDust = fresh->mVisibleGroups.at("dust");
    EXPECT_FALSE(freshDust.mVisible);
    EXPECT_FALSE(freshDust.mLayers[0]->mLayer->mData->mGroupVisible);
    EXPECT_TRUE(freshDust.mLayers[1]->mLayer->mData->mGroupVisible);
    EXPECT_EQ(freshDust.mLayers[0]->mLayer->mAlpha, 0.0f);
    EXPECT_EQ(freshDust.mLayers[1]->mLayer->mAlpha, 1.0f);
    EXPECT_TRUE(fresh->mCloseDisabled);
    EXPECT_FALSE(fresh->mClosable);
    EXPECT_EQ(Saved(fresh), locked);
    // The group set in play overrides the exceptions.
    fresh->SetGroupVisible("dust", true, true);
    EXPECT_TRUE(freshDust.mLayers[0]->mLayer->mData->mGroupVisible);
}

TEST_F(FieldLifecycleTest, LoadStateCarriesAnUnknownGroupAndStopsAtADamagedOne)
{
    QstField* field = LoadRoom();
    struct Case
    {
        const char* xml;
        bool ok;
        std::string error;
        // Whether the "dust" entry after the bad one is applied (it hides the group).
        bool dustHidden;
        size_t carried;
    };
    const Case cases[] = {
        // A group a content update removed: kept for the next save, the others still read.
        {"<Field><VisibleGroup name=\"ghost\" is_visible=\"0\" exception=\"\"/>"
         "<VisibleGroup name=\"dust\" is_visible=\"0\" exception=\"\"/></Field>",
         false, "Try to load from profile visible group that does not exists: \"ghost\"", true, 1},
        // Damaged entries stop the reading.
        {"<Field><VisibleGroup is_visible=\"0\" exception=\"\"/><VisibleGroup name=\"dust\" is_visible=\"0\" "
         "exception=\"\"/></Field>",
         false, "Attribute \"name\" not found", false, 0},
        {"<Field><VisibleGroup name=\"dust\" exception=\"\"/></Field>", false, "Attribute \"is_visible\" not found",
         false, 0},
        {"<Field><VisibleGroup name=\"dust\" is_visible=\"1\"/></Field>", false, "Attribute \"exception\" not found",
         false, 0},
        {"<Field><VisibleGroup name=\"dust\" is_visible=\"1\" exception=\",,x,\"/></Field>", true, "", false, 0},
        {"<Field/>", true, "", false, 0},
    };
    for (const Case& c : cases) {
        field->SetGroupVisible("dust", true, true);
        TiXmlDocument doc;
        doc.Parse(c.xml);
        ErrorRecorder errors;
        QstXmlElement element(doc.RootElement(), errors.Handler());
        EXPECT_EQ(field->LoadState(&element), c.ok) << c.xml;
        EXPECT_EQ(field->mVisibleGroups.at("dust").mVisible, !c.dustHidden) << c.xml;
        EXPECT_EQ(field->mCarriedGroups.size(), c.carried) << c.xml;
        if (c.ok) {
            EXPECT_TRUE(errors.mErrors.empty()) << c.xml;
            continue;
        }
        ASSERT_EQ(errors.mErrors.size(), 1u) << c.xml;
        EXPECT_EQ(errors.mErrors[0].substr(0, c.error.size()), c.error);
    }
}

TEST_F(FieldLifecycleTest, AFieldWithoutFrameOrButtonsStillWorks)
{
    Pavo::GameControllerCommon::Instance()->FreeSharedLayouts();
    std::filesystem::remove_all(ScratchDir() + "/data/gui");
    LoadRoom();
    QstField* field = OpenPopup("drawer");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->mButtons[0], nullptr);
    EXPECT_EQ(field->mFrameImage, nullptr);
    EXPECT_EQ(field->mOpenProgress, 1.0f);
    MemoryImage screen;
    Fill(screen, 400, 400, 0xFF000000);
    Graphics g(&screen);
    g.mTransX = static_cast<float>(field->mX);
    g.mTransY = static_cast<float>(field->mY);
    field->Draw(g);
    field->DrawAfterChildren(g);
    // The knob shows; the mouse over it and over nothing touches no button.
    EXPECT_NE(screen.GetPixels()[313 * 400 + 313], 0xFF000000u);
    MoveTo(field, Centre("knob"));
    EXPECT_EQ(field->mHoveredButton, -1);
    MoveTo(field, Point(1, 1));
    EXPECT_FALSE(field->IsOnButton(1, 1));
    field->OnKeyDown(27);
    for (int i = 0; i < 100 && !field->mClosed; ++i)
        field->Update(0.01f);
    EXPECT_TRUE(field->mClosed);
}
