// The window layer's use of SDL video.  Internal to the platform layer.
//
// SDL video is initialised once, by the first thread that needs it (the one that makes the
// windows), with the dummy driver when headless so that events can still be queued and pushed.
// That thread pumps SDL; other threads only read the state the pump leaves.
#pragma once

#include <cstdint>

#include <sys/types.h>

#include "platform/win32/UserState.h"

struct SDL_Window;

namespace Pavo::Platform::Sdl {

// Initialises SDL video; false when it cannot be had (then every window is virtual).
bool EnsureVideo();
// True when windows get real SDL windows: a display, not headless, SDL video running.
bool HasRealWindows();
// The thread that initialised SDL video (0 before).
pid_t VideoThread();

// SDL windows of shown top-level windows.  All expect S().mutex held and run on the video thread.
void CreateWindowFor(User::Window& w);
void DestroyWindowOf(User::Window& w);
void SyncGeometry(User::Window& w);
void SyncVisibility(User::Window& w);
void SyncTitle(User::Window& w);
void Raise(User::Window& w);

// A lost X server (DisplayLoss.cpp): the handler is installed once SDL runs on X, and the connection
// of the first SDL window is kept alive past the loss, so the program can close by itself.
void WatchDisplayLoss();
void KeepRunningOnDisplayLoss(SDL_Window* window);

// Converts pending SDL events into window messages (video thread only; no lock held).
void PumpEvents();
// Positions the stand-in asked an SDL window to take, so that SDL's report of them is not taken
// for a move by hand (video thread only).
void NoteRequestedPosition(uint32_t sdlId, int x, int y);
void ForgetWindow(uint32_t sdlId);

} // namespace Pavo::Platform::Sdl
