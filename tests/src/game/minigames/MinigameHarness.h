// What the minigame tests share: a scene with minigame fields loaded through the real scene store
// over a real profile in a per-user folder of the test's own, on screen in the application's
// widget manager (1024 x 768) with the popup frame and the tutorial's layout installed, a real
// sound manager whose plays the trace records (each tag's sound has a length of its own, so the
// trace tells the tags apart), seeded random numbers, and the player's hand: moves, presses,
// drags and releases through the manager's entry points, and update steps as the game board runs
// them.
#pragma once

#include "tests/src/game/quest/QstGameControllerSceneProfileFixture.h"

#include "src/Sounds.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/minigames/QstFieldMinigame.h"
#include "src/game/quest/QstTutorDialog.h"

#include "framework/audio/DSoundManager.h"
#include "framework/base/Random.h"
#include "framework/graphics/BMFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/IniFile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/DarkBack.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/dsound/DSound.h"
#include "platform/win32/Win32.h"
#include "platform/win32/WinRand.h"
#include "platform/win32/WinTime.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace MinigameTest {

using QuestTest::LayerSet;
using QuestTest::ScratchDir;

// The sound tags the games and the test scenes play; each gets a sound of its own length.
inline const std::vector<std::string>& SoundTags()
{
    static const std::vector<std::string> tags = {
        "safe_turn", "safe_open", "wrong_turn", "press_02", "press_03", "press_04", "press_05", "wrong_press",
        "lockturn", "turn_right", "lockturn_wrong", "turn_wrong", "won_safe", "won_buro", "won_door_lock",
        "key_01", "key_02", "key_03", "key_04", "open_door", "take_pic", "right_pic",
        "take_item", "right_item", "wrong_item", "won_gorelka", "won_chain", "chain_hook",
        "note_01", "note_02", "note_03", "note_04", "note_05", "wrong_note", "won_musicbox",
    };
    return tags;
}

// A minigame test scene kept beside the tests ("data/scenes/<name>").
inline std::string ReadMinigameData(const std::string& name)
{
    std::ifstream in(std::string(PAVO_TEST_DATA) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

// The same with one text replaced (a field's attributes changed for a test).
inline std::string ReadMinigameData(const std::string& name, const std::string& from, const std::string& to)
{
    std::string text = ReadMinigameData(name);
    if (!from.empty()) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    return text;
}

class MinigameHarness : public QuestTest::ProfileFixture
{
protected:
    static constexpr float kStep = 0.01f;

    void SetUp() override
    {
        ProfileFixture::SetUp();
        namespace fs = std::filesystem;
        PavoClockSetManual(true);
        mApp->mWidth = 1024;
        mApp->mHeight = 768;
        mManager = mApp->mWidgetManager;
        mManager->mWidth = 1024;
        mManager->mHeight = 768;
        Pavo::gMersenneRandom.Seed(1234);
        srand(1234);
        // The popup frame (skip and close buttons) and the tutorial's close-up layout.
        for (auto [from, to] : {std::pair<const char*, const char*>{"ramka", "data/gui/ramka"},
                                {"qp_trash", "data/gui/closeup_trash"}}) {
            fs::remove_all(to);
            fs::create_directories(fs::path(to).parent_path());
            fs::copy(LayerSet(from), to, fs::copy_options::recursive);
        }
        Pavo::GameControllerCommon::Instance()->LoadSharedLayouts();
        mFont = std::make_unique<Pavo::BMFont>(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
        Pavo::FONT_TEXT_BOLD = mFont.get();
        Pavo::FONT_BUTTON = mFont.get();
        WriteLang(L"[Tutor]\r\nsafe=Safe rules\r\nburo=Buro rules\r\ndoor_lock=Lock rules\r\n");
        SetGameIni("");
        InstallSounds();
    }
    void TearDown() override
    {
        if (mScene && mScene->mParent)
            mScene->mParent->RemoveChild(mScene);
        mApp->SweepDeferredDeletes();
        mScene = nullptr;
        Pavo::Sounds::Instance().ReleaseAll();
        delete mApp->mSoundManager;
        mApp->mSoundManager = nullptr;
        if (mDSound)
            FreeLibrary(mDSound);
        Pavo::GameControllerCommon::Instance()->FreeSharedLayouts();
        Pavo::FONT_TEXT_BOLD = nullptr;
        Pavo::FONT_BUTTON = nullptr;
        mFont.reset();
        Pavo::GameIni().mSections.clear();
        Pavo::GameIni().mCurrentSection = nullptr;
        ProfileFixture::TearDown();
        PavoClockSetManual(false);
    }

    // "res\game.ini" with the test's own lines (an empty text: no [Game] keys at all).
    static void SetGameIni(const std::string& lines)
    {
        std::ofstream("res/game.ini", std::ios::binary) << lines;
        Pavo::GameIni().mSections.clear();
        Pavo::GameIni().mCurrentSection = nullptr;
        Pavo::GameIni().Load("res\\game.ini");
    }

    // One PCM WAV per tag under data\sound (named without extension in the table), each 100 samples longer than the one before.
    void InstallSounds()
    {
        namespace fs = std::filesystem;
        fs::create_directories("data/sound");
        std::string ini = "[sounds]\r\n";
        mTagBySize.clear();
        int32_t samples = 400;
        for (const std::string& tag : SoundTags()) {
            const int32_t bytes = samples * 4;
            WriteWav("data/sound/" + tag + ".wav", samples);
            mTagBySize[bytes] = tag;
            ini += tag + "=" + tag + "\r\n";
            samples += 100;
        }
        std::ofstream("res/sounds.ini", std::ios::binary) << ini;
        Pavo::RegisterDSoundModule();
        mDSound = LoadLibraryA("dsound.dll");
        ASSERT_NE(mDSound, nullptr);
        mApp->mSoundManager = new Pavo::DSoundManager(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10030)), false);
        Pavo::Sounds::Instance().ReleaseAll();
        Pavo::LoadSoundsIni();
    }
    static void WriteWav(const std::string& path, int32_t samples)
    {
        std::string data(static_cast<size_t>(samples) * 4, '\0');
        for (int32_t i = 0; i < samples; ++i) {
            const int16_t v = static_cast<int16_t>(8000 * std::sin(i * 0.1));
            for (int c = 0; c < 2; ++c) {
                data[i * 4 + c * 2] = static_cast<char>(v & 0xff);
                data[i * 4 + c * 2 + 1] = static_cast<char>((v >> 8) & 0xff);
            }
        }
        auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
        auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
        std::string wav = "RIFF" + u32(36 + static_cast<uint32_t>(data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(2) +
                          u32(44100) + u32(44100 * 4) + u16(4) + u16(16) + "data" +
                          u32(static_cast<uint32_t>(data.size())) + data;
        std::ofstream(path, std::ios::binary) << wav;
    }

    // The tags of the sounds started so far, in order, read from the trace.
    std::vector<std::string> Sounds() const
    {
        std::vector<std::string> tags;
        const std::string trace = Trace();
        const std::string marker = "dsound play bytes=";
        for (size_t at = trace.find(marker); at != std::string::npos; at = trace.find(marker, at + 1)) {
            const int32_t bytes = std::atoi(trace.c_str() + at + marker.size());
            auto found = mTagBySize.find(bytes);
            tags.push_back(found != mTagBySize.end() ? found->second : "?" + std::to_string(bytes));
        }
        return tags;
    }
    // The sounds started since the last call.
    std::vector<std::string> NewSounds()
    {
        std::vector<std::string> all = Sounds();
        std::vector<std::string> fresh(all.begin() + static_cast<ptrdiff_t>(std::min(mSoundsSeen, all.size())), all.end());
        mSoundsSeen = all.size();
        return fresh;
    }

    // The scene through the store, as the game loads it, made current, prepared and on screen with
    // "main" as its base view. `layers` names the generated layer set copied as its folder.
    Pavo::QstScene* LoadScene(const std::string& name, const std::string& xml, const std::string& layers)
    {
        WriteScene(name, xml, layers);
        return ShowScene(name);
    }
    // The sample minigame scene "workshop" as the content build wrote it into the program folder.
    Pavo::QstScene* LoadSampleScene()
    {
        namespace fs = std::filesystem;
        const fs::path scenes = fs::path(ScratchDir()) / "data" / "scenes";
        fs::create_directories(scenes);
        fs::remove_all(scenes / "workshop");
        fs::copy(fs::path(PAVO_GAME_DIR) / "data" / "scenes" / "workshop", scenes / "workshop",
                 fs::copy_options::recursive);
        fs::copy_file(fs::path(PAVO_GAME_DIR) / "data" / "scenes" / "workshop.xml", scenes / "workshop.xml",
                      fs::copy_options::overwrite_existing);
        return ShowScene("workshop");
    }
    // The room of these tests (data/scenes/mg_room.xml over the layer set mg_room).
    Pavo::QstScene* LoadRoom() { return LoadScene("mg_room", ReadMinigameData("scenes/mg_room.xml"), "mg_room"); }
    Pavo::QstScene* ShowScene(const std::string& name)
    {
        mStore->SetCurrentLevel(name);
        mScene = mStore->GetCurrentScene();
        EXPECT_NE(mScene, nullptr) << name;
        if (!mScene)
            return nullptr;
        mScene->SetBounds(0, 0, 1024, 768);
        mManager->AddChild(mScene);
        mScene->Prepare();
        return mScene;
    }
    // The scene off screen and out of the store, as a scene change releases it.
    void ReleaseScene()
    {
        if (mScene)
            mManager->RemoveChild(mScene);
        mScene = nullptr;
        mStore->ClearStore();
    }
    // The scene's state saved into the profile, the profile written and read back, the scene
    // released and loaded again with its state, then shown, as a new run of the game does.
    Pavo::QstScene* SaveAndReload()
    {
        const std::string name = mScene->mName;
        mScene->SaveState();
        ReleaseScene();
        mApp->SweepDeferredDeletes();
        ReloadProfile();
        // As the cluster's load does it: the state first, then the scene is shown.
        if (Pavo::QstScene* scene = mStore->GetScene(name))
            scene->LoadState();
        return ShowScene(name);
    }

    template <class T = Pavo::QstFieldMinigame> T* Field(const std::string& name)
    {
        Pavo::QstField* field = mScene ? mScene->FindField(name) : nullptr;
        EXPECT_NE(field, nullptr) << name;
        return dynamic_cast<T*>(field);
    }
    // Opened over the stack as the add-popup-field action does it, then faded in.
    template <class T = Pavo::QstFieldMinigame> T* Open(const std::string& name)
    {
        Pavo::QstField* field =
            Pavo::QstGameControllerScene::Instance()->OpenFieldByFullName(mScene, mScene->mName + ":" + name);
        EXPECT_NE(field, nullptr) << name;
        StepUntil([&] { return !field || field->mOpenProgress == 1.0f; });
        return dynamic_cast<T*>(field);
    }
    // Opens the field and closes its tutorial when it shows one.
    template <class T> T* OpenGame(const std::string& name)
    {
        T* field = Open<T>(name);
        if (field && Tutorial())
            CloseTutorial();
        return field;
    }
    // The tutorial shown over the field, or null.
    Pavo::QstTutorDialog* Tutorial() const
    {
        for (Pavo::Widget* child : mScene->mChildren)
            if (auto* dialog = dynamic_cast<Pavo::QstTutorDialog*>(child))
                if (dialog->mAppearTarget != 0)
                    return dialog;
        return nullptr;
    }
    int TutorialCount() const
    {
        int n = 0;
        for (Pavo::Widget* child : mScene->mChildren)
            n += dynamic_cast<Pavo::QstTutorDialog*>(child) != nullptr;
        return n;
    }
    // Once it has appeared, a click on its backdrop beside the dialog; waits until it has gone.
    void CloseTutorial()
    {
        Pavo::QstTutorDialog* dialog = Tutorial();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(StepUntil([&] { return dialog->mAppear == 1.0f; }));
        Click(5, 5);
        ASSERT_TRUE(StepUntil([&] { return TutorialCount() == 0; }));
    }

    // ---- The player's hand, in screen coordinates ----
    void Move(int32_t x, int32_t y) { mManager->OnMouseMove(x, y); }
    void Press(int32_t x, int32_t y) { mManager->OnMouseDown(x, y, 1); }
    void Release(int32_t x, int32_t y) { mManager->OnMouseUp(x, y, 1); }
    void Drag(int32_t x, int32_t y) { mManager->OnMouseMove(x, y); }
    // Move there, press and release.
    void Click(int32_t x, int32_t y)
    {
        Move(x, y);
        Press(x, y);
        Release(x, y);
    }
    // The screen point at the centre of a game's layer.
    static Pavo::Point Centre(const Pavo::MinigameLayer* layer)
    {
        return Pavo::Point(static_cast<int32_t>(layer->mX) + layer->Width() / 2,
                           static_cast<int32_t>(layer->mY) + layer->Height() / 2);
    }
    void ClickLayer(const Pavo::MinigameLayer* layer)
    {
        const Pavo::Point at = Centre(layer);
        Click(at.mX, at.mY);
    }

    // ---- Time ----
    // One step of the game: the widgets, the scene, then the deferred deletions.
    void Step(float dt = kStep)
    {
        mManager->UpdateFrame();
        if (mScene)
            mScene->Update(dt);
        mApp->SweepDeferredDeletes();
    }
    void Steps(int n, float dt = kStep)
    {
        for (int i = 0; i < n; ++i)
            Step(dt);
    }
    // Steps until the condition holds; false after a generous number of steps.
    template <class Condition> bool StepUntil(Condition condition, int limit = 20000)
    {
        for (int i = 0; i < limit; ++i) {
            if (condition())
                return true;
            Step();
        }
        return condition();
    }

    // The item's current state name.
    std::string ItemState(const std::string& item) const { return StateOf(mScene, item); }

    // The field drawn alone at its place into a black screen-sized image.
    static void DrawField(Pavo::QstField* field, Pavo::MemoryImage& screen)
    {
        QuestTest::Fill(screen, 1024, 768, 0xff000000u);
        Pavo::Graphics g(&screen);
        g.mTransX += static_cast<float>(field->mX);
        g.mTransY += static_cast<float>(field->mY);
        field->Draw(g);
    }

    Pavo::WidgetManager* mManager = nullptr;
    Pavo::QstScene* mScene = nullptr;
    std::unique_ptr<Pavo::BMFont> mFont;
    std::map<int32_t, std::string> mTagBySize;
    size_t mSoundsSeen = 0;
    HMODULE mDSound = nullptr;
};

} // namespace MinigameTest
