// JPEG 2000 through the codec module "j2k-codec.dll", reached by name: the application loads
// it at start-up, the first decode looks its functions up, and a module that lacks one of them
// or is too old is unloaded again.
#include "framework/resources/ImageLibCodecs.h"

#include "platform/j2k/J2kCodec.h"
#include "platform/win32/WinModule.h"

#include <memory>
#include <mutex>

namespace ImageLib {

namespace {

using GetVersionFn = int (*)();
using OpenCustomFn = void* (*)(void*, const J2K_Callbacks*);
using OpenFileFn = void* (*)(const char*);
using CloseFn = void (*)(void*);
using GetInfoFn = int (*)(void*, int*, int*, int*);
using GetResolutionDimensionsFn = int (*)(void*, int, int*, int*);
using DecodeFn = int (*)(void*, unsigned char*, int, const char*, int);
using GetLastErrorFn = int (*)();
using GetErrorStrFn = const char* (*)(int);

// A getVersion result below this makes Ready unload the module.
constexpr int kMinimumVersion = 0x120000;

struct Codec
{
    std::mutex lock;
    HMODULE module = nullptr;
    // Set again by each load, so a module that is loaded again has its functions looked up again.
    bool lookupPending = true;
    GetVersionFn getVersion = nullptr;
    OpenCustomFn openCustom = nullptr;
    OpenFileFn openFile = nullptr;
    CloseFn close = nullptr;
    GetInfoFn getInfo = nullptr;
    GetResolutionDimensionsFn getResolutionDimensions = nullptr;
    DecodeFn decode = nullptr;
    GetLastErrorFn getLastError = nullptr;
    GetErrorStrFn getErrorStr = nullptr;
};

Codec& TheCodec()
{
    static Codec codec;
    return codec;
}

// Casts the exported address to Fn and returns true when the name is exported.
template <typename Fn> bool Lookup(HMODULE module, const char* name, Fn* out)
{
    *out = reinterpret_cast<Fn>(GetProcAddress(module, name));
    return *out != nullptr;
}

// The caller must hold c.lock; the function pointers are left as they are, but Ready returns false
// while module is null.
void UnloadLocked(Codec& c)
{
    if (c.module)
        FreeLibrary(c.module);
    c.module = nullptr;
}

// Looks the functions up on first use; false when the module is gone or unusable.
bool Ready(Codec& c)
{
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.module)
        return false;
    if (!c.lookupPending)
        return true;
    // Cleared before the lookup, so a module that fails is unloaded once and every later call
    // returns false at the module check.
    c.lookupPending = false;
    // Decorated names: "_" + name + "@" + bytes of arguments.
    int found = Lookup(c.module, "_J2K_getVersion@0", &c.getVersion) +
                Lookup(c.module, "_J2K_OpenCustom@8", &c.openCustom) +
                Lookup(c.module, "_J2K_OpenFile@4", &c.openFile) +
                Lookup(c.module, "_J2K_Close@4", &c.close) + Lookup(c.module, "_J2K_GetInfo@16", &c.getInfo) +
                Lookup(c.module, "_J2K_GetResolutionDimensions@16", &c.getResolutionDimensions) +
                Lookup(c.module, "_J2K_Decode@20", &c.decode) +
                Lookup(c.module, "_J2K_getLastError@0", &c.getLastError) +
                Lookup(c.module, "_J2K_getErrorStr@4", &c.getErrorStr);
    // found counts one per exported name; because && stops at !all, getVersion is called only when
    // all 9 names were found.
    bool all = found == 9;
    if (!all || c.getVersion() < kMinimumVersion) {
        UnloadLocked(c);
        return false;
    }
    return true;
}

// Returns 0 when the seek succeeded and -1 otherwise.
int SeekCallback(void* source, int offset)
{
    return static_cast<ImageSource*>(source)->Seek(offset) ? 0 : -1;
}

// Returns the number of bytes actually read; a size of 0 or less reads nothing.
int ReadCallback(void* buffer, int size, void* source)
{
    if (size <= 0)
        return 0;
    return static_cast<int>(static_cast<ImageSource*>(source)->Read(buffer, static_cast<size_t>(size)));
}

// The ImageSource belongs to the caller of DecodeJpeg2000, so closing the codec handle has nothing
// to release here.
void CloseCallback(void*) {}

} // namespace

// Loads only when no module is loaded, so a second call keeps the first module whatever name it is
// given; returns whether a module is loaded.
bool LoadJ2KCodecModule(const char* moduleName)
{
    Codec& c = TheCodec();
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.module) {
        c.module = LoadLibraryA(moduleName);
        c.lookupPending = true;
    }
    return c.module != nullptr;
}

bool LoadJ2KCodec()
{
    Pavo::RegisterJ2KCodecModule();
    return LoadJ2KCodecModule("j2k-codec.dll");
}

void FreeJ2KCodec()
{
    // After this, each decode fails at Ready until a module is loaded again.
    Codec& c = TheCodec();
    std::lock_guard<std::mutex> guard(c.lock);
    UnloadLocked(c);
}

Image* DecodeJpeg2000(ImageSource& source)
{
    Codec& c = TheCodec();
    if (!Ready(c))
        return nullptr;
    // Static so the table outlives this call; each callback receives the ImageSource pointer that
    // was passed to openCustom.
    static const J2K_Callbacks kCallbacks = {SeekCallback, ReadCallback, CloseCallback};
    void* handle = c.openCustom(&source, &kCallbacks);
    if (!handle) {
        c.getErrorStr(c.getLastError());
        return nullptr;
    }
    int width = 0, height = 0, components = 0;
    // The size comes from resolution level 0, which overwrites the values getInfo wrote; every
    // exit after the open closes the handle.
    if (c.getInfo(handle, &width, &height, &components) != 0 ||
        c.getResolutionDimensions(handle, 0, &width, &height) != 0 || !ImageSizeAllowed(width, height)) {
        c.close(handle);
        return nullptr;
    }
    std::unique_ptr<Image> image(new Image(width, height));
    if (!image->mBits) {
        c.close(handle);
        return nullptr;
    }
    int size = width * height * 4; // within int: ImageSizeAllowed caps the pixel count
    int result =
        c.decode(handle, reinterpret_cast<unsigned char*>(image->mBits), size, "bpp=4,rl=0", width * 4);
    // The handle is closed before the result is checked, so a failed decode does not leave it
    // open.
    c.close(handle);
    if (result != 0)
        return nullptr;
    // Sets alpha to 0xFF on every pixel, making the decoded picture opaque.
    for (int i = 0; i < width * height; ++i)
        image->mBits[i] |= 0xFF000000u;
    return image.release();
}

Image* ReadJpeg2000(const char* name)
{
    {
        // The lock is scoped so it is released before ReadWith runs the decoder, because Ready
        // takes the same mutex, which is not recursive.
        Codec& c = TheCodec();
        std::lock_guard<std::mutex> guard(c.lock);
        if (!c.module)
            return nullptr;
    }
    return ReadWith(name, DecodeJpeg2000);
}

} // namespace ImageLib
