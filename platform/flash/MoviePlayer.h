// Runs a movie program on movie time.  Movie time moves only when the owner reports the platform
// clock (never on a thread of its own), only while playing, at 1x or 4x.  Steps run in order: a
// wait holds until its movie time has come, an until holds until a variable has a value, the
// others take no time.  Commands are handed out only from the calls allowed to send them.
#pragma once

#include "platform/flash/MovieFile.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Pavo::Flash {

struct PaintedRect
{
    uint32_t color = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// What the movie shows now, in picture coordinates.
struct Picture
{
    // None until the first whole-picture paint: the picture lets what is beneath show.
    std::optional<uint32_t> background;
    std::vector<PaintedRect> rects; // in painting order, over the background
};

class MoviePlayer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnMovieCommand(const std::string& command, const std::string& arguments) = 0;
        // A part of the picture changed (rect null: the whole picture), picture coordinates.
        virtual void OnPictureChanged(const PaintedRect* rect) = 0;
    };

    explicit MoviePlayer(Listener* listener) : mListener(listener) {}

    // A new movie, stopped at its start.
    void Load(Movie movie, uint32_t nowMs);
    // A movie that could not be read: it sends "end" at the first poll and stops.
    void LoadBroken(uint32_t nowMs);
    void Play(uint32_t nowMs);
    void Stop(uint32_t nowMs);
    // Runs due steps, sending commands; true while playing and not ended.
    bool Poll(uint32_t nowMs);
    // Sets the variable (the speed variable changes the rate) and runs due steps, sending commands.
    void SetVariable(const std::string& name, const std::string& value, uint32_t nowMs);
    // Moves movie time only; no step runs.
    void AdvanceClock(uint32_t nowMs);

    bool IsLoaded() const { return mLoaded; }
    bool HasEnded() const { return mEnded; }
    int32_t GetSpeed() const { return mSpeed; }
    int64_t GetMovieMicros() const { return mMovieMicros; }
    const Picture& GetPicture() const { return mPicture; }
    const Movie& GetMovie() const { return mMovie; }
    std::string GetVariable(const std::string& name) const;

private:
    void Run();

    Listener* mListener;
    Movie mMovie;
    bool mLoaded = false;
    bool mPlaying = false;
    bool mEnded = false;
    bool mRunning = false; // Run is on the stack (a command handler called back)
    size_t mNext = 0;      // the next step
    int64_t mMovieMicros = 0;
    int64_t mStepMicros = 0; // movie time at which the current step became due
    uint32_t mLastClockMs = 0;
    int32_t mSpeed = 1;
    bool mEndSent = false; // the movie has said "end", itself or when it stopped
    std::map<std::string, std::string> mVariables;
    Picture mPicture;
};

} // namespace Pavo::Flash
