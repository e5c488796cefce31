// The sample content's scenes load as the program would read them: the scene file and its painted
// layer set from the program folder, the particle effects beside them, and no error box.
#include "SceneTestSupport.h"

#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/HintCandidate.h"
#include "framework/particles/EmitterFile.h"
#include "framework/particles/Particles2.h"
#include "framework/particles/ParticlesCommon.h"
#include "src/AmbientSound.h"
#include "src/Lang.h"
#include "framework/graphics/BMFont.h"
#include "framework/resources/ResourceManager.h"
#include "src/game/quest/Layer/QstParticlesLayerData.h"
#include "src/game/quest/actions/QstActionDataAddParticles.h"
#include "src/game/quest/actions/QstActionDataAddPopupField.h"
#include "src/game/quest/actions/QstGameFlow.h"
#include "framework/widgets/WidgetManager.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/GameControllerCommon.h"

#include <array>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <typeinfo>

using namespace Pavo;
using namespace QuestTest;

namespace {

// What the tests copied from the program folder into the process's scratch folder.
std::vector<std::string>& SampleCopies()
{
    static std::vector<std::string> copies;
    return copies;
}

void CopyFromGame(const std::string& relative)
{
    namespace fs = std::filesystem;
    const fs::path to = fs::path(ScratchDir()) / relative;
    fs::remove_all(to);
    fs::create_directories(to.parent_path());
    fs::copy(fs::path(PAVO_GAME_DIR) / relative, to, fs::copy_options::recursive);
    SampleCopies().push_back(relative);
}

// The sample content goes again after each test, so the tests that run after it in the process
// find the scratch folder as they would alone (no shipped particle files before their own, no
// shipped effects or ambient sets, the fixture's language table).
void CopyScene(const std::string& name);

class SampleSceneTest : public SceneFixture
{
protected:
    // A scene of the sample content, copied in, laid out on the game's screen and prepared.
    QstScene* MakeSampleScene(const std::string& name)
    {
        CopyScene(name);
        QstScene* scene = MakeScene(name);
        scene->SetBounds(0, 0, 1024, 768);
        scene->Prepare();
        return scene;
    }

    void TearDown() override
    {
        for (const std::string& relative : SampleCopies())
            if (relative != "res/lang.ini")
                std::filesystem::remove_all(std::filesystem::path(ScratchDir()) / relative);
        SampleCopies().clear();
        WriteLang(L"");
        SceneFixture::TearDown();
    }
};

void CopyScene(const std::string& name)
{
    CopyFromGame("data/scenes/" + name + ".xml");
    CopyFromGame("data/scenes/" + name);
    CopyFromGame("data/particles");
    CopyFromGame("data/ambient");
}

// The shipped English table in place of the fixture's.
void UseShippedLang()
{
    CopyFromGame("res/lang.ini");
    Lang::Instance()->Reload();
}

// Each layer's x, y, and the two numbers after them, from a layer set's "layers.ini".
std::map<std::string, std::array<int, 4>> LayerRects(const std::string& folder)
{
    std::map<std::string, std::array<int, 4>> rects;
    std::ifstream in(std::string(PAVO_GAME_DIR) + "/" + folder + "/layers.ini");
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::array<int, 4> r{};
        std::istringstream(line.substr(equals + 1)) >> r[0] >> r[1] >> r[2] >> r[3];
        rects[line.substr(0, equals)] = r;
    }
    return rects;
}

const char* const kMinigameTypes[] = {"safe",    "buro",      "door_lock", "lock15", "puzzle",
                                      "gorelka", "spy_glass", "musicbox",  "chain",  "mummy"};

} // namespace

// Every scene of the sample game loads as the program reads it: no error box (a painted layer the
// file names and the layer set lacks is one), no lookup that fails, and the fields it should have.
TEST_F(SampleSceneTest, EverySceneLoadsWithItsFields)
{
    const struct
    {
        const char* scene;
        std::vector<std::string> fields;
    } cases[] = {
        {"hall", {"chest", "main"}},
        {"gallery", {"main"}},
        {"workshop",
         {"buro", "chain", "door_lock", "gorelka", "lock15", "main", "mummy", "musicbox", "puzzle", "safe",
          "spy_glass"}},
    };
    UseShippedLang();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        CopyScene(c.scene);
        mLog.clear();
        QstScene* scene = MakeScene(c.scene);
        EXPECT_TRUE(Boxes().empty()) << Trace();
        EXPECT_EQ(LogCount("not found"), 0) << mLog;
        ASSERT_NE(scene->mAmbientSounds, nullptr);
        EXPECT_FALSE(scene->mAmbientSounds->sounds.empty());
        std::vector<std::string> fields;
        for (auto& [name, field] : scene->mFields) {
            fields.push_back(name);
            // A field without layers would open as an empty frame.
            EXPECT_FALSE(field->mLayers.empty()) << name;
        }
        EXPECT_EQ(fields, c.fields);
        scene->LinkItemUses();
        EXPECT_TRUE(Boxes().empty()) << Trace();
    }
}

// Each cabinet of the workshop opens its own game's close-up, and each game's win closes it and
// marks the cabinet solved.
TEST_F(SampleSceneTest, WorkshopOpensOneCloseUpPerMinigame)
{
    UseShippedLang();
    CopyScene("workshop");
    QstScene* workshop = MakeScene("workshop");
    ASSERT_TRUE(Boxes().empty()) << Trace();
    for (const char* type : kMinigameTypes) {
        SCOPED_TRACE(type);
        QstField* field = workshop->FindField(type);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->mMask, std::string(type) + "/");
        QstItem* cabinet = workshop->FindItem(std::string("open_") + type);
        ASSERT_NE(cabinet, nullptr);
        ASSERT_NE(cabinet->FindState("solved"), nullptr);
        const std::string onClick = cabinet->FindState("normal")->mOnClickAction;
        const QstActionData* open = workshop->FindActionData(onClick + "_00");
        ASSERT_NE(open, nullptr) << onClick;
        const auto* popup = dynamic_cast<const QstActionDataAddPopupField*>(open);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->mFieldName, type);
    }
}

TEST_F(SampleSceneTest, HallLoadsWithoutAnError)
{
    CopyScene("hall");
    UseShippedLang();
    QstScene* hall = MakeScene("hall");
    EXPECT_TRUE(Boxes().empty()) << Trace();
    EXPECT_EQ(LogCount("not found"), 0) << mLog;
    ASSERT_NE(hall->FindField("main"), nullptr);
    ASSERT_NE(hall->FindField("chest"), nullptr);
    EXPECT_NE(hall->mDistortion, nullptr);
    ASSERT_NE(hall->mAmbientSounds, nullptr);
    EXPECT_EQ(hall->mAmbientSounds->sounds.size(), 2u);
    EXPECT_EQ(hall->mItems.size(), 15u);
    EXPECT_NE(hall->FindActionData("StartAction"), nullptr);
    // Every layer kind of a scene file is there.
    std::set<std::string> kinds;
    for (auto& [name, field] : hall->mFields)
        for (QstFieldLayer* layer : field->mLayers)
            kinds.insert(typeid(*layer->mLayer).name());
    EXPECT_EQ(kinds.size(), 5u); // image, sea, anim, particles and text
    // The pool pictures belong to no field.
    std::set<std::string> poolLayers;
    for (QstFieldLayer* layer : hall->mLayers)
        poolLayers.insert(layer->mLayer->mData->GetName());
    EXPECT_EQ(poolLayers, (std::set<std::string>{"pool/book", "pool/key", "pool/letter", "pool/quill"}));
    hall->LinkItemUses();
    // The key from the pool opens the chest's lock; the library's book goes onto the empty lectern
    // and its quill onto the book there.
    EXPECT_EQ(hall->FindItem("lock")->FindState("locked")->mIncomingUses.size(), 1u);
    QstItem* lectern = hall->FindItem("lectern");
    ASSERT_NE(lectern, nullptr);
    ASSERT_EQ(lectern->FindState("empty")->mIncomingUses.size(), 1u);
    EXPECT_EQ(lectern->FindState("empty")->mIncomingUses[0].mFullItemName, "hall:book");
    ASSERT_EQ(lectern->FindState("book")->mIncomingUses.size(), 1u);
    EXPECT_EQ(lectern->FindState("book")->mIncomingUses[0].mFullItemName, "hall:quill");
    EXPECT_TRUE(Boxes().empty()) << Trace();
}

// Every particle effect the scenes name, in layers and in AddParticles actions, loads: the built-in
// ones from data/particles, the library's (the clusters' flashes among them) from res/*.ptc.
TEST_F(SampleSceneTest, EveryEffectTheScenesNameLoads)
{
    UseShippedLang();
    for (const char* file : {"res/effects.ptc", "res/extras.ptc", "res/glints.png"})
        CopyFromGame(file);
    std::set<std::string> names{"flash_manor", "flash_tower"};
    for (const char* name : {"hall", "gallery", "workshop"}) {
        CopyScene(name);
        QstScene* scene = MakeScene(name);
        for (auto& [fieldName, field] : scene->mFields)
            for (QstFieldLayer* layer : field->mLayers)
                if (auto* data = dynamic_cast<QstParticlesLayerData*>(layer->mLayer->mData))
                    names.insert(data->mEffectName);
        for (auto& [actionName, data] : scene->mActionData)
            if (auto* add = dynamic_cast<QstActionDataAddParticles*>(data))
                names.insert(add->mParticlesName);
    }
    EXPECT_GE(names.size(), 4u); // the lamp's own, its sparks, the chest's flash and the tower's
    OpenParticleFiles();
    for (const std::string& name : names) {
        std::unique_ptr<ParticlesCommon> effect(CreateParticleEffect(name));
        ASSERT_NE(effect, nullptr) << name;
        if (!effect->IsBuiltInEngine())
            EXPECT_NE(static_cast<Particles2*>(effect.get())->GetEmitter(), 0) << name;
    }
    ShutdownParticleFiles();
    EXPECT_EQ(LogCount("Particles not loaded"), 0) << mLog;
}

// The quest HUD (the "interface" layer of data/gui/interface) covers the bottom of the screen and
// takes the clicks there: whatever a scene lets the player click lies with its middle above it.
TEST_F(SampleSceneTest, EveryClickableThingIsAboveTheHud)
{
    UseShippedLang();
    const auto layerRects = LayerRects;
    const auto hud = layerRects("data/gui/interface");
    ASSERT_EQ(hud.count("interface"), 1u);
    const int hudTop = hud.at("interface")[1];
    int checked = 0;
    for (const char* name : {"hall", "gallery", "workshop"}) {
        CopyScene(name);
        QstScene* scene = MakeScene(name);
        const auto rects = layerRects(std::string("data/scenes/") + name);
        for (auto& [itemName, item] : scene->mItems)
            for (auto& [stateName, state] : item->mStates) {
                if (state->mOnClickAction.empty())
                    continue;
                for (QstFieldItemLayer* layer : state->mLayers) {
                    const auto found = rects.find(layer->mLayer->mData->GetName());
                    if (found == rects.end())
                        continue;
                    const auto& r = found->second;
                    EXPECT_LT(r[1] + r[3] / 2, hudTop) << name << ": " << itemName << "." << stateName << " "
                                                       << found->first;
                    ++checked;
                }
            }
    }
    EXPECT_GT(checked, 15);
}

// Every way out of every sample scene, in each state that leads out: the pointer on it shows the
// door cursor and the exit's label, and the label (its pulsing picture at its largest and its text)
// lies on the screen above the HUD's bar, which is drawn over the scene.
TEST_F(SampleSceneTest, EveryExitShowsTheDoorAndItsLabelAboveTheHud)
{
    // Larger than the game's label font, so the test's margin is the stricter one.
    BMFont font(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
    FONT_TEXT_BOLD = &font;
    const auto hud = LayerRects("data/gui/interface");
    ASSERT_EQ(hud.count("interface"), 1u);
    const int hudTop = hud.at("interface")[1];
    std::set<std::string> exits;
    for (const char* table : {"lang_ru.ini", "lang.ini"})
    for (const char* name : {"hall", "gallery", "workshop"}) {
        SCOPED_TRACE(table);
        CopyFromGame("res/lang.ini");
        std::filesystem::copy_file(std::filesystem::path(PAVO_GAME_DIR) / "res" / table,
                                   std::filesystem::path(ScratchDir()) / "res" / "lang.ini",
                                   std::filesystem::copy_options::overwrite_existing);
        Lang::Instance()->Reload();
        QstScene* scene = MakeSampleScene(name);
        QstField* main = scene->FindField("main");
        ASSERT_NE(main, nullptr);
        for (auto& [itemName, item] : scene->mItems)
            for (auto& [stateName, state] : item->mStates) {
                item->SetState(stateName, true);
                main->Update(0.01f);
                for (QstFieldLayer* layer : main->mLayers) {
                    std::string key;
                    if (layer->GetExitState(key) != state)
                        continue;
                    const std::string what = std::string(name) + ": " + itemName + "." + stateName;
                    exits.insert(what);
                    // The pointer on the exit's middle (or the nearest point of it on its row).
                    RectF bounds;
                    layer->GetBounds(bounds);
                    const int32_t y = static_cast<int32_t>(bounds.mY + bounds.mHeight / 2);
                    int32_t x = static_cast<int32_t>(bounds.mX + bounds.mWidth / 2);
                    for (int32_t dx = 0; dx < bounds.mWidth / 2 && !layer->HitTest(x, y); ++dx)
                        x = static_cast<int32_t>(bounds.mX + bounds.mWidth / 2) + (dx % 2 ? dx : -dx);
                    ASSERT_TRUE(layer->HitTest(x, y)) << what;
                    main->OnMouseMove(x, y);
                    EXPECT_EQ(main->mCursorType, CursorLeave) << what;
                    EXPECT_EQ(QstField::AppCursorFor(main->mCursorType), 3) << what << ": the door cursor";
                    EXPECT_TRUE(main->mExitLabelsEnabled) << what;
                    main->Update(0.01f);
                    auto label = main->mExitLabels.find(state);
                    ASSERT_NE(label, main->mExitLabels.end()) << what;
                    EXPECT_FALSE(label->second.mText.empty()) << what;
                    ExitLabel largest = label->second;
                    largest.mPulse = 1;
                    const ExitLabelPlace place = main->PlaceExitLabel(largest, &font);
                    const RectF text(static_cast<float>(place.mText.mX + main->mX),
                                     static_cast<float>(place.mText.mY + main->mY),
                                     static_cast<float>(place.mText.mWidth), static_cast<float>(place.mText.mHeight));
                    const RectF picture(place.mPicture.mX + main->mX, place.mPicture.mY + main->mY,
                                        place.mPicture.mWidth, place.mPicture.mHeight);
                    for (const auto& [part, r] : {std::pair<const char*, RectF>{"text", text}, {"picture", picture}}) {
                        EXPECT_GT(r.mWidth * r.mHeight, 0) << what << " " << part;
                        EXPECT_GE(r.mX, 0) << what << " " << part;
                        EXPECT_GE(r.mY, 0) << what << " " << part;
                        EXPECT_LE(r.mX + r.mWidth, 1024) << what << " " << part;
                        EXPECT_LE(r.mY + r.mHeight, hudTop) << what << " " << part << ": under the HUD";
                    }
                    // Only the exit pointed at shows its label: another exit's may stand over it.
                    for (int i = 0; i < 40; ++i)
                        main->Update(0.01f);
                    for (const auto& [other, otherLabel] : main->mExitLabels)
                        if (other != state)
                            EXPECT_EQ(otherLabel.mVisibility, 0.0f)
                                << what << ": the label \"" << std::string(otherLabel.mText.begin(), otherLabel.mText.end())
                                << "\" shows too";
                    main->OnMouseLeave();
                }
            }
    }
    FONT_TEXT_BOLD = nullptr;
    EXPECT_EQ(exits, (std::set<std::string>{"gallery: back.normal", "hall: door.open", "hall: tower_door.open",
                                            "workshop: stair.down", "workshop: stair.open"}));
}

namespace {

// Where the scripts ask the shell to go: "scene <name>" or "movie <name>".
class WayOutRecorder : public QstGameFlow
{
public:
    void ShowScene(const std::string& sceneName, QstScene*) override { mCalls.push_back("scene " + sceneName); }
    void ShowMovie(const std::string& movieName, const QstMovieParams&) override
    {
        mCalls.push_back("movie " + movieName);
    }
    bool ShowHiddenObjectLevel(const std::string& levelName, const SBackFromHOGData&) override
    {
        mCalls.push_back("hog " + levelName);
        return false;
    }
    void AddProgress() override {}
    std::vector<std::string> mCalls;
};

} // namespace

// Every way out of every sample scene, pressed as a player does, through the widget manager: the
// middle of the exit's picture (the door itself) and of its sign, each come to from afar, shows the
// door cursor and a click there leads out; and wherever over them the door cursor shows, a click
// leads out too.
TEST_F(SampleSceneTest, EveryExitLeadsOutWhereverItShowsTheDoor)
{
    UseShippedLang();
    WayOutRecorder flow;
    QstGameFlow::Set(&flow);
    WidgetManager* manager = mApp->mWidgetManager;
    const std::map<std::string, std::string> expected = {{"gallery: back.normal", "scene hall"},
                                                         {"hall: door.open", "scene gallery"},
                                                         {"hall: tower_door.open", "scene workshop"},
                                                         {"workshop: stair.open", "movie flame"},
                                                         {"workshop: stair.down", "scene gallery"}};
    std::set<std::string> exits;
    for (const char* name : {"hall", "gallery", "workshop"}) {
        QstScene* scene = MakeSampleScene(name);
        QstField* main = scene->FindField("main");
        ASSERT_NE(main, nullptr);
        manager->AddChild(scene);
        for (auto& [itemName, item] : scene->mItems)
            for (auto& [stateName, state] : item->mStates) {
                item->SetState(stateName, true);
                main->Update(0.01f);
                std::string key;
                const bool isExit = std::any_of(main->mLayers.begin(), main->mLayers.end(), [&](QstFieldLayer* l) {
                    return l->GetExitState(key) == state;
                });
                if (!isExit)
                    continue;
                const std::string what = std::string(name) + ": " + itemName + "." + stateName;
                exits.insert(what);
                const auto way = expected.find(what);
                if (way == expected.end()) {
                    ADD_FAILURE() << what << ": an exit the test does not know";
                    continue;
                }
                // Moves from the screen's corner to the point and presses there when the door shows
                // (a press on anything else could open a close-up over the scene).
                auto pressAt = [&](int32_t x, int32_t y) {
                    manager->OnMouseMove(1, 1);
                    manager->OnMouseMove(x, y);
                    const int32_t kind = main->mCursorType;
                    flow.mCalls.clear();
                    if (kind == CursorLeave) {
                        manager->OnMouseDown(x, y, 1);
                        manager->OnMouseUp(x, y, 1);
                    }
                    return kind;
                };
                int32_t layersOfTheExit = 0;
                std::vector<QstFieldItemLayer*> layers = state->mLayers;
                if (state->mExitLayer && std::find(layers.begin(), layers.end(), state->mExitLayer) == layers.end())
                    layers.push_back(state->mExitLayer);
                for (QstFieldItemLayer* layer : layers) {
                    // The sign is drawn by the exit's label, not as a layer of the field.
                    if (layer != state->mExitLayer &&
                        (std::find(main->mLayers.begin(), main->mLayers.end(), layer) == main->mLayers.end() ||
                         !layer->IsInteractive()))
                        continue;
                    ++layersOfTheExit;
                    RectF bounds;
                    layer->GetBounds(bounds);
                    const std::string part = what + " " + layer->mLayer->mData->GetName();
                    const int32_t midX = main->mX + static_cast<int32_t>(bounds.mX + bounds.mWidth / 2);
                    const int32_t midY = main->mY + static_cast<int32_t>(bounds.mY + bounds.mHeight / 2);
                    EXPECT_EQ(pressAt(midX, midY), CursorLeave) << part << ": the door cursor in its middle";
                    EXPECT_EQ(flow.mCalls, std::vector<std::string>{way->second}) << part << ": its middle";
                    int32_t doors = 0;
                    for (float fy = bounds.mY; fy < bounds.mY + bounds.mHeight; fy += 10)
                        for (float fx = bounds.mX; fx < bounds.mX + bounds.mWidth; fx += 10) {
                            const int32_t x = main->mX + static_cast<int32_t>(fx);
                            const int32_t y = main->mY + static_cast<int32_t>(fy);
                            if (pressAt(x, y) != CursorLeave)
                                continue;
                            ++doors;
                            EXPECT_EQ(flow.mCalls, std::vector<std::string>{way->second}) << part << " at " << x
                                                                                           << "," << y;
                        }
                    EXPECT_GT(doors, 0) << part;
                }
                // The door and its sign.
                EXPECT_EQ(layersOfTheExit, 2) << what;
                manager->OnMouseMove(1, 1);
            }
        manager->RemoveChild(scene);
    }
    QstGameFlow::Set(nullptr);
    EXPECT_EQ(exits.size(), expected.size());
}

// Every close-up of the sample game, open over its scene with the pool's panel up (the game's own
// HUD and frame layouts): its shown buttons are neither covered by the panel nor taken by it.
TEST_F(SampleSceneTest, EveryCloseUpsButtonsStayClearOfTheRaisedPool)
{
    UseShippedLang();
    CopyFromGame("data/gui/ramka");
    GameControllerCommon::Instance()->LoadSharedLayouts();
    GuiLayout hud(std::string(PAVO_GAME_DIR) + "/data/gui/interface/", true);
    QstPoolData pool;
    pool.mLayout = &hud;
    pool.InitLayout();
    ASSERT_GT(pool.mPanelWidth, 0);
    int checked = 0;
    for (const auto& [name, fields] : std::map<std::string, std::vector<std::string>>{
             {"hall", {"chest"}}, {"workshop", {std::begin(kMinigameTypes), std::end(kMinigameTypes)}}}) {
        QstScene* scene = MakeSampleScene(name);
        scene->mPool = &pool;
        for (const std::string& fieldName : fields) {
            const std::string what = name + ": " + fieldName;
            QstField* field = scene->OpenField(fieldName, true);
            if (!field) {
                ADD_FAILURE() << what;
                continue;
            }
            scene->Update(0.01f);
            // Up, as when the pointer is on it.
            pool.mSlideFraction = 0.0f;
            const float panelTop = pool.mPanelY + pool.GetSlideOffset();
            for (const FieldButton* button : field->mButtons) {
                if (!button || !button->mVisible)
                    continue;
                const int32_t left = field->mX + button->mX;
                const int32_t bottom = field->mY + button->mY + button->mHeight;
                const bool besidePanel = left + button->mWidth <= pool.mPanelX ||
                                         left >= pool.mPanelX + pool.mPanelWidth;
                // The panel's lowered place is the lowest it goes: a button reaching below it (the
                // workshop's games, by a few pixels) keeps at least its upper half seen.
                const int32_t needed = std::min<int32_t>(bottom, pool.mPanelY + pool.mSlideDistance);
                EXPECT_TRUE(besidePanel || (needed <= panelTop && bottom - button->mHeight / 2 <= panelTop))
                    << what << ": a button's bottom at " << bottom << ", the panel's top at " << panelTop;
                const int32_t midX = left + button->mWidth / 2 - pool.mPanelX;
                const int32_t midY = bottom - button->mHeight / 2 - pool.mPanelY;
                EXPECT_FALSE(pool.HitTest(midX, midY)) << what;
                ++checked;
            }
            scene->CloseFieldsAboveBase();
        }
        scene->mPool = nullptr;
    }
    // Each close-up's Close button at least.
    EXPECT_GE(checked, 11);
    GameControllerCommon::Instance()->FreeSharedLayouts();
}

// Back from the library the story goes on at the lectern (the book from the pool); the compass
// points there, not at the hall's decorations: the lamp sparks when clicked, but moves nothing on.
TEST_F(SampleSceneTest, BackFromTheLibraryTheCompassPointsAtTheLectern)
{
    UseShippedLang();
    CopyScene("hall");
    QstScene* hall = MakeScene("hall");
    ASSERT_TRUE(Boxes().empty()) << Trace();
    // The road up to the library's reward: the padlock opened, the letter read, the gallery's door
    // open, the shelf searched; the book and the quill in the pool.
    for (const auto& [item, state] : std::vector<std::pair<const char*, const char*>>{
             {"key", "pool"}, {"lock", "open"}, {"letter", "pool"}, {"door", "open"}, {"shelf", "searched"},
             {"book", "pool"}, {"quill", "pool"}}) {
        ASSERT_NE(hall->FindItem(item), nullptr) << item;
        hall->FindItem(item)->SetState(state, true);
    }
    QstPoolData pool;
    hall->mPool = &pool;
    for (const char* item : {"book", "quill"})
        pool.PutItem(hall->FindItem(item), "pool", "", nullptr, true, nullptr, nullptr);
    HintCandidateList clicks;
    HintCandidateList uses;
    hall->CollectHintCandidates(clicks, uses);
    std::string offered;
    for (const HintCandidate& c : clicks)
        offered += " " + c.mItem->mName + "." + c.mState->mName;
    EXPECT_TRUE(clicks.empty()) << "clicks offered:" << offered;
    ASSERT_FALSE(uses.empty());
    EXPECT_EQ(uses[0].mItem, hall->FindItem("lectern"));
    EXPECT_EQ(uses[0].mPoolEntry.mItem, hall->FindItem("book"));
    hall->mPool = nullptr;
}

// The key used on the padlock leaves the hall's chest drawn open, not shut with its hasp; the open
// chest still opens its close-up while the letter waits in it, and stays open once it is taken.
TEST_F(SampleSceneTest, TheKeyOnThePadlockLeavesTheChestStandingOpen)
{
    UseShippedLang();
    CopyScene("hall");
    QstScene* hall = MakeScene("hall");
    ASSERT_TRUE(Boxes().empty()) << Trace();
    QstItem* key = hall->FindItem("key");
    QstItem* lock = hall->FindItem("lock");
    QstItem* chest = hall->FindItem("chest");
    ASSERT_TRUE(key && lock && chest);
    ASSERT_EQ(chest->mCurrentState->mName, "normal");
    // The actions use the game's pool of the scene's cluster, which outlives the scene: emptied
    // of the hall's things at the end.
    QstPoolData* pool = QstGameControllerScene::Instance()->GetPool(hall->GetCluster());
    ASSERT_NE(pool, nullptr);
    struct Emptied
    {
        QstPoolData* pool;
        std::vector<QstItem*> items;
        ~Emptied()
        {
            for (QstItem* item : items)
                pool->RemoveItem(item);
        }
    } emptied{pool, {key, hall->FindItem("letter")}};
    key->SetState("pool", true);
    pool->PutItem(key, "pool", "", nullptr, true, nullptr, nullptr);
    ASSERT_TRUE(key->mCurrentState->UseItem("hall:lock", "locked"));
    for (int step = 0; step < 100 && lock->mCurrentState->mName != "open"; ++step)
        hall->RunActions(0.1f);
    ASSERT_EQ(lock->mCurrentState->mName, "open");
    EXPECT_EQ(chest->mCurrentState->mName, "open");
    std::vector<std::string> drawn;
    for (QstFieldItemLayer* layer : chest->mCurrentState->mLayers)
        drawn.push_back(layer->mLayer->mData->GetName());
    EXPECT_EQ(drawn, std::vector<std::string>{"room/chest_open"});
    const std::string onClick = chest->mCurrentState->mOnClickAction;
    ASSERT_FALSE(onClick.empty()) << "the open chest opens nothing";
    const auto* popup = dynamic_cast<const QstActionDataAddPopupField*>(hall->FindActionData(onClick + "_01"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->mFieldName, "chest");
    // The letter taken, the chest stays drawn open with nothing more to open.
    QstItem* letter = hall->FindItem("letter");
    ASSERT_EQ(letter->mCurrentState->mName, "normal");
    letter->CreateAction(letter, letter->mCurrentState->mOnClickAction, true, true);
    for (int step = 0; step < 5 && chest->mCurrentState->mName != "empty"; ++step)
        hall->RunActions(0.1f);
    EXPECT_EQ(chest->mCurrentState->mName, "empty");
    EXPECT_EQ(chest->mCurrentState->mLayers.front()->mLayer->mData->GetName(), "room/chest_open");
    EXPECT_TRUE(chest->mCurrentState->mOnClickAction.empty());
}
