// The JPEG 2000 decoder module "j2k-codec.dll". Callers reach it by name through
// LoadLibraryA/GetProcAddress under the decorated export names below; the functions are
// declared here as well so the module's own tests can call them directly.
#pragma once

#include <cstddef>

// Stream callbacks a caller hands to J2K_OpenCustom; every call gets the caller's user data.
struct J2K_Callbacks
{
    int (*seek)(void* userData, int offset);             // to an absolute offset, 0 on success
    int (*read)(void* buffer, int size, void* userData); // bytes read, 0 at the end
    void (*close)(void* userData);                       // called once by J2K_Close
};

// Error codes of J2K_getLastError (0 means no error).
enum J2K_Error
{
    J2K_OK = 0,
    J2K_ERR_ARGUMENT = 1,
    J2K_ERR_READ = 2,
    J2K_ERR_FORMAT = 3,
    J2K_ERR_HEADER = 4,
    J2K_ERR_DECODE = 5,
    J2K_ERR_TOO_LARGE = 6,
    J2K_ERR_UNSUPPORTED = 7,
    J2K_ERR_BUFFER = 8,
    J2K_ERR_OPTIONS = 9,
    J2K_ERR_RESOLUTION = 10,
};

// Version reported by J2K_getVersion: 0xMMmmpp00.
constexpr int kJ2KCodecVersion = 0x00150000;

// Largest picture the module decodes, per side and in pixels.
constexpr int kJ2KMaxSide = 16384;
constexpr long long kJ2KMaxPixels = 64LL * 1024 * 1024;

extern "C" {
int J2K_getVersion();
void* J2K_OpenCustom(void* userData, const J2K_Callbacks* callbacks);
void* J2K_OpenFile(const char* fileName);
void J2K_Close(void* handle);
int J2K_GetInfo(void* handle, int* width, int* height, int* components);
int J2K_GetResolutionDimensions(void* handle, int level, int* width, int* height);
// options: comma-separated "bpp=1|3|4" (bytes per output pixel, blue first) and "rl=N"
// (resolution levels to drop); pitch is the distance between output rows in bytes.
int J2K_Decode(void* handle, unsigned char* buffer, int bufferSize, const char* options, int pitch);
int J2K_getLastError();
const char* J2K_getErrorStr(int error);
}

namespace Pavo {
// Adds "j2k-codec.dll" to the platform's table of built-in modules (idempotent).
void RegisterJ2KCodecModule();
// Memory the decoder may hold beyond the caller's buffer before it decodes in bands of rows
// (64 MB; 0 restores that). Tests lower it to band small pictures.
void SetJ2KDecodeBudget(size_t bytes);
} // namespace Pavo
