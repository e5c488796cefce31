// A small program around GameApp for tests that need a real process: it reads its own command
// line, then follows commands from standard input, one per line, printing what it finds.
//   load                 LoadSettings, then print the settings
//   music|sfx|ambient V  set a volume;  cursors 0|1  the player's custom-cursor choice
//   windowed 0|1, pos X Y
//   save                 SaveSettings
//   box TEXT, popup TEXT a message box, the fatal popup
//   second               hand over as a second instance (registers the notification message)
//   crash                ends at once, as a crash would (no shutdown, no saving)
#include "src/GameApp.h"

#include "framework/base/AnsiText.h"
#include "platform/win32/Win32.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

using namespace Pavo;

int main()
{
    GameApp app;
    app.ReadCommandLine();
    std::printf("demo=%s playing=%d recording=%d screensaver=%d split=%d folder=%s\n", app.mDemoFileName.c_str(),
                app.mPlaying, app.mRecording, app.mScreenSaverMode, app.mRunSplit, app.mProgramFolder.c_str());
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        std::string rest;
        std::getline(in >> std::ws, rest);
        if (command == "load") {
            app.LoadSettings();
            std::printf("music=%g sfx=%g ambient=%g windowed=%d x=%d y=%d cursors=%d vsync=%d lastrun=%d\n",
                        app.mMusicVolume, app.mEffectsVolume, app.mAmbientVolume, app.mWantWindowed, app.mPreferredX,
                        app.mPreferredY, app.mCustomCursorChoice, app.mWaitForVSync, app.mLastRunEndedNormally);
        } else if (command == "music") {
            app.mMusicVolume = std::atof(rest.c_str());
        } else if (command == "sfx") {
            app.mEffectsVolume = std::atof(rest.c_str());
        } else if (command == "ambient") {
            app.mAmbientVolume = std::atof(rest.c_str());
        } else if (command == "cursors") {
            app.SetCustomCursorsEnabled(rest == "1");
        } else if (command == "windowed") {
            app.mWantWindowed = rest == "1";
        } else if (command == "pos") {
            std::istringstream xy(rest);
            xy >> app.mPreferredX >> app.mPreferredY;
        } else if (command == "save") {
            app.SaveSettings();
        } else if (command == "box") {
            std::printf("box=%d\n", app.ShowMessageBox(rest, std::string("Probe"), 0));
        } else if (command == "crash") {
            std::fflush(stdout);
            std::_Exit(0); // ends without the shutdown that saves the settings
        } else if (command == "popup") {
            app.ShowPopupText(rest);
        } else if (command == "second") {
            app.mOnlyOneInstance = !app.mScreenSaverMode;
            app.mNotifyMessage = RegisterWindowMessageW(AnsiToWideText(app.mProductName + "Notify").c_str());
            app.OnSecondInstance();
            std::printf("still running\n");
        }
        std::fflush(stdout);
    }
    return 0;
}
