// The particle library stand-in ("magic.dll"): reads our own ".ptc" text files (README.md), keeps
// their folders and emitters, simulates emitters deterministically and hands out their particles
// and textures one locked particle type at a time. The library draws nothing.
//
// Conventions: -1 (MAGIC_SUCCESS) is success. File and emitter handles are positive and never
// reused in a run; 0 is none. Every call on emitter 0 or on a stale handle does nothing:
// Magic_Update answers false, counts and times are 0. Time comes only from Magic_Update's argument
// and random numbers only from the platform's 15-bit rand, so a run is repeatable.
#pragma once

#include <cstdint>

using HM_FILE = int32_t;
using HM_EMITTER = int32_t;

constexpr int MAGIC_SUCCESS = -1;
constexpr int MAGIC_ERROR = -2;

// Bit of MAGIC_FIND_DATA::type: the entry is an emitter (else a folder).
constexpr uint8_t MAGIC_FIND_EMITTER = 2;
// The only enumeration mode: emitters and folders of the current folder.
constexpr int MAGIC_FIND_ALL = 3;

// Loop modes.
constexpr int MAGIC_NOLOOP = 0;
constexpr int MAGIC_LOOP = 2;

// Header of the library's own in front of every frame's pixels.
constexpr int MAGIC_TEXTURE_HEADER_BYTES = 128;

struct MAGIC_FIND_DATA
{
    // First byte: MAGIC_FIND_EMITTER set for an emitter.
    uint8_t type = 0;
    // The entry's name; valid until the file closes.
    const char* name = nullptr;
};

// One texture frame of the locked particle type.
struct MAGIC_TEXTURE
{
    uint32_t reserved = 0;
    // MAGIC_TEXTURE_HEADER_BYTES, then width x height 0xAARRGGBB values row by row; null: no pixels.
    const uint8_t* data = nullptr;
    // One number per distinct frame in the library.
    int32_t identity = 0;
    // The frame's edges in its type's sheet, as fractions of the sheet's size.
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    int32_t sheetWidth = 0;
    int32_t sheetHeight = 0;
    // Offset of the particle's anchor from the frame's centre, in frame pixels.
    float anchorX = 0;
    float anchorY = 0;
};

// One live particle of the locked type, relative to the emitter's position.
struct MAGIC_PARTICLE
{
    float x = 0;
    float y = 0;
    // The frame's width is drawn this wide.
    float size = 0;
    // Degrees, clockwise on screen.
    float angle = 0;
    uint32_t color = 0; // 0xAARRGGBB
    int32_t texture = 0;
};

// ---- Files and folders ----
// path: a Windows-style name ("res\\effects.ptc"). A file that fails to read or parse, or is over
// a limit, does not open and says why in one line on stderr and the trace.
int Magic_OpenFile(const char* path, HM_FILE* file);
// Frees everything the file made, its emitters and their duplicates included.
int Magic_CloseFile(HM_FILE file);
// Entries of the file's current folder in file order; null after the last. Mode MAGIC_FIND_ALL only.
const char* Magic_FindFirst(HM_FILE file, MAGIC_FIND_DATA* data, int mode);
const char* Magic_FindNext(HM_FILE file, MAGIC_FIND_DATA* data);
// A sub-folder of the current one, or ".." (which stays at the root).
int Magic_SetCurrentFolder(HM_FILE file, const char* name);

// ---- Emitters ----
// An emitter of the current folder by exact name, as a new instance; writes 0 on failure.
int Magic_LoadEmitter(HM_FILE file, const char* name, HM_EMITTER* emitter);
// Same definition and loop mode, time 0, no particles; writes 0 on failure.
int Magic_DuplicateEmitter(HM_EMITTER emitter, HM_EMITTER* duplicate);
int Magic_UnloadEmitter(HM_EMITTER emitter);
// Milliseconds since the animation's beginning.
double Magic_GetPosition(HM_EMITTER emitter);
// Time := ms, particles cleared.
int Magic_SetPosition(HM_EMITTER emitter, double ms);
// Interrupted: no new particles; the animation ends once the live ones are gone.
int Magic_SetInterrupt(HM_EMITTER emitter, bool interrupt);
int Magic_SetLoopMode(HM_EMITTER emitter, int mode);
// Advances by ms (interpolating: in sub-steps of at most the step; otherwise in whole steps, the
// remainder carried), simulating only as much of the end of that time as can still be seen and
// as a call's particle-step limit allows (a clamp says so on stderr and the trace). False once
// the animation has ended.
bool Magic_Update(HM_EMITTER emitter, double ms);
bool Magic_IsInterpolationMode(HM_EMITTER emitter);
// The step in milliseconds.
double Magic_GetUpdateTime(HM_EMITTER emitter);
// The start delay in milliseconds.
double Magic_GetInterval1(HM_EMITTER emitter);
void Magic_GetEmitterPosition(HM_EMITTER emitter, float* x, float* y);
int Magic_GetParticlesTypeCount(HM_EMITTER emitter);

// ---- The locked particle type (one at a time) ----
int Magic_LockParticlesType(HM_EMITTER emitter, int index);
int Magic_UnlockParticlesType();
// From the first live particle on; null after the last and when nothing is locked.
MAGIC_PARTICLE* Magic_GetNextParticle();
// Moves the particle last returned.
void Magic_MoveParticle(float dx, float dy);
int Magic_GetTextureCount();
// Valid until the type is unlocked.
const MAGIC_TEXTURE* Magic_GetTexture(int index);
// Kept with the type's definition, so duplicates share it.
int Magic_GetTextureID();
void Magic_SetTextureID(int id);
bool Magic_IsIntensive();

