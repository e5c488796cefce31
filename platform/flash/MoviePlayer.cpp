#include "platform/flash/MoviePlayer.h"

namespace Pavo::Flash {

namespace {

const char kSpeedVariable[] = "_root.speed";
constexpr int32_t kFastSpeed = 4;

} // namespace

void MoviePlayer::Load(Movie movie, uint32_t nowMs)
{
    mMovie = std::move(movie);
    mLoaded = true;
    mPlaying = false;
    mEnded = false;
    mNext = 0;
    mMovieMicros = 0;
    mStepMicros = 0;
    mLastClockMs = nowMs;
    mSpeed = 1;
    mEndSent = false;
    mVariables.clear();
    mPicture = Picture();
}

void MoviePlayer::LoadBroken(uint32_t nowMs)
{
    Movie broken;
    MovieStep end;
    end.op = MovieStep::FSCOMMAND;
    end.name = "end";
    broken.steps = {end, MovieStep()};
    Load(std::move(broken), nowMs);
}

void MoviePlayer::AdvanceClock(uint32_t nowMs)
{
    // Unsigned difference: correct across the 49-day wrap of the millisecond clock.
    const uint32_t elapsed = nowMs - mLastClockMs;
    mLastClockMs = nowMs;
    if (mPlaying && !mEnded)
        mMovieMicros += int64_t(elapsed) * 1000 * mSpeed;
}

void MoviePlayer::Play(uint32_t nowMs)
{
    AdvanceClock(nowMs);
    if (mLoaded)
        mPlaying = true;
}

void MoviePlayer::Stop(uint32_t nowMs)
{
    AdvanceClock(nowMs);
    mPlaying = false;
}

bool MoviePlayer::Poll(uint32_t nowMs)
{
    AdvanceClock(nowMs);
    Run();
    return mPlaying && !mEnded;
}

void MoviePlayer::SetVariable(const std::string& name, const std::string& value, uint32_t nowMs)
{
    AdvanceClock(nowMs);
    mVariables[name] = value;
    if (name == kSpeedVariable) {
        if (value == "fast")
            mSpeed = kFastSpeed;
        else if (value == "normal")
            mSpeed = 1;
    }
    Run();
}

std::string MoviePlayer::GetVariable(const std::string& name) const
{
    auto it = mVariables.find(name);
    return it == mVariables.end() ? std::string() : it->second;
}

void MoviePlayer::Run()
{
    // A command handler may call back (set a variable); the outer run goes on with what it set.
    if (mRunning || !mLoaded)
        return;
    mRunning = true;
    while (!mEnded && mNext < mMovie.steps.size()) {
        const MovieStep& step = mMovie.steps[mNext];
        if (step.op == MovieStep::WAIT) {
            if (mMovieMicros < mStepMicros + step.micros)
                break;
            // The next step is due when this wait ran out, not when it was noticed.
            mStepMicros += step.micros;
        } else if (step.op == MovieStep::UNTIL) {
            auto it = mVariables.find(step.name);
            if (it == mVariables.end() || it->second != step.value)
                break;
            mStepMicros = mMovieMicros;
        } else if (step.op == MovieStep::SET) {
            mVariables[step.name] = step.value;
        } else if (step.op == MovieStep::PAINT) {
            if (step.hasRect) {
                PaintedRect rect{step.color, step.x, step.y, step.width, step.height};
                mPicture.rects.push_back(rect);
                ++mNext;
                if (mListener)
                    mListener->OnPictureChanged(&rect);
                continue;
            }
            mPicture.background = step.color;
            mPicture.rects.clear();
            ++mNext;
            if (mListener)
                mListener->OnPictureChanged(nullptr);
            continue;
        } else if (step.op == MovieStep::FSCOMMAND) {
            // Copies: the handler may load another movie over this one.
            const std::string command = step.name, arguments = step.value;
            ++mNext;
            if (command == "end")
                mEndSent = true;
            if (mListener)
                mListener->OnMovieCommand(command, arguments);
            continue;
        } else {
            mEnded = true;
            break;
        }
        ++mNext;
    }
    if (mNext >= mMovie.steps.size())
        mEnded = true;
    mRunning = false;
    // Whoever shows a movie waits for "end": a timeline that stops without saying it still does,
    // once. The handler may load another movie over this one, so the flag goes first.
    if (mEnded && !mEndSent) {
        mEndSent = true;
        if (mListener)
            mListener->OnMovieCommand("end", "");
    }
}

} // namespace Pavo::Flash
