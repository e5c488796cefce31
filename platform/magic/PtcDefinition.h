// What a ".ptc" file defines: a tree of folders and emitters, each emitter with its particle types
// and each type with its texture frames laid out in one sheet.
#pragma once

#include "platform/magic/Magic.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Pavo::Magic {

// Limits of what a file may ask for.
constexpr size_t kMaxFileBytes = 1 << 20;
constexpr int kMaxDepth = 8;
constexpr int kMaxEntries = 4096;
constexpr size_t kMaxNameBytes = 63;
constexpr int kMaxTypesPerEmitter = 16;
constexpr int kMaxTexturesPerType = 50;
constexpr int kMaxFrameSide = 512;
constexpr int kMaxSheetWidth = 2048;
constexpr int kMaxLiveParticlesPerType = 10000;
constexpr float kMaxRate = 100000.0f;
// Pixel bytes of the distinct texture frames one file makes (a PNG counts what it decodes to):
// sixteen 512 x 512 frames. Real effects use a few small frames.
constexpr size_t kMaxTextureBytesPerFile = 16u << 20;
// Work of one Magic_Update: per type and step, 1 plus the live particles stepped plus the births.
// A longer request simulates only as much of its end as this allows (see Emitter::Update).
constexpr int64_t kMaxParticleStepsPerUpdate = 4000000;

// One frame's pixels with the library's header in front; shared by every type that uses it.
struct Frame
{
    int32_t identity = 0;
    int32_t width = 0;
    int32_t height = 0;
    // MAGIC_TEXTURE_HEADER_BYTES + width * height * 4 bytes.
    std::vector<uint8_t> block;
};

struct TypeDef
{
    std::string name;
    float rate = 0;          // particles per second
    float lifeMin = 1, lifeMax = 1;       // seconds
    float speedMin = 0, speedMax = 0;     // pixels per second
    float direction = 0;     // degrees, 0 up the screen, clockwise
    float spread = 0;        // degrees, full width
    float gravityX = 0, gravityY = 0;     // pixels per second squared
    float sizeStart = 16, sizeEnd = 16;   // pixels
    float angleMin = 0, angleMax = 0;     // degrees at birth
    float spin = 0;          // degrees per second
    uint32_t colorStart = 0xFFFFFF, colorEnd = 0xFFFFFF; // 0xRRGGBB
    float alphaStart = 1, alphaEnd = 1;   // 0..1
    bool framesOverLife = false;          // else a frame at random per particle
    bool sourceRect = false;              // else a point
    float sourceWidth = 0, sourceHeight = 0;
    bool intensive = false;
    std::vector<std::shared_ptr<const Frame>> frames;
    std::vector<MAGIC_TEXTURE> textures; // one per frame, with the sheet places
    // The drawing side's texture identifier; kept here so every instance shares it.
    int32_t textureId = 0;
};

struct EmitterDef
{
    std::string name;
    float length = 1;        // seconds of one cycle of emission
    bool loop = false;
    bool interpolation = true;
    float step = 10;         // milliseconds
    float startDelay = 0;    // seconds
    float x = 0, y = 0;
    std::vector<std::unique_ptr<TypeDef>> types;

    // Seconds that matter from any moment on: one cycle plus the longest life.
    float Horizon() const;
};

struct FolderDef;

struct Entry
{
    std::unique_ptr<FolderDef> folder;
    std::unique_ptr<EmitterDef> emitter;
    const std::string& Name() const;
};

struct FolderDef
{
    std::string name;
    FolderDef* parent = nullptr;
    std::vector<Entry> entries;
};

// Parses a whole file; null with a reason on any error. folderPath is where "png" textures are read
// from (a host path, ending in '/').
std::unique_ptr<FolderDef> ParsePtc(const char* text, size_t size, const std::string& folderPath,
                                    std::string* error);

} // namespace Pavo::Magic
