// The library's exported functions over its tables of open files and emitter instances.
#include "platform/magic/Magic.h"
#include "platform/magic/MagicEmitter.h"
#include "platform/magic/MagicCounters.h"

#include "platform/win32/PathResolver.h"
#include "platform/win32/WinDebug.h"

#include <cstdio>
#include <map>
#include <memory>

using namespace Pavo::Magic;

namespace {

// One open .ptc file. Its emitters keep pointers into the tree that root owns, so Magic_CloseFile
// erases them before the tree goes.
struct OpenFile
{
    std::unique_ptr<FolderDef> root;
    // The current folder and its parents; cursors[i] is the enumeration place in path[i].
    std::vector<FolderDef*> path;
    std::vector<size_t> cursors;
};

// All library state, in the single instance behind Lib(). Handles come from counters that only
// grow, so a closed handle never names a later object.
struct Library
{
    std::map<HM_FILE, OpenFile> files;
    std::map<HM_EMITTER, std::unique_ptr<Emitter>> emitters;
    // Starts at 1 so that 0 stays free for "none".
    HM_FILE nextFile = 1;
    HM_EMITTER nextEmitter = 1;
    // The locked type: its emitter's type state, the next particle to hand out and the last one.
    TypeState* locked = nullptr;
    HM_EMITTER lockedEmitter = 0;
    size_t nextParticle = 0;
    // Set by Magic_GetNextParticle for Magic_MoveParticle; null until the first particle of a lock
    // is handed out.
    LiveParticle* lastParticle = nullptr;
};

Library& Lib()
{
    // Never destroyed: effects held by statics free their emitters at exit, after this file's statics.
    static Library* library = new Library();
    return *library;
}

// Null for 0, for a closed handle and for a handle never issued, which is what turns every call on
// them into a no-op.
OpenFile* FindFile(HM_FILE file)
{
    auto found = Lib().files.find(file);
    return found == Lib().files.end() ? nullptr : &found->second;
}

Emitter* FindEmitter(HM_EMITTER emitter)
{
    auto found = Lib().emitters.find(emitter);
    return found == Lib().emitters.end() ? nullptr : found->second.get();
}

HM_EMITTER Keep(std::unique_ptr<Emitter> emitter)
{
    HM_EMITTER handle = Lib().nextEmitter++;
    Lib().emitters[handle] = std::move(emitter);
    return handle;
}

// Every call that clears, moves or frees an emitter's particle records goes through here first,
// because the lock fields point into that emitter's vectors.
void UnlockIfOn(HM_EMITTER emitter)
{
    if (Lib().lockedEmitter == emitter)
        Magic_UnlockParticlesType();
}

// One line on stderr and the trace, as the game shows no effect of the file.
void ReportRefusal(const char* path, const std::string& reason)
{
    const std::string line = std::string("magic: cannot open ") + path + ": " + reason;
    std::fprintf(stderr, "%s\n", line.c_str());
    PavoTrace(line);
}

// Shared by Magic_FindFirst and Magic_FindNext: first rewinds the current folder's cursor to 0,
// then each call hands out the entry at the cursor and advances it.
const char* Next(HM_FILE file, MAGIC_FIND_DATA* data, bool first)
{
    OpenFile* f = FindFile(file);
    if (!f || !data)
        return nullptr;
    size_t& cursor = f->cursors.back();
    if (first)
        cursor = 0;
    const std::vector<Entry>& entries = f->path.back()->entries;
    if (cursor >= entries.size())
        return nullptr;
    const Entry& entry = entries[cursor++];
    data->type = entry.emitter ? MAGIC_FIND_EMITTER : 0;
    data->name = entry.Name().c_str();
    return data->name;
}

} // namespace

int Magic_OpenFile(const char* path, HM_FILE* file)
{
    // Cleared before the checks so that every failure leaves 0 in *file.
    if (file)
        *file = 0;
    if (!path || !file)
        return MAGIC_ERROR;
    const std::string host = Pavo::Platform::ResolveAnsiPath(path);
    std::FILE* in = std::fopen(host.c_str(), "rb");
    if (!in) {
        ReportRefusal(path, "cannot read the file");
        return MAGIC_ERROR;
    }
    // Reading one byte more than kMaxFileBytes lets a longer file arrive with size kMaxFileBytes +
    // 1 instead of being cut silently to the limit.
    std::string text(kMaxFileBytes + 1, '\0');
    const size_t size = std::fread(text.data(), 1, text.size(), in);
    std::fclose(in);
    // The file's folder, with its trailing slash, goes to the parser: "res/effects.ptc" gives
    // "res/", a bare name gives "./".
    const size_t slash = host.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string("./") : host.substr(0, slash + 1);
    std::string reason;
    std::unique_ptr<FolderDef> root = ParsePtc(text.data(), size, folder, &reason);
    if (!root) {
        ReportRefusal(path, reason);
        return MAGIC_ERROR;
    }
    // A handle is taken only after parsing succeeded, so failed opens use none up.
    HM_FILE handle = Lib().nextFile++;
    OpenFile& f = Lib().files[handle];
    f.root = std::move(root);
    f.path.push_back(f.root.get());
    f.cursors.push_back(0);
    *file = handle;
    return MAGIC_SUCCESS;
}

int Magic_CloseFile(HM_FILE file)
{
    if (!FindFile(file))
        return MAGIC_ERROR;
    // Duplicates copy the file handle, so they are freed here too; this has to happen before the
    // erase below frees the tree they point into.
    for (auto it = Lib().emitters.begin(); it != Lib().emitters.end();) {
        if (it->second->File() == file) {
            UnlockIfOn(it->first);
            it = Lib().emitters.erase(it);
        } else {
            ++it;
        }
    }
    Lib().files.erase(file);
    return MAGIC_SUCCESS;
}

const char* Magic_FindFirst(HM_FILE file, MAGIC_FIND_DATA* data, int mode)
{
    if (mode != MAGIC_FIND_ALL) {
        PavoUnexpectedCall("Magic_FindFirst with a mode other than 3");
        return nullptr;
    }
    return Next(file, data, true);
}

const char* Magic_FindNext(HM_FILE file, MAGIC_FIND_DATA* data)
{
    return Next(file, data, false);
}

int Magic_SetCurrentFolder(HM_FILE file, const char* name)
{
    OpenFile* f = FindFile(file);
    if (!f || !name)
        return MAGIC_ERROR;
    // ".." at the root still succeeds and stays there; popping keeps the parent's cursor, so an
    // enumeration there resumes where it left off.
    if (std::string(name) == "..") {
        if (f->path.size() > 1) {
            f->path.pop_back();
            f->cursors.pop_back();
        }
        return MAGIC_SUCCESS;
    }
    // Only the current folder's direct entries are searched, and with duplicate names the first in
    // file order wins; Magic_LoadEmitter does the same for emitters.
    for (Entry& entry : f->path.back()->entries) {
        if (entry.folder && entry.folder->name == name) {
            f->path.push_back(entry.folder.get());
            f->cursors.push_back(0);
            return MAGIC_SUCCESS;
        }
    }
    return MAGIC_ERROR;
}

int Magic_LoadEmitter(HM_FILE file, const char* name, HM_EMITTER* emitter)
{
    if (emitter)
        *emitter = 0;
    OpenFile* f = FindFile(file);
    if (!f || !name || !emitter)
        return MAGIC_ERROR;
    for (Entry& entry : f->path.back()->entries) {
        if (entry.emitter && entry.emitter->name == name) {
            *emitter = Keep(std::make_unique<Emitter>(file, entry.emitter.get()));
            return MAGIC_SUCCESS;
        }
    }
    return MAGIC_ERROR;
}

int Magic_DuplicateEmitter(HM_EMITTER emitter, HM_EMITTER* duplicate)
{
    if (duplicate)
        *duplicate = 0;
    Emitter* e = FindEmitter(emitter);
    if (!e || !duplicate)
        return MAGIC_ERROR;
    *duplicate = Keep(std::make_unique<Emitter>(*e));
    return MAGIC_SUCCESS;
}

int Magic_UnloadEmitter(HM_EMITTER emitter)
{
    if (!FindEmitter(emitter))
        return MAGIC_ERROR;
    UnlockIfOn(emitter);
    Lib().emitters.erase(emitter);
    return MAGIC_SUCCESS;
}

double Magic_GetPosition(HM_EMITTER emitter)
{
    Emitter* e = FindEmitter(emitter);
    return e ? e->GetPosition() : 0.0;
}

int Magic_SetPosition(HM_EMITTER emitter, double ms)
{
    Emitter* e = FindEmitter(emitter);
    if (!e)
        return MAGIC_ERROR;
    // Clearing the particles would otherwise leave a lock on this emitter pointing at freed
    // records.
    UnlockIfOn(emitter);
    e->SetPosition(ms);
    return MAGIC_SUCCESS;
}

int Magic_SetInterrupt(HM_EMITTER emitter, bool interrupt)
{
    Emitter* e = FindEmitter(emitter);
    if (!e)
        return MAGIC_ERROR;
    e->SetInterrupt(interrupt);
    return MAGIC_SUCCESS;
}

int Magic_SetLoopMode(HM_EMITTER emitter, int mode)
{
    Emitter* e = FindEmitter(emitter);
    if (!e)
        return MAGIC_ERROR;
    e->SetLoopMode(mode);
    return MAGIC_SUCCESS;
}

bool Magic_Update(HM_EMITTER emitter, double ms)
{
    Emitter* e = FindEmitter(emitter);
    if (!e)
        return false;
    // Particles move and die: a locked iteration would point at stale records.
    UnlockIfOn(emitter);
    return e->Update(ms);
}

bool Magic_IsInterpolationMode(HM_EMITTER emitter)
{
    Emitter* e = FindEmitter(emitter);
    return e && e->Def().interpolation;
}

double Magic_GetUpdateTime(HM_EMITTER emitter)
{
    Emitter* e = FindEmitter(emitter);
    return e ? static_cast<double>(e->Def().step) : 0.0;
}

double Magic_GetInterval1(HM_EMITTER emitter)
{
    Emitter* e = FindEmitter(emitter);
    // The start delay is held in seconds, while the step above is already in milliseconds.
    return e ? static_cast<double>(e->Def().startDelay) * 1000.0 : 0.0;
}

void Magic_GetEmitterPosition(HM_EMITTER emitter, float* x, float* y)
{
    Emitter* e = FindEmitter(emitter);
    if (x)
        *x = e ? e->Def().x : 0.0f;
    if (y)
        *y = e ? e->Def().y : 0.0f;
}

int Magic_GetParticlesTypeCount(HM_EMITTER emitter)
{
    Emitter* e = FindEmitter(emitter);
    return e ? static_cast<int>(e->Types().size()) : 0;
}

int Magic_LockParticlesType(HM_EMITTER emitter, int index)
{
    Emitter* e = FindEmitter(emitter);
    if (!e || index < 0 || index >= static_cast<int>(e->Types().size()))
        return MAGIC_ERROR;
    Library& lib = Lib();
    // Points into the emitter's type vector; unloading, updating, repositioning and closing the
    // file all unlock first. A new lock replaces any earlier one, even one on another emitter.
    lib.locked = &e->Types()[static_cast<size_t>(index)];
    lib.lockedEmitter = emitter;
    lib.nextParticle = 0;
    lib.lastParticle = nullptr;
    return MAGIC_SUCCESS;
}

int Magic_UnlockParticlesType()
{
    Library& lib = Lib();
    const bool wasLocked = lib.locked != nullptr;
    lib.locked = nullptr;
    lib.lockedEmitter = 0;
    lib.nextParticle = 0;
    lib.lastParticle = nullptr;
    // Unlocking with nothing locked reports MAGIC_ERROR but changes nothing.
    return wasLocked ? MAGIC_SUCCESS : MAGIC_ERROR;
}

MAGIC_PARTICLE* Magic_GetNextParticle()
{
    Library& lib = Lib();
    if (!lib.locked || lib.nextParticle >= lib.locked->particles.size())
        return nullptr;
    lib.lastParticle = &lib.locked->particles[lib.nextParticle++];
    return &lib.lastParticle->out;
}

void Magic_MoveParticle(float dx, float dy)
{
    // Later steps integrate from the stored position, so the move lasts; size, angle, colour and
    // frame are recomputed by the next step anyway.
    if (LiveParticle* p = Lib().lastParticle) {
        p->out.x += dx;
        p->out.y += dy;
    }
}

int Magic_GetTextureCount()
{
    TypeState* t = Lib().locked;
    return t ? static_cast<int>(t->def->textures.size()) : 0;
}

const MAGIC_TEXTURE* Magic_GetTexture(int index)
{
    TypeState* t = Lib().locked;
    if (!t || index < 0 || index >= static_cast<int>(t->def->textures.size()))
        return nullptr;
    return &t->def->textures[static_cast<size_t>(index)];
}

int Magic_GetTextureID()
{
    TypeState* t = Lib().locked;
    return t ? t->def->textureId : 0;
}

// The id lives in the shared TypeDef, so every instance of that definition sees the change.
void Magic_SetTextureID(int id)
{
    if (TypeState* t = Lib().locked)
        t->def->textureId = id;
}

bool Magic_IsIntensive()
{
    TypeState* t = Lib().locked;
    return t && t->def->intensive;
}

int64_t MagicLiveParticleTotal()
{
    int64_t total = 0;
    for (const auto& [handle, emitter] : Lib().emitters)
        total += emitter->LiveCount();
    return total;
}

int32_t MagicEmitterCount()
{
    return static_cast<int32_t>(Lib().emitters.size());
}
