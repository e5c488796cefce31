// PAVO_INPUT_SCRIPT=file: input events pushed into SDL's queue at set clock times, so a headless
// whole-program test gets real input through the same translation into WM_* messages as a player's
// mouse and keyboard. One event a line, times in milliseconds since the process started:
//   <ms> move <x> <y>
//   <ms> down|up left|right|middle <x> <y> [clicks]
//   <ms> wheel <notches>
//   <ms> key down|up <SDL key name>
//   <ms> text <text up to the end of the line>
// Blank lines and lines starting with '#' are skipped; a malformed line is reported on stderr and
// skipped.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "platform/win32/WinTime.h"

namespace {

const ULONGLONG gProcessStart = GetTickCount64();

struct ScriptedEvent
{
    ULONGLONG at = 0;
    SDL_Event event{};
};

bool ParseButton(const std::string& name, Uint8& button)
{
    if (name == "left")
        button = SDL_BUTTON_LEFT;
    else if (name == "right")
        button = SDL_BUTTON_RIGHT;
    else if (name == "middle")
        button = SDL_BUTTON_MIDDLE;
    else
        return false;
    return true;
}

bool ParseLine(const std::string& line, ScriptedEvent& out)
{
    std::istringstream in(line);
    long long at = -1;
    std::string kind;
    if (!(in >> at >> kind) || at < 0)
        return false;
    out.at = static_cast<ULONGLONG>(at);
    SDL_Event& e = out.event;
    if (kind == "move") {
        e.type = SDL_MOUSEMOTION;
        return static_cast<bool>(in >> e.motion.x >> e.motion.y);
    }
    if (kind == "down" || kind == "up") {
        e.type = kind == "down" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        std::string button;
        int clicks = 1;
        if (!(in >> button >> e.button.x >> e.button.y) || !ParseButton(button, e.button.button))
            return false;
        in >> clicks;
        e.button.clicks = static_cast<Uint8>(clicks);
        e.button.state = kind == "down" ? SDL_PRESSED : SDL_RELEASED;
        return true;
    }
    if (kind == "wheel") {
        e.type = SDL_MOUSEWHEEL;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        return static_cast<bool>(in >> e.wheel.y);
    }
    if (kind == "key") {
        std::string state;
        std::string name;
        if (!(in >> state) || (state != "down" && state != "up"))
            return false;
        std::getline(in >> std::ws, name);
        SDL_Scancode scan = SDL_GetScancodeFromName(name.c_str());
        if (scan == SDL_SCANCODE_UNKNOWN)
            return false;
        e.type = state == "down" ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = state == "down" ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scan;
        e.key.keysym.sym = SDL_GetKeyFromScancode(scan);
        return true;
    }
    if (kind == "text") {
        std::string text;
        std::getline(in >> std::ws, text);
        if (text.empty() || text.size() >= sizeof e.text.text)
            return false;
        e.type = SDL_TEXTINPUT;
        text.copy(e.text.text, text.size());
        return true;
    }
    return false;
}

std::vector<ScriptedEvent> LoadScript()
{
    std::vector<ScriptedEvent> events;
    const char* path = std::getenv("PAVO_INPUT_SCRIPT");
    if (!path || !*path)
        return events;
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "PAVO_INPUT_SCRIPT: cannot read %s; no scripted input\n", path);
        return events;
    }
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ScriptedEvent event;
        if (ParseLine(line, event))
            events.push_back(event);
        else
            std::fprintf(stderr, "PAVO_INPUT_SCRIPT: line %d malformed, skipped: %s\n", number, line.c_str());
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.at < b.at; });
    return events;
}

} // namespace

namespace Pavo::Platform::Sdl {

// Pushes the scripted events whose time has come; called on the video thread before SDL's queue
// is read, so they are translated in the same pump.
void PushScriptedInput()
{
    static std::vector<ScriptedEvent> events = LoadScript();
    static size_t next = 0;
    const ULONGLONG now = GetTickCount64() - gProcessStart;
    while (next < events.size() && events[next].at <= now) {
        SDL_PushEvent(&events[next].event);
        ++next;
    }
}

} // namespace Pavo::Platform::Sdl
