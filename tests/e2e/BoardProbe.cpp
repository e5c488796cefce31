// A small program on the game application for the board tests: a menu board and a game board, each
// painted from a generated layout, switched through GameApp::SwitchBoard with the transitions the
// game ini names. The menu's "play" button switches to the game board; the game board's HUD has
// pause, resume and leave buttons. Each board that becomes current says so on the debugger output
// with the clock time, so a test can line the music and the frames up with the switch.
#include "framework/base/StrUtil.h"
#include "framework/graphics/Graphics.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/IniFile.h"
#include "framework/widgets/TGameButton.h"
#include "platform/win32/Win32.h"
#include "src/GameApp.h"
#include "src/Musics.h"
#include "src/game/shell/GameBase.h"
#include "src/game/shell/GuiLayout.h"

#include <cstdlib>
#include <memory>
#include <string>

using namespace Pavo;

namespace {

constexpr int32_t kPlayButton = 1;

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
    static void Say(const std::string& what)
    {
        OutputDebugStringA(FormatString("probe: %s at %u\n", what.c_str(), timeGetTime()).c_str());
    }

    std::string mId;
    GuiLayout mLayout;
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
    // The content lies in the folder the test starts the program in.
    bool KeepCurrentDirectory(const std::string&) override { return true; }
    void InitHook() override
    {
        OutputDebugStringA(FormatString("probe: start at %u\n", timeGetTime()).c_str());
        GameIni().Load("res\\game.ini");
        InstallCursorWidget();
        SetCursorType(1);
        mMusics = new Musics();
        SwitchBoard(new ProbeBoard("Menu"));
    }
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
