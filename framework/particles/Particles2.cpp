/*
 * Adapts one emitter of the particle library to the common effect interface. Construction loads
 * the named emitter from the first opened particle file and logs when none results; a copy
 * duplicates the template's emitter, and the destructor unloads whatever emitter is held. Start
 * only sets flags, and Update then feeds elapsed time to the library until it reports the emitter
 * done, which sets the finished flag that Draw and IsFinished read. Moving without carrying live
 * particles shifts them inside the library, one locked particle type at a time.
 */
#include "framework/particles/Particles2.h"

#include "framework/particles/EmitterFile.h"
#include "framework/log/ProcessLog.h"

namespace Pavo {

Particles2::Particles2(const std::string& name, int)
{
    const std::vector<EmitterFile*>& files = GetEmitterFiles();
    if (!files.empty()) {
        Magic_LoadEmitter(files.front()->mFile, name.c_str(), &mEmitter);
        Magic_GetPosition(mEmitter);
    }
    // Only an effect that has nothing to play is worth a line: which one, and where it was looked for.
    if (mEmitter == 0) {
        // mEmitter still 0 here: tell apart "no file open" from "file open but no such effect".
        if (files.empty())
            PLOG_ERROR("Particles not loaded: effect \"%s\", no particle file \"res\\*.ptc\" is open",
                       name.c_str());
        else
            PLOG_ERROR("Particles not loaded: no effect \"%s\" in \"%s\"", name.c_str(),
                       files.front()->mPath.c_str());
    }
}

Particles2::Particles2(const Particles2& other) : ParticlesCommon()
{
    // Only the emitter is duplicated; the position and the started and finished flags keep their
    // member defaults, so the copy is not started.
    Magic_DuplicateEmitter(other.mEmitter, &mEmitter);
}

Particles2::~Particles2()
{
    // A failed load leaves 0, and there is nothing to unload.
    if (mEmitter != 0)
        Magic_UnloadEmitter(mEmitter);
}

void Particles2::StartAt(const Vector2F& point)
{
    mPosition = point;
    Start();
}

void Particles2::Start()
{
    mStarted = true;
    mFinished = false;
}

void Particles2::StopEmitting()
{
    // The interrupt ends emission; IsFinished turns true once Update sees the library report the
    // emitter done.
    Magic_SetInterrupt(mEmitter, true);
}

void Particles2::MoveTo(const Vector2F& point, bool moveLiveParticles)
{
    // The old position is kept to compute the offset the live particles are shifted by.
    const Vector2F old = mPosition;
    mPosition = point;
    if (moveLiveParticles)
        return; // drawn relative to the position, they follow it
    // Moved back by as much, they stay where they are on screen.
    for (int i = 0; i < Magic_GetParticlesTypeCount(mEmitter); ++i) {
        // A type must be locked before Magic_GetNextParticle walks its particles, and unlocked
        // afterwards.
        Magic_LockParticlesType(mEmitter, i);
        while (Magic_GetNextParticle())
            Magic_MoveParticle(old.mX - point.mX, old.mY - point.mY);
        Magic_UnlockParticlesType();
    }
}

void Particles2::Rewind(float seconds)
{
    // Back to the start, then one update of seconds converted to milliseconds, e.g. Rewind(0.5)
    // advances by 500 ms.
    Magic_SetPosition(mEmitter, 0.0);
    Magic_Update(mEmitter, static_cast<double>(seconds) * 1000.0);
}

void Particles2::SetLooping(bool on)
{
    Magic_SetLoopMode(mEmitter, on ? MAGIC_LOOP : MAGIC_NOLOOP);
}

void Particles2::Update(float seconds)
{
    if (!mStarted || mFinished)
        return;
    bool result;
    // In interpolation mode the real elapsed time is passed; otherwise the library's own update
    // time is used and seconds is ignored.
    if (Magic_IsInterpolationMode(mEmitter))
        result = Magic_Update(mEmitter, static_cast<double>(seconds) * 1000.0);
    else
        result = Magic_Update(mEmitter, Magic_GetUpdateTime(mEmitter));
    // A false result means the emitter is done; from then on Update and Draw return at once.
    mFinished = !result;
}

} // namespace Pavo
