// A small program on the game application for the board tests: a menu board and a game board, each
// painted from a generated layout, switched through GameApp::SwitchBoard with the transitions the
// game ini names. The menu's "play" button switches to the game board; the game board's HUD has
// pause, resume and leave buttons. Each board that becomes current says so on the debugger output
// with the clock time, so a test can line the music and the frames up with the switch.
// With "-play" it starts as the game does after its title: the player's profile (the developer's
// when none exists) is loaded and Play leads on from where it says; "-location=<text>" first puts
// that text into the profile as the player's place and writes the profile (copied beside it as
// "profile-before.prf"). The playing board shown is said with its kind and level name.
// Given a scene name on its command line it shows that quest scene instead, on a board that
// prepares and updates it as the quest board does, with the inventory pool docked at the bottom,
// and says when an item of it changes state, which field is on top and what the pool holds.
#include "framework/base/StrUtil.h"
#include "framework/graphics/Graphics.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/IniFile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/TGameButton.h"
#include "framework/widgets/ToolTip.h"
#include "platform/win32/Win32.h"
#include "src/GameApp.h"
#include "src/Musics.h"
#include "src/Sounds.h"
#include "src/game/ground/GameBase.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolExtBoard.h"
#include "src/game/quest/QstPoolWidget.h"
#include "src/game/quest/QstScene.h"
#include "src/game/shell/GameFlow.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

using namespace Pavo;

// BoardProbePlay.cpp (apart from the game ini's header): the text as the player's place, the
// whole game saved and the profile file copied to "profile-before.prf".
void ProbeSetLocation(const std::string& text);

namespace {

constexpr int32_t kPlayButton = 1;
// How far the pool's panel slides down out of sight.
constexpr int32_t kPoolSlideDistance = 50;

void Say(const std::string& what)
{
    OutputDebugStringA(FormatString("probe: %s at %u\n", what.c_str(), timeGetTime()).c_str());
}

class ProbeBoard : public GameBase
{
public:
    explicit ProbeBoard(const std::string& id)
        : GameBase(false, id), mId(id), mLayout("data/gui/" + LowerCaseString(id) + "/", true)
    {
    }

    std::string GetBoardId() override { return mId; }
    void Draw(Graphics& g) override { mLayout.Draw(g); }
    void CreateHud() override
    {
        if (mId == "Menu") {
            AddButton(kPlayButton, "play");
            return;
        }
        AddButton(GAMEBASE_BUTTON_PAUSE, "pause");
        AddButton(GAMEBASE_BUTTON_RESUME, "resume");
        AddButton(GAMEBASE_BUTTON_LEAVE, "leave");
    }
    void OnLeaveLevel() override { Say("level left"); }
    void OnTransitionDone() override { Say("board " + mId + " shown"); }
    void OnButtonReleased(int32_t id) override
    {
        Say(FormatString("button %d", id));
        if (id == kPlayButton)
            gGameApp->SwitchBoard(new ProbeBoard("Game"));
        else
            GameBase::OnButtonReleased(id);
    }

private:
    void AddButton(int32_t id, const std::string& name)
    {
        AddHudWidget(mLayout.CreateButton(id, name + "_in", name + "_ac", this, L""));
    }
    std::string mId;
    GuiLayout mLayout;
};

// A scene of the store on a board of its own: sized to the board, prepared with the board's
// images, updated every tick with the board's frame time. The scene's pool is docked as the quest
// board docks it: laid out from "data/gui/interface/", its tool tips on a ToolTip, the field on
// top deciding whether an item may be taken out.
class SceneBoard : public GameBase
{
public:
    explicit SceneBoard(const std::string& sceneName) : GameBase(false, sceneName) {}
    ~SceneBoard() override
    {
        // The pool widget reads its pool, which the store deletes.
        for (Widget* hud : {static_cast<Widget*>(mPoolWidget), static_cast<Widget*>(mToolTip)}) {
            if (!hud)
                continue;
            mHudWidgets.erase(std::remove(mHudWidgets.begin(), mHudWidgets.end(), hud), mHudWidgets.end());
            RemoveChild(hud);
            delete hud;
        }
        if (mPool)
            mPool->mLayout = nullptr;
        // The store outlives the application, whose images and sounds its scenes hold: it is
        // emptied with the probe's only scene board.
        if (mScene)
            RemoveChild(mScene);
        QstGameControllerScene::Instance()->ClearStore();
    }

    std::string GetBoardId() override { return "Game"; }
    void Init() override
    {
        mScene = QstGameControllerScene::Instance()->GetScene(mName);
        mScene->SetBounds(0, 0, mWidth, mHeight);
        AddChild(mScene);
        mPool = QstGameControllerScene::Instance()->GetPool(mScene->GetCluster());
        mScene->mPool = mPool;
        mPoolLayout = std::make_unique<GuiLayout>("data/gui/interface/", true);
        mPool->mLayout = mPoolLayout.get();
        mPool->mSlideDistance = kPoolSlideDistance;
        mPool->mDragPermission.Bind(mScene, &QstScene::AllowPoolPick);
        GameBase::Init();
    }
    void LoadImages() override
    {
        mScene->Prepare();
        mPool->LoadItemImages();
    }
    void CreateHud() override
    {
        mPool->InitLayout();
        mPoolWidget = new QstPoolWidget(mPool);
        mPoolWidget->PlaceOverPanel();
        AddHudWidget(mPoolWidget);
        mToolTip = new ToolTip();
        mPool->mHoverDelegate.Bind(mToolTip, &ToolTip::SetText);
        AddHudWidget(mToolTip);
    }
    void OnLeaveLevel() override {}
    void Tick(float frameTime) override
    {
        mScene->Update(frameTime);
        if (mPoolWidget) {
            mPool->Update(frameTime);
            mPoolWidget->mExtBoard->Update(frameTime);
            mToolTip->Update(frameTime);
        }
        for (auto& [name, item] : mScene->mItems) {
            const std::string state = item->mCurrentState ? item->mCurrentState->mName : std::string();
            std::string& last = mStates[name];
            if (state != last)
                Say("item " + name + " state " + state);
            last = state;
        }
        SayOnChange(mTopField, mScene->mFieldStack.empty() ? "none" : mScene->mFieldStack.back()->mName,
                    "field on top ");
        std::string held;
        for (const QstPoolPlace& place : mPool->mPlaces)
            if (place.mItem && place.mItem->mShown && place.mItem->mItem)
                held += " " + place.mItem->mItem->mName;
        SayOnChange(mPoolItems, held.empty() ? " nothing" : held, "pool holds");
        QstItem* drag = mPool->GetHeldItem();
        SayOnChange(mDragItem, drag ? drag->mName : "nothing", "pool drag ");
    }

private:
    static void SayOnChange(std::string& last, const std::string& now, const std::string& what)
    {
        if (now != last)
            Say(what + now);
        last = now;
    }
    QstScene* mScene = nullptr;
    // The store's; deleted with it.
    QstPoolData* mPool = nullptr;
    std::unique_ptr<GuiLayout> mPoolLayout;
    // Children; deleted before the store.
    QstPoolWidget* mPoolWidget = nullptr;
    ToolTip* mToolTip = nullptr;
    std::map<std::string, std::string> mStates;
    std::string mTopField;
    std::string mPoolItems;
    std::string mDragItem;
};

class ProbeGame : public GameApp
{
public:
    ProbeGame()
    {
        mProductName = "BoardProbe";
        mWidth = 320;
        mHeight = 240;
    }
    // "-scene=<name>": that quest scene instead of the menu. "-play", "-location=<text>": Play.
    void ApplyCommandOption(const std::string& name, const std::string& value) override
    {
        if (name == "-scene")
            mSceneName = value;
        else if (name == "-play")
            mPlay = true;
        else if (name == "-location")
            mLocation = value;
        else
            GameApp::ApplyCommandOption(name, value);
    }
    void UpdateTick() override
    {
        // Before and after the step: a board may come and go within one.
        SayBoard();
        GameApp::UpdateTick();
        SayBoard();
    }
    void SayBoard()
    {
        if (mPlay && mBoard != mSaidBoard) {
            mSaidBoard = mBoard;
            auto* playing = dynamic_cast<GameBase*>(mBoard);
            Say("board " + (mBoard ? mBoard->GetBoardId() : std::string("none")) + " " + (playing ? playing->mName : ""));
        }
    }
    // The content lies in the folder the test starts the program in.
    bool KeepCurrentDirectory(const std::string&) override { return true; }
    void InitHook() override
    {
        OutputDebugStringA(FormatString("probe: start at %u\n", timeGetTime()).c_str());
        GameIni().Load("res\\game.ini");
        InstallCursorWidget();
        SetCursorType(1);
        mMusics = new Musics();
        if (mPlay) {
            StartPlay();
        } else if (mSceneName.empty()) {
            SwitchBoard(new ProbeBoard("Menu"));
        } else {
            // The popup frame, as the game loads it at start.
            GameControllerCommon::Instance()->LoadSharedLayouts();
            SwitchBoard(new SceneBoard(mSceneName));
        }
    }

private:
    void StartPlay()
    {
        // The fonts and images the game binds, when the run's content has a manifest.
        if (std::filesystem::exists("data/properties/resources.xml")) {
            ReadResourceManifest();
            if (!mResourceManager->LoadGroup("Common") || !BindResourceIds(mResourceManager) ||
                !mResourceManager->LoadGroup("Game")) {
                Say("resources failed: " + mResourceManager->GetErrorText());
                Shutdown();
                return;
            }
        }
        LoadSoundsIni();
        GameControllerCommon::Instance()->LoadSharedLayouts();
        CreateDeveloperProfile();
        InitGameFlow();
        if (!mLocation.empty())
            ProbeSetLocation(mLocation);
        Say("play");
        StartGameFlow();
    }

    std::string mSceneName;
    bool mPlay = false;
    std::string mLocation;
    BaseBoard* mSaidBoard = nullptr;
};

} // namespace

int main()
{
    ProbeGame app;
    if (const char* home = std::getenv("XDG_DATA_HOME"))
        Singletone<ProcessLog>::Instance()->Open((std::string(home) + "/probe-log.html").c_str());
    app.Init();
    app.Start();
    return 0;
}
