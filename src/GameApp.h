// The game's application object: the framework's application with the game's identity and
// settings, its boards, cursor kinds and music table.
#pragma once

#include "framework/app/PavoAppBase.h"
#include "framework/widgets/BoardTransformerListener.h"

#include <cstdint>
#include <string>

class Musics;

namespace Pavo {

class BaseBoard;
class CursorWidget;
class GuiLayout;
class Image;
class LoadingScreen;
class Widget;

class GameApp : public PavoAppBase, public BoardTransformerListener
{
public:
    GameApp();
    ~GameApp() override;

    void LoadSettings() override;
    void SaveSettings() override;
    void ApplyCommandOption(const std::string& name, const std::string& value) override;
    // The player's choice: kept apart from the momentary flag that focus changes switch.
    void SetCustomCursorsEnabled(bool enabled) override;

    BaseBoard* mBoard = nullptr;
    BaseBoard* mNextBoard = nullptr;
    LoadingScreen* mLoadingScreen = nullptr;
    GuiLayout* mLoadingBackground = nullptr;
    // The transition widget of a running board switch.
    Widget* mTransition = nullptr;
    // A transparent 1 x 1 image shown as the cursor when the game draws its own.
    Image* mEmptyCursorImage = nullptr;
    Musics* mMusics = nullptr;
    CursorWidget* mCursorWidget = nullptr;
    int32_t mGameCursorKind = 1;
    int32_t mRememberedCursorKind = 1;
    bool mCursorFrozen = false;
    // What the player chose; SaveSettings stores this, not the momentary flag.
    bool mCustomCursorChoice = true;
    double mAmbientVolume = 0.5;
    // "-split": start-up runs the duplicate-image tool and ends.
    bool mRunSplit = false;
};

extern GameApp* gGameApp;

} // namespace Pavo
